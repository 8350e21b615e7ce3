// Code-page conversion, file locations and atomic writes.
// Layer: tests (plain C++).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "../common/asuser.h"
#include "../common/tempfolder.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::platform {
namespace {

namespace fs = std::filesystem;

// With KELMORE_CODEPAGE unset the code page is CP932 (see the environment test below); the
// converted bytes are fed straight back into fromCodePage, and plain ASCII, quotes included, must
// pass through unchanged.
TEST(CodePage, katakana_round_trips_through_cp932) {
  const std::string bytes = toCodePage("アイ");
  EXPECT_EQ(bytes, "\x83\x41\x83\x43");
  EXPECT_EQ(fromCodePage(bytes), "アイ");
  EXPECT_EQ(toCodePage("Print \"A\""), "Print \"A\"");
}

// Each character the code page lacks becomes exactly one '?', however many UTF-8 bytes it took:
// "€" is three bytes and "😀" four, yet "a€b€" gives four output bytes and "😀x" gives two.
TEST(CodePage, a_missing_character_becomes_one_question_mark) {
  EXPECT_EQ(toCodePage("€"), "?");
  EXPECT_EQ(toCodePage("a€b€"), "a?b?");
  EXPECT_EQ(toCodePage("😀x"), "?x");  // four UTF-8 bytes, still one mark
}

TEST(CodePage, the_encoder_tells_where_characters_were_lost) {
  // encodeToCodePage gives the substituted bytes together with where the lost characters stood, so
  // a caller can report them instead of silently saving '?'.
  const Encoded encoded = encodeToCodePage("a€bアc😀");
  EXPECT_EQ(encoded.bytes,
            "a?b\x83\x41"
            "c?");
  // Offsets count UTF-8 bytes of the input: 'a' is at 0, '€' at 1 (three bytes), 'b' at 4, 'ア' at
  // 5 to 7, 'c' at 8, so '😀' starts at 9.
  EXPECT_EQ(encoded.lost, (std::vector<std::size_t>{1, 9}));  // UTF-8 offsets of "€" and "😀"
  EXPECT_TRUE(encodeToCodePage("Print \"アイ\"").lost.empty());
}

// toCodePageExact never substitutes: it yields nullopt for a character the code page lacks or for
// a UTF-8 sequence cut short, while empty input is a valid empty string rather than a refusal.
TEST(CodePage, exact_conversion_refuses_what_the_code_page_lacks) {
  EXPECT_EQ(toCodePageExact("A表ｱ"), std::optional<std::string>("A\x95\x5C\xB1"));
  EXPECT_EQ(toCodePageExact(""), std::optional<std::string>(""));
  EXPECT_EQ(toCodePageExact("a€b"), std::nullopt);
  EXPECT_EQ(toCodePageExact("a\xE3\x82"), std::nullopt);  // a character cut short
  ::setenv("KELMORE_CODEPAGE", "ISO-8859-1", 1);
  // Under ISO-8859-1 "é" becomes one byte, and the katakana that CP932 held has no place, so the
  // same call now refuses it.
  EXPECT_EQ(toCodePageExact("é"), std::optional<std::string>("\xE9"));
  EXPECT_EQ(toCodePageExact("ア"), std::nullopt);
  ::unsetenv("KELMORE_CODEPAGE");
  // After the variable is removed the katakana converts again, so the code page is expected to
  // follow the environment from call to call.
  EXPECT_EQ(toCodePageExact("ア"), std::optional<std::string>("\x83\x41"));
}

// A lead byte with nothing after it decodes to U+FFFD, the replacement character, and the bytes
// before it still come through.
TEST(CodePage, a_lone_lead_byte_does_not_stop_the_conversion) {
  EXPECT_EQ(fromCodePage("\x83"), "\xEF\xBF\xBD");
  EXPECT_EQ(fromCodePage("A\x83"), "A\xEF\xBF\xBD");
}

TEST(CodePage, environment_names_another_code_page) {
  ::setenv("KELMORE_CODEPAGE", "ISO-8859-1", 1);
  EXPECT_EQ(codePageName(), "ISO-8859-1");
  EXPECT_EQ(toCodePage("é"), "\xE9");
  EXPECT_EQ(toCodePage("ア"), "?");
  ::unsetenv("KELMORE_CODEPAGE");
  // With the variable unset, CP932 is reported as the name.
  EXPECT_EQ(codePageName(), "CP932");
}

// The test expects both XDG variables to be set for it, and both folders to exist once the calls
// return.
TEST(Paths, follow_the_xdg_variables) {
  const fs::path config = configDir();
  const fs::path data = dataDir();
  EXPECT_EQ(config, fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelmore");
  EXPECT_EQ(data, fs::path(std::getenv("XDG_DATA_HOME")) / "kelmore");
  EXPECT_TRUE(fs::is_directory(config));
  EXPECT_TRUE(fs::is_directory(data));
  // Only absoluteness and the final name are checked, so this passes whether or not ".." is folded
  // away.
  EXPECT_TRUE(absolutePath("a/../b.tvr").is_absolute());
  EXPECT_EQ(absolutePath("a/../b.tvr").filename(), "b.tvr");
}

// Where the assets are looked for, from an executable in <root>/bin: share/ beside it (the build tree), the
// data folder of the installation it sits in, else the configured installation's.
enum class AssetPlace { Beside, Installed, Configured };
// One lookup case: name becomes the test's suffix, beside and installed say which folders the test
// creates, found says which answer assetDirFor must give.
struct AssetCase {
  const char* name;
  bool beside, installed;
  AssetPlace found;
};
// The third case has both folders present and expects the build-tree folder, so the place beside
// the program is tried first.
constexpr AssetCase kAssetCases[] = {
    {"build_tree", true, false, AssetPlace::Beside},
    {"installation_under_any_prefix", false, true, AssetPlace::Installed},
    {"build_tree_first", true, true, AssetPlace::Beside},
    {"neither_gives_the_configured_installation", false, false, AssetPlace::Configured},
};
class Assets : public testing::TestWithParam<AssetCase> {};
TEST_P(Assets, are_found_beside_the_program_or_in_its_installation) {
  // Each case works in its own folder under dataDir(), cleared first so folders left by an earlier
  // run cannot change which place is found.
  const fs::path root = dataDir() / "assets" / GetParam().name;
  fs::remove_all(root);
  const fs::path bin = root / "bin";
  const fs::path beside = bin / "share";
  // The expectation compares paths by their spelling, so the joined path is put in lexical normal
  // form (no "." or ".." parts) and assetDirFor must return that same form.
  const fs::path installed = (bin / KELMORE_DATA_DIR_FROM_BIN).lexically_normal();
  fs::create_directories(bin);
  if (GetParam().beside) fs::create_directories(beside);
  if (GetParam().installed) fs::create_directories(installed);
  // assetDirFor is given the bin folder itself, not an executable path inside it.
  const fs::path found = assetDirFor(bin);
  switch (GetParam().found) {
    case AssetPlace::Beside:
      EXPECT_EQ(found, beside);
      break;
    case AssetPlace::Installed:
      EXPECT_EQ(found, installed);
      break;
    case AssetPlace::Configured:
      // Neither folder was made here, so the compile-time installation path is expected even
      // though nothing checks that it exists.
      EXPECT_EQ(found, fs::path(KELMORE_INSTALLED_DATA_DIR));
      break;
  }
}
// Naming each instantiation after its case makes a failure read as
// paths/Assets.are_found….build_tree rather than an index.
INSTANTIATE_TEST_SUITE_P(paths, Assets, testing::ValuesIn(kAssetCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Fixture for the single-process save tests: each test starts with an empty folder
// dataDir()/atomic.
class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = dataDir() / "atomic";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Both seams are reset after every test, including one ended early by an ASSERT, so a
    // replacement write or fault function never reaches the next test.
    test_seam::setWriteFunction(nullptr);
    test_seam::setFaultFunction(nullptr);
  }

  static std::string contents(const fs::path& path) {
    // The read limit is 1 << 20 = 1,048,576 bytes; a failed read records a test failure with its
    // message and the returned bytes are whatever the read left.
    const FileRead file = readRegularFile(path, 1 << 20);
    EXPECT_TRUE(file.ok()) << file.message;
    return file.bytes;
  }
  std::size_t entries() const {
    // Counts every entry in the folder, temporary files included, which is how the tests show that
    // no temporary stayed behind.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

// The second save is shorter than the first, so "new" alone shows the old tail was not left
// behind, and one entry shows no temporary stayed.
TEST_F(AtomicWrite, replaces_the_whole_file) {
  const fs::path file = dir_ / "Config.dat";
  ASSERT_TRUE(writeFileAtomic(file, "old contents\r\n").ok);
  ASSERT_TRUE(writeFileAtomic(file, "new").ok);
  EXPECT_EQ(contents(file), "new");
  EXPECT_EQ(entries(), 1u);
}

// Writes half of what it is given, then reports the disk full.
long halfThenFull(int fd, const void* data, unsigned long size) {
  // The flag alternates on each call: the first call writes size / 2 bytes, the next fails with
  // ENOSPC, and the one after writes half again.
  static bool wroteHalf = false;
  if (!wroteHalf) {
    wroteHalf = true;
    // For the 4096-byte save below this is a short write of 2048 bytes, so the writer's next call
    // for the remaining bytes is the one that reports the disk full.
    return ::write(fd, data, size / 2);
  }
  // Cleared so a later use of this function starts again with a half write.
  wroteHalf = false;
  errno = ENOSPC;
  return -1;
}

TEST_F(AtomicWrite, a_failure_part_way_leaves_the_old_file) {
  const fs::path file = dir_ / "source.tvr";
  ASSERT_TRUE(writeFileAtomic(file, "Sub Start()\r\nEnd Sub\r\n").ok);
  test_seam::setWriteFunction(halfThenFull);
  // The seam is installed only after the first save, so the original file is written normally and
  // only the replacement meets the full disk.
  const WriteResult result = writeFileAtomic(file, std::string(4096, 'x'));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
  EXPECT_EQ(contents(file), "Sub Start()\r\nEnd Sub\r\n");
  EXPECT_EQ(entries(), 1u);  // the temporary file is gone
}

// A head read returns at most the given number of bytes: 3 gives the first three, 70002 gives the
// whole file, and 100000 still gives 70002, never padding.
TEST_F(AtomicWrite, a_head_read_stops_at_its_limit) {
  const fs::path file = dir_ / "image.bmp";
  // "BM" plus 70000 bytes makes the file 70002 bytes long.
  ASSERT_TRUE(writeFileAtomic(file, std::string("BM") + std::string(70000, 'x')).ok);
  EXPECT_EQ(readRegularFileHead(file, 3).bytes, "BMx");
  EXPECT_EQ(readRegularFileHead(file, 70002).bytes.size(), 70002u);
  EXPECT_EQ(readRegularFileHead(file, 100000).bytes.size(), 70002u);
  EXPECT_EQ(readRegularFileHead(dir_ / "missing.bmp", 3).error, ReadError::Missing);
  EXPECT_EQ(readRegularFileHead(dir_, 3).error, ReadError::NotRegular);
}

TEST_F(AtomicWrite, a_missing_folder_is_reported_by_its_name) {
  // Neither "no" nor "no/such" exists.
  const WriteResult result = writeFileAtomic(dir_ / "no" / "such" / "file.dat", "x");
  EXPECT_FALSE(result.ok);
  // The message names the target's parent folder, no/such, not the first missing component,
  // followed by the system's ENOENT text.
  EXPECT_EQ(result.error, (dir_ / "no" / "such").string() + ": " + std::strerror(ENOENT));
}

// chained points to relative, which points through a relative target to real/source.tvr; the save
// must follow both links, keep them as links and change only the real file.
TEST_F(AtomicWrite, a_symbolic_link_stays_and_its_file_changes) {
  fs::create_directories(dir_ / "real");
  const fs::path real = dir_ / "real" / "source.tvr";
  ASSERT_TRUE(writeFileAtomic(real, "old").ok);
  const fs::path relative = dir_ / "relative.tvr";
  const fs::path chained = dir_ / "chained.tvr";
  // The link target is relative, so it resolves from the link's own folder, dir_, to
  // dir_/real/source.tvr.
  fs::create_symlink("real/source.tvr", relative);
  fs::create_symlink(relative, chained);

  ASSERT_TRUE(writeFileAtomic(chained, "new").ok);
  EXPECT_TRUE(fs::is_symlink(chained));
  EXPECT_TRUE(fs::is_symlink(relative));
  EXPECT_EQ(contents(real), "new");
  // The real file's folder must hold just that file afterwards.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 1);  // no temporary file left

  const fs::path dangling = dir_ / "dangling.tvr";
  // The link points to a file that does not exist yet.
  fs::create_symlink("real/created.tvr", dangling);
  // Saving through a dangling link creates its target and leaves the link in place.
  ASSERT_TRUE(writeFileAtomic(dangling, "made").ok);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(contents(dir_ / "real" / "created.tvr"), "made");
}

// A file with two names is written in place: replacing it by a rename would give one name a new
// file and split the pair, so the count of 2 and both names reading "new" show they are still one
// file.
TEST_F(AtomicWrite, a_file_with_hard_links_is_written_in_place) {
  const fs::path first = dir_ / "a.tvr";
  const fs::path second = dir_ / "b.tvr";
  // The old contents are longer than the new, so an in-place write must also cut the file down to
  // exactly "new".
  ASSERT_TRUE(writeFileAtomic(first, "old contents, longer than the new").ok);
  fs::create_hard_link(first, second);

  ASSERT_TRUE(writeFileAtomic(second, "new").ok);
  EXPECT_EQ(contents(first), "new");
  EXPECT_EQ(contents(second), "new");
  EXPECT_EQ(fs::hard_link_count(first), 2u);
  // Two entries: the two names of the one file, and no temporary.
  EXPECT_EQ(entries(), 2u);
}

TEST_F(AtomicWrite, a_file_size_limit_fails_the_write_and_keeps_the_old_file) {
  const fs::path file = dir_ / "big.tvr";
  ASSERT_TRUE(writeFileAtomic(file, "old").ok);
  // In a child, so the limit binds nothing else; without the guard SIGXFSZ would end it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Only the child takes the 2048-byte file size limit; the 3584-byte save goes past it, so the
  // write gets EFBIG.
  if (child == 0) {
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const WriteResult result = writeFileAtomic(file, std::string(3584, 'x'));
    // The child exits 0 only when the save failed and its error carries the EFBIG text; _exit
    // leaves without running exit handlers in the forked copy of the test process.
    const bool reported = !result.ok && result.error.find(std::strerror(EFBIG)) != std::string::npos;
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by SIGXFSZ or any other signal fails here, with the signal number shown.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Back in the parent: the old file is untouched and the temporary made for the failed save is
  // gone.
  EXPECT_EQ(contents(file), "old");
  EXPECT_EQ(entries(), 1u);
}

// Neither a FIFO nor a symbolic link to a character device may be replaced: both saves fail, the
// FIFO stays a FIFO, /dev/null stays a character device, and the two entries mean nothing was
// added.
TEST_F(AtomicWrite, never_replaces_what_is_no_regular_file) {
  const fs::path fifo = dir_ / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "null.dat");
  for (const fs::path& path : {fifo, dir_ / "null.dat"}) {
    const WriteResult result = writeFileAtomic(path, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(": not a regular file"), std::string::npos) << result.error;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(entries(), 2u);
}

// A save's result as a child sends it back.
std::string encoded(const WriteResult& result) {
  // One leading character, '1' or '0', for ok, then the error text unchanged.
  return (result.ok ? "1" : "0") + result.error;
}
WriteResult decoded(const std::string& report) {
  // A child that reported nothing reads as a failed save with an explanation, never as success.
  if (report.empty()) return {false, "(the child reported nothing)"};
  return {report[0] == '1', report.substr(1)};
}

std::vector<std::string> namesIn(const fs::path& folder) {
  // Sorted, so comparisons do not depend on the order the file system lists entries in.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What ends the child of a part run as the ordinary user: anything but a failed change of user fails the
// test, where a skip would hide it.
struct ChildEndCase {
  // The case's name becomes the test's suffix.
  const char* name;
  // Runs in the child; its return value is the report runAs brings back.
  std::string (*work)();
};
const ChildEndCase kChildEnds[] = {
    {"abort",
     [] {
       // A core limit of zero keeps the deliberate abort from dumping a core file.
       const rlimit noCore{0, 0};
       ::setrlimit(RLIMIT_CORE, &noCore);
       std::abort();
       // Never reached; it only gives the lambda its return type.
       return std::string();
     }},
    {"crash",
     [] {
       // As for abort, no core file is dumped for the raised SIGSEGV.
       const rlimit noCore{0, 0};
       ::setrlimit(RLIMIT_CORE, &noCore);
       std::raise(SIGSEGV);
       return std::string();
     }},
    {"exception", []() -> std::string { throw std::runtime_error("thrown in the child"); }},
    {"failed_expectation",
     [] {
       // The child returns a report normally, but it has recorded a test failure, and the case
       // expects that to count as a failed child.
       ADD_FAILURE() << "the child's own failure (this test makes it on purpose)";
       return std::string("1");
     }},
    {"exit_status", []() -> std::string { ::_exit(1); }},
};

class ChildEnd : public testing::TestWithParam<ChildEndCase> {};

// Every way of ending listed above must come back as Failed with a reason; unlike the save tests,
// a NoSwitch outcome is not skipped here.
TEST_P(ChildEnd, fails_the_test_rather_than_skipping_it) {
  const std::optional<testkit::OrdinaryUser> user = testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to run as";
  const testkit::ChildRun run = testkit::runAs(*user, GetParam().work);
  EXPECT_EQ(run.outcome, testkit::ChildRun::Outcome::Failed) << run.why;
  EXPECT_FALSE(run.why.empty());
}

INSTANTIATE_TEST_SUITE_P(as_user, ChildEnd, testing::ValuesIn(kChildEnds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ChildEnd, a_child_that_finishes_brings_its_report) {
  const std::optional<testkit::OrdinaryUser> user = testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to run as";
  // The child reports its effective uid, which proves the change of user took effect.
  const testkit::ChildRun run = testkit::runAs(*user, [&] { return std::to_string(::geteuid()); });
  if (run.outcome == testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
  ASSERT_EQ(run.outcome, testkit::ChildRun::Outcome::Done) << run.why;
  // The report must be the ordinary user's uid.
  EXPECT_EQ(run.report, std::to_string(user->uid));
}

// The user's own file, protected by its mode or by a folder that may not be searched, or a new file in a
// folder protected by its mode: a save is refused with the system's reason, naming the file (the folder
// where a new file cannot be made there), and leaves the file, its mode and the folder as they were.
struct ProtectedCase {
  const char* name;
  // With no file, the expected error names the folder instead of the file.
  mode_t fileMode;  // 0: no file there, the save makes a new one
  // 0555 lets the folder be read and searched but not written; 0644 lacks the search bit, so
  // nothing inside can be reached.
  mode_t folderMode;
  bool throughLink;  // the save names a symbolic link to the file
};
// Five cases: three with a read-only file, one new file in a read-only folder and one file in an
// unsearchable folder.
const ProtectedCase kProtected[] = {
    {"read_only_file", 0444, 0755, false},
    {"read_only_file_through_a_link", 0444, 0755, true},
    {"read_only_file_in_a_read_only_folder", 0444, 0555, false},
    {"new_file_in_a_read_only_folder", 0, 0555, false},
    {"file_in_a_folder_that_may_not_be_searched", 0644, 0644, false},
};

class ProtectedFile : public testing::TestWithParam<ProtectedCase> {};

TEST_P(ProtectedFile, is_refused_and_kept) {
  const ProtectedCase& c = GetParam();
  const std::optional<testkit::OrdinaryUser> user = testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to write as";
  testkit::TempFolder temp("kelmore-protected");
  const fs::path folder = temp / "work";
  const fs::path file = folder / "source.tvr";
  const fs::path link = folder / "link.tvr";
  fs::create_directory(folder);
  // The file is made only when the case has one, with contents the checks compare afterwards.
  if (c.fileMode != 0) std::ofstream(file) << "Print 1\r\n";
  // The link's target is just the file name, so it resolves within the same folder.
  if (c.throughLink) fs::create_symlink(file.filename(), link);
  // The temporary folder, the work folder and the file, where there is one, go to the ordinary
  // user, so any refusal comes from the modes, not from ownership.
  for (const fs::path& path : {temp.path(), folder, file})
    if (fs::exists(path)) {
      ASSERT_EQ(::lchown(path.c_str(), user->uid, user->gid), 0) << path;
    }
  if (c.fileMode != 0) {
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
  }
  // The folder mode is set last, after the file has been made and given its mode.
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
  // Snapshot of the folder's names, compared at the end to show no temporary was left.
  const std::vector<std::string> before = namesIn(folder);

  const fs::path named = c.throughLink ? link : file;
  const testkit::ChildRun run =
      testkit::runAs(*user, [&] { return encoded(writeFileAtomic(named, "Cls\r\n")); });
  ::chmod(folder.c_str(), 0755);  // for the checks and the clean-up
  // When the change of user itself failed, the save never ran as the ordinary user and there is
  // nothing to judge.
  if (run.outcome == testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
  ASSERT_EQ(run.outcome, testkit::ChildRun::Outcome::Done) << run.why;
  const WriteResult result = decoded(run.report);
  EXPECT_FALSE(result.ok);
  // Even when the save names the link, the error names the file, followed by the EACCES text; with
  // no file it names the folder.
  EXPECT_EQ(result.error, (c.fileMode != 0 ? file : folder).string() + ": " + std::strerror(EACCES));
  if (c.fileMode != 0) {
    EXPECT_EQ(readRegularFile(file, 100).bytes, "Print 1\r\n");
    // The file's permission bits must be exactly the mode set above.
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(c.fileMode));
  }
  EXPECT_EQ(namesIn(folder), before);
}

INSTANTIATE_TEST_SUITE_P(saves, ProtectedFile, testing::ValuesIn(kProtected),
                         [](const auto& i) { return std::string(i.param.name); });

// A file the writer may write is saved wherever it stands and keeps its owner, group and mode: in a folder
// the writer may not add to, or another user's, open to the writer through its mode or its group, which
// a new file made by the writer could not be given.
enum class Who { Root, Writer };
struct KeptCase {
  const char* name;
  Who writer;        // who saves: root, or the ordinary user
  Who fileOwner;     // the file's owner; its group is the owner's own unless `sharedGroup`
  bool sharedGroup;  // the file's group is another one, which the writer is in
  mode_t fileMode;
  Who folderOwner;
  mode_t folderMode;
};
const KeptCase kKept[] = {
    {"own_file_in_a_read_only_folder", Who::Writer, Who::Writer, false, 0644, Who::Writer, 0555},
    {"own_file_of_another_group", Who::Writer, Who::Writer, true, 0664, Who::Writer, 0755},
    {"another_users_file_open_to_all", Who::Writer, Who::Root, false, 0666, Who::Writer, 0755},
    {"another_users_file_in_their_folder", Who::Writer, Who::Root, false, 0666, Who::Root, 0755},
    {"another_users_file_shared_through_its_group", Who::Writer, Who::Root, true, 0660, Who::Writer, 0755},
    {"a_users_file_saved_by_root", Who::Root, Who::Writer, false, 0640, Who::Root, 0755},
};
constexpr gid_t kSharedGroup = 4242;  // a group of the test's own; it needs no name

class KeptOwner : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptOwner, is_saved_with_its_owner_group_and_mode) {
  const KeptCase& c = GetParam();
  // Giving files to root or to another user needs chown, so the whole test needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::optional<testkit::OrdinaryUser> user = testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to write as";
  // Root maps to uid and gid 0, the writer to the ordinary user's uid and gid.
  const auto uidOf = [&](Who who) { return who == Who::Root ? 0 : user->uid; };
  const auto gidOf = [&](Who who) { return who == Who::Root ? 0 : user->gid; };
  testkit::TempFolder temp("kelmore-kept");
  const fs::path folder = temp / "work";
  // The child points TMPDIR here, and the folder must be empty again after the save.
  const fs::path staging = temp / "staging";  // the writer's temporary folder
  const fs::path file = folder / "inro.tvr";
  fs::create_directory(folder);
  fs::create_directory(staging);
  std::ofstream(file) << "Print 1\r\n";
  // The temporary folder belongs to the ordinary user in every case.
  ASSERT_EQ(::chown(temp.path().c_str(), user->uid, user->gid), 0);
  ASSERT_EQ(::chown(staging.c_str(), uidOf(c.writer), gidOf(c.writer)), 0);
  // The file's group is kSharedGroup when the case shares it, else its owner's own group.
  ASSERT_EQ(::chown(file.c_str(), uidOf(c.fileOwner), c.sharedGroup ? kSharedGroup : gidOf(c.fileOwner)), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chown(folder.c_str(), uidOf(c.folderOwner), gidOf(c.folderOwner)), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
  // Owner, group and mode before the save, compared with those after.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  // The writer is root in the last case, otherwise the ordinary user.
  const testkit::OrdinaryUser writer{uidOf(c.writer), gidOf(c.writer)};
  const testkit::ChildRun run = testkit::runAs(
      writer,
      [&] {
        ::setenv("TMPDIR", staging.c_str(), 1);
        return encoded(writeFileAtomic(file, "Cls\r\nPrint 2\r\n"));
      },
      c.sharedGroup ? std::vector<gid_t>{kSharedGroup} : std::vector<gid_t>{});
  ::chmod(folder.c_str(), 0755);
  if (run.outcome == testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
  ASSERT_EQ(run.outcome, testkit::ChildRun::Outcome::Done) << run.why;
  const WriteResult result = decoded(run.report);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(readRegularFile(file, 100).bytes, "Cls\r\nPrint 2\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // A file newly made by the writer would carry the writer's uid and group, so equal values show
  // the file itself was kept.
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The folder holds only the saved file afterwards.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"inro.tvr"});  // no temporary file left
  EXPECT_TRUE(fs::is_empty(staging));
}

INSTANTIATE_TEST_SUITE_P(saves, KeptOwner, testing::ValuesIn(kKept),
                         [](const auto& i) { return std::string(i.param.name); });

// A file that grows is rewritten in place from its end first: a disk that fills up meets the new end
// while the old bytes are whole, even where the writer could not read them back to mend them.
int fullOnceTheFileIsOpened(test_seam::Call call) {
  // Counts opens across calls; returning 0 lets a call go ahead.
  static int opened = 0;
  if (call == test_seam::Call::Open) ++opened;  // first to check the file, then to rewrite it
  // From the second open on, every Write fails with ENOSPC.
  return opened >= 2 && call == test_seam::Call::Write ? ENOSPC : 0;
}

// The file's mode 0200 lets the writer write but not read it, and the read-only folder leaves no
// room for a temporary beside it, so the save can only be done in place.
TEST(InPlace, a_full_disk_shows_before_the_old_bytes_change) {
  const std::optional<testkit::OrdinaryUser> user = testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to write as";
  testkit::TempFolder temp("kelmore-full");
  const fs::path folder = temp / "work";
  const fs::path staging = temp / "staging";
  const fs::path file = folder / "inro.tvr";
  fs::create_directory(folder);
  fs::create_directory(staging);
  std::ofstream(file) << "Print 1\r\n";
  for (const fs::path& path : {temp.path(), folder, staging, file})
    ASSERT_EQ(::chown(path.c_str(), user->uid, user->gid), 0) << path;
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);  // written, never read back
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

  const testkit::ChildRun run = testkit::runAs(*user, [&] {
    ::setenv("TMPDIR", staging.c_str(), 1);
    test_seam::setFaultFunction(fullOnceTheFileIsOpened);
    // 4096 bytes replace 9, so the file grows and the first write lands beyond the old 9 bytes,
    // failing before any of them change.
    return encoded(writeFileAtomic(file, std::string(4096, 'x')));
  });
  ::chmod(folder.c_str(), 0755);
  if (run.outcome == testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
  ASSERT_EQ(run.outcome, testkit::ChildRun::Outcome::Done) << run.why;
  const WriteResult result = decoded(run.report);
  EXPECT_FALSE(result.ok);
  // The error names the file, followed by the ENOSPC text.
  EXPECT_EQ(result.error, file.string() + ": " + std::strerror(ENOSPC));
  ::chmod(file.c_str(), 0600);
  // The mode is widened first so the check can read the file; its old 9 bytes must be whole.
  EXPECT_EQ(readRegularFile(file, 100).bytes, "Print 1\r\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"inro.tvr"});
  EXPECT_TRUE(fs::is_empty(staging));
}

// A batch: a target staged again takes the later bytes, a stage that fails leaves the others staged, and
// nothing is written before the commit.
TEST_F(AtomicWrite, a_batch_takes_the_later_bytes_and_keeps_what_a_failed_stage_did_not_touch) {
  const fs::path first = dir_ / "first.dat";
  const fs::path second = dir_ / "second.dat";
  ASSERT_TRUE(writeFileAtomic(second, "old").ok);
  FileBatch batch;
  ASSERT_TRUE(batch.stage(first, "one").ok);
  ASSERT_TRUE(batch.stage(second, "two").ok);
  ASSERT_TRUE(batch.stage(first, "three").ok);
  EXPECT_FALSE(batch.stage(dir_ / "no" / "such.dat", "x").ok);
  // Before the commit, first does not exist yet and second still holds its old bytes.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(contents(second), "old");
  ASSERT_TRUE(batch.commit().ok);
  EXPECT_EQ(contents(first), "three");
  EXPECT_EQ(contents(second), "two");
  // Two entries: the two targets, and no temporary left.
  EXPECT_EQ(entries(), 2u);
}

// The calls of the system one save makes, in order.
std::vector<test_seam::Call> callsMade;
int recordCall(test_seam::Call call) {
  // Records the call and returns 0, so the save goes ahead unchanged.
  callsMade.push_back(call);
  return 0;
}

// A save that says it is done survives a power cut: the folder is synced after the new name is in it.
TEST_F(AtomicWrite, the_folder_is_synced_after_the_rename) {
  using test_seam::Call;
  const fs::path file = dir_ / "Config.dat";
  // The first save makes the file, the second replaces it, so both the new-file path and the
  // replacing path are checked.
  for (const char* text : {"made", "replaced"}) {
    callsMade.clear();
    test_seam::setFaultFunction(recordCall);
    const WriteResult result = writeFileAtomic(file, text);
    // The seam is cleared before any check, so a failing assertion cannot leave it installed.
    test_seam::setFaultFunction(nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    // The first call that puts the new name in place: a rename to a new name or an exchange.
    const auto renamed = std::find_if(callsMade.begin(), callsMade.end(), [](Call call) {
      return call == Call::RenameNew || call == Call::Exchange;
    });
    ASSERT_NE(renamed, callsMade.end()) << text;
    // A folder sync must come after that rename.
    EXPECT_NE(std::find(renamed, callsMade.end(), Call::SyncFolder), callsMade.end()) << text;
  }
  EXPECT_EQ(contents(file), "replaced");
}

// Generated: a save of several files of every kind, with one call of the system failing, for each call
// the save makes in turn; afterwards either every file holds its new bytes and the save says so, or every
// file is as it was (bytes, owner, group, mode, links) and the save says why. No temporary file stays.
enum class Renames { Exchange, NoExchange, NoLinks };  // what the file system offers
// One sweep: who saves, and which renames the file system is made to offer.
struct SweepCase {
  const char* name;
  Who writer;
  Renames renames;
};
// The ordinary user has no NoExchange case, only the full set and the case without hard links.
const SweepCase kSweeps[] = {
    {"by_root", Who::Root, Renames::Exchange},
    {"by_root_without_exchange", Who::Root, Renames::NoExchange},
    {"by_root_without_hard_links", Who::Root, Renames::NoLinks},
    {"by_an_ordinary_user", Who::Writer, Renames::Exchange},
    {"by_an_ordinary_user_without_hard_links", Who::Writer, Renames::NoLinks},
};

// Readable name of a seam call for the trace; "?" for a value outside the listed ones.
const char* callName(test_seam::Call call) {
  using test_seam::Call;
  switch (call) {
    case Call::Open:
      return "open";
    case Call::MakeFile:
      return "make file";
    case Call::Write:
      return "write";
    case Call::Seek:
      return "seek";
    case Call::Truncate:
      return "truncate";
    case Call::Chown:
      return "chown";
    case Call::Chmod:
      return "chmod";
    case Call::Sync:
      return "sync";
    case Call::Close:
      return "close";
    case Call::Exchange:
      return "exchange";
    case Call::RenameNew:
      return "rename to a new name";
    case Call::Rename:
      return "rename";
    case Call::Link:
      return "link";
    case Call::SyncFolder:
      return "sync folder";
  }
  return "?";
}

// The fault the child's save meets; the child has its own copy.
struct Fault {
  // -1 matches no call, so nothing fails until a test sets its own step.
  static inline int failAt = -1;
  // Counts only calls that were not refused by the renames filter above it, so step numbers cover
  // just the calls that could succeed.
  static inline int calls = 0;
  static inline test_seam::Call failed{};
  static inline Renames renames = Renames::Exchange;
  static int inject(test_seam::Call call) {
    using test_seam::Call;
    // Without exchange, both the exchange and the rename to a new name are refused with EINVAL,
    // forcing the save onto its other paths.
    if (renames != Renames::Exchange && (call == Call::Exchange || call == Call::RenameNew)) return EINVAL;
    if (renames == Renames::NoLinks && call == Call::Link) return EPERM;
    // Post-increment: with failAt 2, calls 0 and 1 go ahead, the third call fails with EIO, and
    // counting goes on after it.
    if (calls++ != failAt) return 0;
    failed = call;
    return EIO;
  }
};

// One file of the save: where the save names it, the file that changes, its bytes before and after.
struct Planned {
  // named is what the save is given; file is what actually changes, and they differ only for the
  // file reached through a symbolic link.
  fs::path named;
  fs::path file;
  // nullopt for a file the save creates.
  std::optional<std::string> before;
  std::string after;
  fs::path partner;  // another hard link of the file
  // Owner, group, mode and inode before the save, for files that existed.
  struct stat was {};
};

struct Scene {
  std::vector<Planned> files;
  // Each folder with its sorted names before the save.
  std::vector<std::pair<fs::path, std::vector<std::string>>> folders;  // with the names each held
  fs::path staging;
};

// A new file, a plain one that shrinks, one with a second hard link, one through a symbolic link, one in a
// folder the writer may not add to, and (while the tests run as root) another user's, open to all.
Scene mixedScene(const fs::path& top, const testkit::OrdinaryUser& writer,
                 const testkit::OrdinaryUser& other) {
  // Every folder, and the top folder, belong to the writer, so permissions come only from the
  // modes set here.
  Scene scene;
  const fs::path a = top / "a", b = top / "b", readOnly = top / "ro";
  scene.staging = top / "staging";
  ::chown(top.c_str(), writer.uid, writer.gid);
  for (const fs::path& folder : {a, b, readOnly, scene.staging}) {
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), writer.uid, writer.gid), 0);
  }
  const auto put = [&](const fs::path& named, const fs::path& file, const char* before, const char* after,
                       const testkit::OrdinaryUser& owner, mode_t mode) {
    // A null before means no file is made; owner and mode are then not applied.
    Planned planned{named, file, std::nullopt, after, {}, {}};
    if (before != nullptr) {
      std::ofstream(file) << before;
      EXPECT_EQ(::chown(file.c_str(), owner.uid, owner.gid), 0);
      EXPECT_EQ(::chmod(file.c_str(), mode), 0);
      planned.before = before;
    }
    scene.files.push_back(planned);
  };
  // The mode 0 is never used, since no file is made for it.
  put(a / "new.dat", a / "new.dat", nullptr, "a new file", writer, 0);
  put(a / "plain.dat", a / "plain.dat", "a plain file, longer than its new text", "plain", writer, 0640);
  put(a / "linked.dat", a / "linked.dat", "one", "one file under two names", writer, 0644);
  // The link is added after put, so the partner is recorded on the entry just pushed.
  fs::create_hard_link(a / "linked.dat", a / "linked-too.dat");
  scene.files.back().partner = a / "linked-too.dat";
  put(a / "via.dat", b / "real.dat", "reached through a link", "still reached through it", writer, 0600);
  // The link from a/ reaches b/real.dat through "../b/real.dat"; real.dat already exists from put.
  fs::create_symlink("../b/real.dat", a / "via.dat");
  put(readOnly / "inro.dat", readOnly / "inro.dat", "short", "in a folder that takes no new file", writer,
      0644);
  // Giving a file to another user needs root, so the foreign file exists only in root runs.
  if (::geteuid() == 0)
    put(a / "foreign.dat", a / "foreign.dat", "theirs", "theirs, saved by another", other, 0666);
  ::chmod(readOnly.c_str(), 0555);
  // Taken after every chown and chmod, so was holds the final state the save must keep.
  for (Planned& planned : scene.files)
    if (planned.before) ::stat(planned.file.c_str(), &planned.was);
  // Taken after the links are made, so they count as names that were there before.
  for (const fs::path& folder : {a, b, readOnly, scene.staging})
    scene.folders.emplace_back(folder, namesIn(folder));
  return scene;
}

class FaultSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, leaves_every_file_as_it_was_or_saves_them_all) {
  const SweepCase& c = GetParam();
  const std::optional<testkit::OrdinaryUser> ordinary = testkit::ordinaryUser();
  if (!ordinary) GTEST_SKIP() << "no unprivileged user \"nobody\" to write as";
  // A root writer, or an ordinary user who is not this process's own user, needs root to set up.
  if ((c.writer == Who::Root || ordinary->uid != ::geteuid()) && ::geteuid() != 0)
    GTEST_SKIP() << "only root writes as root or gives files to another user";
  const testkit::OrdinaryUser root{0, 0};
  const testkit::OrdinaryUser writer = c.writer == Who::Root ? root : *ordinary;
  const testkit::OrdinaryUser other = c.writer == Who::Root ? *ordinary : root;
  // umask can only be read by setting it, so it is set to 0 and put back at once; new files are
  // expected to have mode 0666 & ~mask, 0644 for a mask of 022.
  mode_t mask = ::umask(0);
  ::umask(mask);

  // Each pass makes a fresh scene and fails one step later, until a pass whose save made no more
  // calls than failAt, where nothing failed.
  for (int failAt = 0;; ++failAt) {
    testkit::TempFolder temp("kelmore-sweep");
    const Scene scene = mixedScene(temp.path(), writer, other);
    // The child stages every file, stopping at the first failed stage, commits only if all staged,
    // and reports three lines: the call count, the failed call's name or "none", and the encoded
    // result.
    const testkit::ChildRun run = testkit::runAs(writer, [&] {
      ::setenv("TMPDIR", scene.staging.c_str(), 1);
      Fault::failAt = failAt;
      Fault::renames = c.renames;
      test_seam::setFaultFunction(Fault::inject);
      FileBatch batch;
      WriteResult result{true, {}};
      for (const Planned& planned : scene.files)
        if (result.ok) result = batch.stage(planned.named, planned.after);
      if (result.ok) result = batch.commit();
      test_seam::setFaultFunction(nullptr);
      return std::to_string(Fault::calls) + "\n" +
             (Fault::calls > failAt ? callName(Fault::failed) : "none") + "\n" + encoded(result);
    });
    ::chmod((temp / "ro").c_str(), 0755);
    if (run.outcome == testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
    ASSERT_EQ(run.outcome, testkit::ChildRun::Outcome::Done) << run.why << " at step " << failAt;
    // The report: the calls made, the one that failed, the result.
    const std::size_t first = run.report.find('\n');
    const std::size_t second = run.report.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << run.report;
    const int calls = std::stoi(run.report.substr(0, first));
    const WriteResult result = decoded(run.report.substr(second + 1));
    SCOPED_TRACE("failing step " + std::to_string(failAt) + " of " + std::to_string(calls) + " (" +
                 run.report.substr(first + 1, second - first - 1) +
                 "): " + (result.ok ? "saved" : result.error));

    // When the injected failure was never reached, the save must succeed.
    if (calls <= failAt) {  // the save ran without a fault
      EXPECT_TRUE(result.ok);
    } else {
      EXPECT_EQ(result.error.find("kept in"), std::string::npos);  // everything was put back
    }
    for (const Planned& planned : scene.files) {
      const FileRead now = readRegularFile(planned.file, 1 << 16);
      // All or nothing: on success every file has its new bytes; on failure each has its old
      // bytes, and a file the save would have created must be absent.
      const std::optional<std::string> expected = result.ok ? std::optional(planned.after) : planned.before;
      EXPECT_EQ(now.ok() ? std::optional(now.bytes) : std::nullopt, expected) << planned.named;
      struct stat is {};
      // A file that does not exist has no metadata to check.
      if (::stat(planned.file.c_str(), &is) != 0) continue;
      if (planned.before) {
        EXPECT_EQ(is.st_uid, planned.was.st_uid) << planned.named;
        EXPECT_EQ(is.st_gid, planned.was.st_gid) << planned.named;
        EXPECT_EQ(is.st_mode, planned.was.st_mode) << planned.named;
      } else {
        // A new file belongs to the writer and has the mode the umask allows.
        EXPECT_EQ(is.st_uid, writer.uid) << planned.named;
        EXPECT_EQ(is.st_mode & 07777, 0666 & ~mask) << planned.named;
      }
      if (!planned.partner.empty()) {
        struct stat partner {};
        ASSERT_EQ(::stat(planned.partner.c_str(), &partner), 0);
        // Both names must still share one inode.
        EXPECT_EQ(partner.st_ino, is.st_ino) << planned.named << " is no longer one file under two names";
      }
      if (planned.named != planned.file) {
        // The link must still be a link after the save.
        EXPECT_TRUE(fs::is_symlink(planned.named));
      }
    }
    for (const auto& [folder, names] : scene.folders) {
      // Expected names: the snapshot, plus, after a successful save, each new file made in that
      // folder; any other name is a temporary left behind.
      std::vector<std::string> expected = names;
      for (const Planned& planned : scene.files)
        if (result.ok && !planned.before && planned.file.parent_path() == folder)
          expected.push_back(planned.file.filename().string());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(namesIn(folder), expected) << folder;
    }
    // Stops at the first pass with a failure, earlier passes included, and when a pass ran without
    // the fault.
    if (testing::Test::HasFailure() || calls <= failAt) break;
  }
}

INSTANTIATE_TEST_SUITE_P(saves, FaultSweep, testing::ValuesIn(kSweeps),
                         [](const auto& i) { return std::string(i.param.name); });

// Reuses AtomicWrite's fresh folder and the save to make its files.
class RegularRead : public AtomicWrite {};

TEST_F(RegularRead, takes_a_regular_file_whole) {
  const fs::path file = dir_ / "Config.dat";
  ASSERT_TRUE(writeFileAtomic(file, std::string(70000, 'c')).ok);
  // A limit equal to the file's size still takes the whole file.
  const FileRead read = readRegularFile(file, 70000);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_EQ(read.bytes.size(), 70000u);
}

// Each refusal must come back without reading, naming the path and the reason, so a FIFO with no
// writer does not block the test.
TEST_F(RegularRead, refuses_what_is_no_regular_file_without_blocking) {
  const fs::path fifo = dir_ / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path tooLarge = dir_ / "large.dat";
  // 101 bytes against a limit of 100, one over.
  ASSERT_TRUE(writeFileAtomic(tooLarge, std::string(101, 'x')).ok);
  fs::create_symlink("/dev/zero", dir_ / "zero.dat");

  struct Case {
    fs::path path;
    ReadError error;
    std::string reason;
  };
  const Case cases[] = {
      {fifo, ReadError::NotRegular, "not a regular file"},
      {dir_ / "zero.dat", ReadError::NotRegular, "not a regular file"},
      {dir_, ReadError::NotRegular, "not a regular file"},
      {tooLarge, ReadError::TooLarge, std::strerror(EFBIG)},
      {dir_ / "absent.dat", ReadError::Missing, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    const FileRead read = readRegularFile(c.path, 100);
    EXPECT_EQ(read.error, c.error) << c.path;
    // Every message is the path, ": ", and the reason.
    EXPECT_EQ(read.message, c.path.string() + ": " + c.reason);
    // A refused read carries no bytes.
    EXPECT_TRUE(read.bytes.empty());
  }
}

}  // namespace
}  // namespace kelmore::platform
