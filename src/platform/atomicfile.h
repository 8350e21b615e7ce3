// Atomic file writes: a file replaced whole or not at all, and several files saved as one.
// Layer: platform (plain C++, no Qt).
//
// A file is written to a temporary file beside it, which is renamed over it; then the folder is synced, so
// a save that says it is done survives a power cut. A replaced file keeps its permissions, owner and group.
// Where the folder takes no new file, where the new file could not keep the old one's owner and group, or
// where the file has other hard links, the file is rewritten in place instead, from bytes staged first
// (beside it, or in the temporary folder when its folder takes no file): the part past its old end is
// written first, so a full disk shows while the old bytes are whole, and a rewrite that fails part-way puts
// the old bytes back. A symbolic link is followed: the file it points to changes and the link stays. What
// is not a regular file (a device, a FIFO, a folder) is never replaced, nor a file the caller may not
// write.
//
// A failure leaves every file as it was, removes every temporary file, and says what refused as "path:
// reason", the reason the system's: the file for a file that cannot be written, the folder for a new file
// that cannot be made there. Only where the old bytes could not be put back does the message add where the
// new text is kept. Nothing counts as saved unless `ok` is true.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelmore::platform {

struct WriteResult {
  bool ok = false;
  std::string error;  // empty when ok
};

WriteResult writeFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// Several files saved as one. stage() checks a target and writes its bytes out aside without touching it;
// commit() puts every staged file in place, or, when one of them fails, puts back every one it had already
// changed. What is staged and not committed is removed with the batch. A file rewritten in place keeps its
// old and new bytes in memory until the commit is over.
class FileBatch {
 public:
  FileBatch();
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  // A failure stages nothing for `target` and keeps what was staged before. Staging a target again
  // replaces its bytes.
  WriteResult stage(const std::filesystem::path& target, std::string_view bytes);
  // All staged files or none; afterwards the batch is empty.
  WriteResult commit();

 private:
  struct Entry;
  void discard();
  std::vector<Entry> entries_;
};

namespace test_seam {
// Test seam: the write(2) the atomic writer calls. nullptr restores the real one.
using WriteFunction = long (*)(int fd, const void* data, unsigned long size);
void setWriteFunction(WriteFunction fn);

// Every call of the system that a save makes and that can fail, for a test to fail any one of them.
enum class Call {
  Open,        // a file opened to be checked or rewritten
  MakeFile,    // a temporary file made
  Write,       // before each write(2)
  Seek,        // a position set before a write
  Truncate,    // a file cut to its length
  Chown,       // a new file given the old one's owner and group
  Chmod,       // a new file given the old one's permissions
  Sync,        // a file synced
  Close,       // a written file closed
  Exchange,    // a new file swapped with the old one in one step
  RenameNew,   // a new file put where no file is, never over one
  Rename,      // a plain rename
  Link,        // a second name for the old file
  SyncFolder,  // a folder synced after its names changed
};
// Returns the errno the call fails with, or 0 to let it run. nullptr: no call fails.
using FaultFunction = int (*)(Call call);
void setFaultFunction(FaultFunction fn);
}  // namespace test_seam

}  // namespace kelmore::platform
