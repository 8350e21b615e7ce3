// Atomic file writes.
// Layer: platform (plain C++, no Qt).
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>

#include "platform/fileread.h"

namespace kelmore::platform {

using test_seam::Call;

namespace {

long realWrite(int fd, const void* data, unsigned long size) {
  return ::write(fd, data, size);
}

test_seam::WriteFunction writeFunction = realWrite;
test_seam::FaultFunction faultFunction = nullptr;

// The old bytes of a file rewritten in place are kept up to this size to put back; a larger file is
// rewritten without that net (its reservation still shows a full disk first).
constexpr std::size_t kMaxRestoreBytes = 64u << 20;

std::string failure(const std::filesystem::path& what, int error) {
  return what.string() + ": " + std::strerror(error);
}

// The errno the test seam fails this call with, or 0.
int fault(Call call) {
  return faultFunction != nullptr ? faultFunction(call) : 0;
}

// Runs a call of the system unless the test seam fails it: -1 with errno set, as the call itself would.
template <typename Run>
auto sys(Call call, Run run) -> decltype(run()) {
  if (const int error = fault(call); error != 0) {
    errno = error;
    return -1;
  }
  return run();
}

// A write past the file-size limit must fail with EFBIG like any other write, not end the program with
// SIGXFSZ and lose everything unsaved.
void ignoreFileSizeSignal() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// The file a path names after every symbolic link, so a save through a link changes the real file and keeps
// the link. A dangling link names the file it would create.
std::filesystem::path linkTarget(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own bound on a chain of links
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : ".";
}

std::filesystem::path temporaryFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : folder;
}

// A new file "<folder>/<stem>.XXXXXX", readable and writable by its owner only; its name goes to `name`.
int makeFile(const std::filesystem::path& folder, const std::string& stem, std::string& name) {
  name = (folder / (stem + ".XXXXXX")).string();
  return sys(Call::MakeFile, [&] { return ::mkostemp(name.data(), O_CLOEXEC); });
}

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const long n = sys(Call::Write, [&] { return writeFunction(fd, data, left); });
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int writeAt(int fd, std::size_t offset, std::string_view bytes) {
  if (sys(Call::Seek, [&] { return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET); }) < 0) return errno;
  return writeAll(fd, bytes);
}

int truncateTo(int fd, std::size_t size) {
  return sys(Call::Truncate, [&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0 ? 0 : errno;
}

int syncFile(int fd) {
  return sys(Call::Sync, [&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// The descriptor is gone whatever the result, a failure the test seam makes included.
int closeFile(int fd) {
  const int injected = fault(Call::Close);
  if (::close(fd) != 0 && injected == 0) return errno;
  return injected;
}

int syncFolder(const std::filesystem::path& folder) {
  if (const int injected = fault(Call::SyncFolder); injected != 0) return injected;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder the user may write but not read cannot be opened to be synced: its renames stand unsynced.
  if (fd < 0) return errno == EACCES ? 0 : errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL ? 0 : error;  // a file system that syncs no folder
}

// The rename flags a file system may lack (a network or FAT file system, an old kernel).
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

int renameFlags(const std::string& from, const std::filesystem::path& to, unsigned flags, Call call) {
  return sys(call, [&] { return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags); });
}

int renamePlain(const std::string& from, const std::filesystem::path& to) {
  return sys(Call::Rename, [&] { return ::rename(from.c_str(), to.c_str()); });
}

// Whether the new file has, or could be given, the old one's owner and group.
bool keepsOwner(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  return sys(Call::Chown, [&] { return ::fchown(fd, old.st_uid, old.st_gid); }) == 0;
}

// The permissions of the file being replaced; a new file gets the usual ones.
mode_t modeFor(bool existed, const struct stat& old) {
  if (existed) return old.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace test_seam {
void setWriteFunction(WriteFunction fn) {
  writeFunction = fn ? fn : realWrite;
}
void setFaultFunction(FaultFunction fn) {
  faultFunction = fn;
}
}  // namespace test_seam

struct FileBatch::Entry {
  enum class State { Staged, Created, Exchanged, Linked, SteppedAside, Rewritten };

  std::filesystem::path target;  // after every symbolic link
  std::string staged;            // the new bytes, written out; after an exchange, the old file
  bool existed = false;
  bool inPlace = false;
  std::string bytes;                    // in place: the new bytes
  std::optional<std::string> oldBytes;  // in place: what a failed rewrite puts back
  State state = State::Staged;
  std::string kept;         // the old file's other name while its replacement can still be undone
  bool stagedGone = false;  // the staged file became the target
  bool keep = false;        // a message names a file of this entry, so it stays

  WriteResult replace();
  WriteResult rewrite();
  bool restore();
  void undo(std::string& error);
};

FileBatch::FileBatch() = default;

FileBatch::~FileBatch() {
  discard();
}

void FileBatch::discard() {
  for (const Entry& entry : entries_) {
    if (entry.keep) continue;
    if (!entry.stagedGone) ::unlink(entry.staged.c_str());
    if (!entry.kept.empty()) ::unlink(entry.kept.c_str());
  }
  entries_.clear();
}

WriteResult FileBatch::stage(const std::filesystem::path& requested, std::string_view bytes) {
  ignoreFileSizeSignal();
  Entry entry;
  entry.target = linkTarget(requested);
  struct stat old {};
  entry.existed = ::stat(entry.target.c_str(), &old) == 0;
  // A path the system will not even look up (a folder on the way that may not be searched) is refused as
  // the system names it: whether a file stands there is not known.
  if (!entry.existed && errno != ENOENT) return {false, failure(entry.target, errno)};
  // A device, a FIFO or a folder is never replaced by a file (a Config.dat linked to /dev/zero, say).
  if (entry.existed && !S_ISREG(old.st_mode)) return {false, entry.target.string() + ": not a regular file"};
  // The rename needs only the folder's permission: a file the user may not write is refused here, as the
  // write itself would be, rather than replaced behind its protection. Not blocking: a FIFO put there since
  // the check would wait for a reader.
  if (entry.existed) {
    const int probe = sys(Call::Open, [&] {
      return ::open(entry.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    });
    if (probe < 0) return {false, failure(entry.target, errno)};
    ::close(probe);
  }

  const std::filesystem::path folder = folderOf(entry.target);
  const std::string name = entry.target.filename().string();
  int fd = makeFile(folder, "." + name, entry.staged);
  if (fd < 0) {
    const int error = errno;
    // No new file can be made in the folder, so the folder refuses a new file; a file there that the user
    // may write is still saved, rewritten in place from bytes staged in the temporary folder.
    if (!entry.existed || (error != EACCES && error != EPERM)) return {false, failure(folder, error)};
    const std::filesystem::path elsewhere = temporaryFolder();
    fd = makeFile(elsewhere, "kelmore-" + name, entry.staged);
    if (fd < 0) return {false, failure(elsewhere, errno)};
    entry.inPlace = true;
  } else if (entry.existed) {
    // Every name of a hard-linked file keeps seeing one file; a file the new one could not give its owner
    // and group (another user's, shared through its mode or its group) keeps them by being rewritten.
    entry.inPlace = old.st_nlink > 1 || !keepsOwner(fd, old);
  }

  const auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(entry.staged.c_str());
    return WriteResult{false, failure(entry.target, error)};
  };
  if (const int error = writeAll(fd, bytes); error != 0) return abandon(error);
  // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
  if (!entry.inPlace && sys(Call::Chmod, [&] { return ::fchmod(fd, modeFor(entry.existed, old)); }) != 0)
    return abandon(errno);
  if (sys(Call::Sync, [&] { return ::fsync(fd); }) != 0) return abandon(errno);
  if (const int error = closeFile(fd); error != 0) {
    ::unlink(entry.staged.c_str());
    return {false, failure(entry.target, error)};
  }
  if (entry.inPlace) {
    entry.bytes = std::string(bytes);
    if (const FileRead before = readRegularFile(entry.target, kMaxRestoreBytes); before.ok())
      entry.oldBytes = before.bytes;
  }
  // A target staged again takes the later bytes, as two saves in turn would leave it.
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.target.lexically_normal() != entry.target.lexically_normal()) return false;
    ::unlink(e.staged.c_str());
    return true;
  });
  entries_.push_back(std::move(entry));
  return {true, {}};
}

WriteResult FileBatch::commit() {
  ignoreFileSizeSignal();
  WriteResult result{true, {}};
  std::vector<Entry*> done;
  // Renames first, each undone by a rename back; rewrites in place last, each undone from the old bytes.
  for (const bool inPlace : {false, true}) {
    for (Entry& entry : entries_) {
      if (!result.ok || entry.inPlace != inPlace) continue;
      result = inPlace ? entry.rewrite() : entry.replace();
      if (result.ok) done.push_back(&entry);
    }
  }
  // A save that says it is done survives a power cut: the folders hold their new names first.
  if (result.ok) {
    std::set<std::filesystem::path> folders;
    for (const Entry& entry : entries_)
      if (!entry.inPlace) folders.insert(folderOf(entry.target));
    for (const std::filesystem::path& folder : folders) {
      if (const int error = syncFolder(folder); error != 0) {
        result = {false, failure(folder, error)};
        break;
      }
    }
  }
  if (!result.ok)
    for (auto entry = done.rbegin(); entry != done.rend(); ++entry) (*entry)->undo(result.error);
  discard();
  return result;
}

WriteResult FileBatch::Entry::replace() {
  if (!existed) {
    // Never over a file that came after the check: nobody was asked about it.
    int moved = renameFlags(staged, target, RENAME_NOREPLACE, Call::RenameNew);
    if (moved != 0 && unsupported(errno)) moved = renamePlain(staged, target);
    if (moved != 0) return {false, failure(target, errno)};
    state = State::Created;
    stagedGone = true;
    return {true, {}};
  }
  if (renameFlags(staged, target, RENAME_EXCHANGE, Call::Exchange) == 0) {
    state = State::Exchanged;
    return {true, {}};
  }
  if (!unsupported(errno)) return {false, failure(target, errno)};

  // Where the file system cannot swap two names, the old file takes a second name first, so that a failed
  // save can put it back.
  const std::filesystem::path folder = folderOf(target);
  const int placeholder = makeFile(folder, "." + target.filename().string(), kept);
  if (placeholder < 0) {
    const int error = errno;
    kept.clear();
    return {false, failure(folder, error)};
  }
  ::close(placeholder);
  ::unlink(kept.c_str());
  if (sys(Call::Link, [&] { return ::link(target.c_str(), kept.c_str()); }) == 0) {
    if (renamePlain(staged, target) != 0) {
      const int error = errno;
      ::unlink(kept.c_str());
      kept.clear();
      return {false, failure(target, error)};
    }
    state = State::Linked;
    stagedGone = true;
    return {true, {}};
  }
  // Without hard links the old file steps aside under that name until the new one stands in its place.
  if (renamePlain(target.string(), kept) != 0) {
    const int error = errno;
    kept.clear();
    return {false, failure(target, error)};
  }
  if (renamePlain(staged, target) != 0) {
    WriteResult result{false, failure(target, errno)};
    if (renamePlain(kept, target) == 0) {
      kept.clear();
    } else {
      keep = true;
      result.error += "; the old file is kept in " + kept;
    }
    return result;
  }
  state = State::SteppedAside;
  stagedGone = true;
  return {true, {}};
}

WriteResult FileBatch::Entry::rewrite() {
  const int fd =
      sys(Call::Open, [&] { return ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
  if (fd < 0) return {false, failure(target, errno)};
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    const int error = errno;
    ::close(fd);
    return {false, failure(target, error)};
  }
  if (!S_ISREG(now.st_mode)) {
    ::close(fd);
    return {false, target.string() + ": not a regular file"};
  }
  const std::size_t oldSize = static_cast<std::size_t>(now.st_size);
  const std::string_view text = bytes;
  int error = 0;
  if (text.size() > oldSize) {
    // The part past the old end goes first: a full disk or a size limit shows while the old bytes are
    // whole, and cutting the file back to its old length undoes it.
    error = writeAt(fd, oldSize, text.substr(oldSize));
    if (error != 0 && truncateTo(fd, oldSize) == 0) {
      ::close(fd);
      return {false, failure(target, error)};
    }
  }
  if (error == 0) error = writeAt(fd, 0, text.substr(0, std::min(text.size(), oldSize)));
  if (error == 0 && text.size() < oldSize) error = truncateTo(fd, text.size());
  if (error == 0) error = syncFile(fd);
  if (const int closed = closeFile(fd); error == 0) error = closed;
  if (error == 0) {
    state = State::Rewritten;
    return {true, {}};
  }
  WriteResult result{false, failure(target, error)};
  if (!restore()) {
    keep = true;
    result.error += "; the new text is kept in " + staged;
  }
  return result;
}

// Puts the old bytes back after a rewrite; false where they were not kept or the file refuses them.
bool FileBatch::Entry::restore() {
  if (!oldBytes) return false;
  const int fd = sys(Call::Open, [&] { return ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return false;
  int error = writeAt(fd, 0, *oldBytes);
  if (error == 0) error = truncateTo(fd, oldBytes->size());
  if (error == 0) error = syncFile(fd);
  if (const int closed = closeFile(fd); error == 0) error = closed;
  return error == 0;
}

// Puts the target back as it was before the commit; what cannot be put back is added to `error`.
void FileBatch::Entry::undo(std::string& error) {
  switch (state) {
    case State::Staged:
      return;
    case State::Created:
      if (::unlink(target.c_str()) != 0) error += "; " + failure(target, errno);
      break;
    case State::Exchanged:
      if (renameFlags(staged, target, RENAME_EXCHANGE, Call::Exchange) != 0) {
        keep = true;
        error += "; the old file is kept in " + staged;
      }
      break;
    case State::Linked:
    case State::SteppedAside:
      if (renamePlain(kept, target) == 0) {
        kept.clear();
      } else {
        keep = true;
        error += "; the old file is kept in " + kept;
      }
      break;
    case State::Rewritten:
      if (!restore()) {
        keep = true;
        error += "; the new text is kept in " + staged;
      }
      break;
  }
  state = State::Staged;
}

WriteResult writeFileAtomic(const std::filesystem::path& target, std::string_view bytes) {
  FileBatch batch;
  if (WriteResult staged = batch.stage(target, bytes); !staged.ok) return staged;
  return batch.commit();
}

}  // namespace kelmore::platform
