// Image list files: the written layout, the round trip, malformed files, "with BMP" and imgpath.tmp.
// Layer: tests (plain C++, no Qt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "../common/asuser.h"
#include "../common/tempfolder.h"
#include "imagetool/cblfile.h"
#include "imagetool/imagefile.h"
#include "listfixture.h"
#include "platform/atomicfile.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::imagetool {
namespace {

using testkit::BitmapFolder;
using testkit::record;
namespace fs = std::filesystem;

// Question callback for saves that must never ask about an existing file. Any call fails the test,
// and the false answer keeps the file beside the list so the save can still finish.
bool neverAsked(const fs::path& existing) {
  ADD_FAILURE() << "asked about " << existing;
  return false;
}

// Builds a 128 × 64 record through testkit::record, then points it at `path`. The file name is
// taken from the path, so both fields agree as a loaded record's would.
ImageRecord bitmapRecord(std::string label, const fs::path& path, std::string memory) {
  ImageRecord r = record(std::move(label), std::move(memory), 128, 64);
  r.imgPath = path.string();
  r.imgFileName = fileNamePart(r.imgPath);
  return r;
}

// Each record is written as eight CRLF-ended lines in a fixed order, numbered from 1, and the list
// closes with "EOF". File paths are written relative to `folder`, and a record with no bitmap
// writes an empty File line.
TEST(CblText, layout_with_relative_paths) {
  const fs::path folder = "/lists";
  ImageRecord logo = bitmapRecord("my logo", "/lists/pics/logo 1.bmp", "F 1");
  // Cleared so the written "Check = 0" can be told apart from the blank record's 1.
  logo.imgCheck = 0;
  const ImageRecord blank = record("Image0001", "VRAM", 240, 64, 1024);
  EXPECT_EQ(cblText({logo, blank}, folder),
            "*** image list ***\r\n"
            "No = 1\r\nlabel = my logo\r\nFile = pics/logo 1.bmp\r\nX = 128\r\nY = 64\r\nCheck = 0\r\n"
            "Memory = F 1\r\nAddress = 0\r\n"
            "No = 2\r\nlabel = Image0001\r\nFile = \r\nX = 240\r\nY = 64\r\nCheck = 1\r\n"
            "Memory = VRAM\r\nAddress = 1024\r\n"
            "EOF\r\n");
  // A bitmap copied beside the list is named bare.
  EXPECT_NE(
      cblText({bitmapRecord("beside", "/lists/logo 1.bmp", "RAM")}, folder).find("File = logo 1.bmp\r\n"),
      std::string::npos);
  // A bitmap outside the list's folder climbs out of it: /other/u.bmp seen from /lists is written
  // as ../other/u.bmp.
  EXPECT_NE(cblText({bitmapRecord("up", "/other/u.bmp", "RAM")}, folder).find("File = ../other/u.bmp\r\n"),
            std::string::npos);
}

// Spaces and equals signs in the label and file name, and the largest Address, must all survive
// writing and reading.
TEST(CblText, round_trip_keeps_every_field) {
  const fs::path folder = "/lists";
  // The label set here is replaced on the next line. Only the path's blank and " = " matter: an
  // equals sign inside a value must not cut it short.
  ImageRecord logo = bitmapRecord("  padded label", "/lists/sub dir/a = b.bmp", "F any");
  logo.imgLabel = "label with = sign";
  // 2147483647 is the largest signed 32-bit value and the top of the Address range. One more is
  // refused in kBad.
  const ImageRecord blank = record("Image0001", "VRAM", 240, 64, 2147483647);
  const CblRead read = readCblText(cblText({logo, blank}, folder), folder);
  ASSERT_TRUE(read.messages.empty()) << read.messages.front();
  ASSERT_EQ(read.records.size(), 2u);
  const ImageRecord& a = read.records[0];
  EXPECT_EQ(a.imgLabel, "label with = sign");
  // The relative File line is made absolute again against the folder passed to the reader.
  EXPECT_EQ(a.imgPath, "/lists/sub dir/a = b.bmp");
  EXPECT_EQ(a.imgFileName, "a = b.bmp");
  EXPECT_EQ(a.imgX, 128);
  EXPECT_EQ(a.imgMemory, "F any");
  const ImageRecord& b = read.records[1];
  // An empty File line stays empty instead of becoming the folder itself.
  EXPECT_EQ(b.imgPath, "");
  EXPECT_EQ(b.imgAddress, 2147483647);
  EXPECT_EQ(b.imgMemory, "VRAM");
}

// A label reads back as it was saved, blanks at its ends too.
struct LabelCase {
  // Suffix of the generated test name.
  const char* name;
  // Saved as-is, then compared byte for byte after loading.
  const char* label;
};
// Blanks at the ends, a tab, a blank-only label, equals signs and the empty label are the cases a
// trimming or splitting reader would change.
const LabelCase kLabels[] = {
    {"blanks_at_both_ends", "  spaced  "}, {"only_blanks", "   "}, {"tab_at_the_end", "tab\t"},
    {"equals_signs", "= a = b ="},         {"empty", ""},
};

class CblLabel : public testing::TestWithParam<LabelCase> {};

// Goes through the real files in a temporary folder. With "with BMP" off, no question may come,
// hence neverAsked.
TEST_P(CblLabel, reads_back_as_saved) {
  const kelmore::testkit::TempFolder dir("cbllabel");
  const fs::path list = dir / "l.cbl";
  ASSERT_TRUE(saveImageList({record(GetParam().label, "VRAM", 8, 8)}, list, false, neverAsked).written.ok);
  const CblLoad load = loadImageList(list);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.read.records.size(), 1u);
  EXPECT_EQ(load.read.records[0].imgLabel, GetParam().label);
  EXPECT_EQ(load.read.records[0].imgMemory, "VRAM");
}

// Each case is reported under its own name instead of an index.
INSTANTIATE_TEST_SUITE_P(labels, CblLabel, testing::ValuesIn(kLabels),
                         [](const auto& i) { return std::string(i.param.name); });

// The reader accepts a UTF-8 byte order mark, LF endings, blanks around keys and values, keys in
// any case, unknown keys and lines without "=". It skips those lines silently and needs no EOF.
TEST(CblRead, lenient_where_nothing_is_lost) {
  const CblRead read = readCblText(
      "\xEF\xBB\xBF*** image list ***\n"
      "No = 1\n label=A\nFile = pics\\old\\a.bmp\ncolour = red\nx = 8\nY=16\nmemory = f 1-4\n"
      "a line without equals\n"
      "No = 2\nlabel = B\nFile = /abs/b.bmp\nMemory = ram\n",
      "/lists");
  ASSERT_TRUE(read.messages.empty());
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].imgLabel, "A");
  // Backslashes in a stored path become slashes before it is resolved against /lists.
  EXPECT_EQ(read.records[0].imgPath, "/lists/pics/old/a.bmp");
  EXPECT_EQ(read.records[0].imgFileName, "a.bmp");
  EXPECT_EQ(read.records[0].imgX, 8);
  EXPECT_EQ(read.records[0].imgY, 16);
  // Only the case of the area changes: "f 1-4" reads as "F 1-4", and the part after the page
  // letter is kept.
  EXPECT_EQ(read.records[0].imgMemory, "F 1-4");
  EXPECT_EQ(read.records[1].imgPath, "/abs/b.bmp");
  EXPECT_EQ(read.records[1].imgMemory, "RAM");
}

// One record that the reader refuses, with the message it must give.
struct BadCase {
  const char* name;
  const char* record;  // the lines after "No = 1", LF-ended; line 3 is the first of them
  const char* message;
};
const BadCase kBad[] = {
    {"width_beyond_16_bits", "X = 40000\n", "Line 3: X = 40000 is out of range."},
    {"negative_height", "label = a\nY = -8\n", "Line 4: Y = -8 is out of range."},
    {"negative_address", "Address = -1\n", "Line 3: Address = -1 is out of range."},
    {"address_beyond_32_bits", "Address = 2147483648\n", "Line 3: Address = 2147483648 is out of range."},
    {"check_beyond_16_bits", "Check = 32768\n", "Line 3: Check = 32768 is out of range."},
    {"not_a_number", "X = 12abc\n", "Line 3: X = 12abc is not a number."},
    {"unknown_area", "Memory = F 9\n", "Line 3: Memory = F 9 is no image memory."},
    {"more_than_32767_bytes", "X = 4096\nY = 72\n", "Line 2: Image is too large."},
};

class CblBad : public testing::TestWithParam<BadCase> {};

// Reading stops at the refused record: the list read is the part before it, and says so.
TEST_P(CblBad, stops_at_the_refused_record) {
  // The valid record 2 follows the refused one, so the test shows that reading stops at the
  // refused record instead of skipping it.
  const std::string text = std::string("*** image list ***\nNo = 1\n") + GetParam().record +
                           "No = 2\nlabel = good\nX = 8\nY = 8\nEOF\n";
  const CblRead read = readCblText(text, "/lists");
  EXPECT_EQ(read.messages,
            (std::vector<std::string>{GetParam().message, "Images from line 2 on are not loaded."}));
  // Record 2 is valid yet dropped, because nothing after the refused record is kept.
  EXPECT_TRUE(read.records.empty());
}

INSTANTIATE_TEST_SUITE_P(records, CblBad, testing::ValuesIn(kBad),
                         [](const auto& i) { return std::string(i.param.name); });

// 1001 minimal records, each only a No and a label line. The first 1000 are kept and the 1001st
// brings the message.
TEST(CblRead, stops_at_1000_images) {
  std::string text = "*** image list ***\r\n";
  for (int i = 1; i <= 1001; ++i)
    text += "No = " + std::to_string(i) + "\r\nlabel = L" + std::to_string(i) + "\r\n";
  const CblRead read = readCblText(text, "/");
  EXPECT_EQ(read.records.size(), 1000u);
  EXPECT_EQ(read.records.back().imgLabel, "L1000");
  // The message text is matched exactly as the reader produces it.
  EXPECT_EQ(read.messages, (std::vector<std::string>{"No more than 1000 images cannot be loaded."}));
}

// "EOF" ends the list: nothing after it is read, neither another record nor a field of the last one, and a
// record after it that would be refused refuses nothing.
struct EofCase {
  const char* name;
  const char* eofLine;
  const char* after;  // LF-ended lines after the "EOF" line
};
// The last case shows that the "EOF" line is recognised with blanks and a tab around it.
const EofCase kAfterEof[] = {
    {"another_record", "EOF", "No = 2\nlabel = B\nX = 16\n"},
    {"a_field_of_the_last_record", "EOF", "label = changed\nX = 16\n"},
    {"a_record_that_would_be_refused", "EOF", "No = 2\nX = 40000\n"},
    {"eof_between_blanks", "  EOF\t", "No = 2\nlabel = B\n"},
};

class CblEof : public testing::TestWithParam<EofCase> {};

// The records end in CRLF and the lines after EOF in LF. A mixed file must still stop at EOF.
TEST_P(CblEof, ends_the_list) {
  const std::string text = std::string("*** image list ***\r\nNo = 1\r\nlabel = A\r\nX = 8\r\n") +
                           GetParam().eofLine + "\r\n" + GetParam().after;
  const CblRead read = readCblText(text, "/lists");
  // No message either: the record that would be refused comes after EOF and is never checked.
  EXPECT_TRUE(read.messages.empty()) << read.messages.front();
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].imgLabel, "A");
  EXPECT_EQ(read.records[0].imgX, 8);
}

INSTANTIATE_TEST_SUITE_P(lists, CblEof, testing::ValuesIn(kAfterEof),
                         [](const auto& i) { return std::string(i.param.name); });

// The header line decides whether text is a list. A header without a line ending still counts, and
// empty text does not.
TEST(CblRead, other_files_are_no_list) {
  EXPECT_FALSE(readCblText("*** PX display module Image file ***\r\n", "/").isList);
  EXPECT_FALSE(readCblText("", "/").isList);
  EXPECT_TRUE(readCblText("*** image list ***", "/").isList);
}

// With "with BMP" on, the bitmap is copied beside the list, and the list names the copy, so
// loading gives the copy's absolute path.
TEST(CblFiles, save_and_load_with_bmp_copies_beside_the_list) {
  BitmapFolder dir("cblfile");
  const std::string source = dir.bmp("src/logo.bmp", 16, 8);
  const fs::path list = dir.root() / "lists" / "my list.cbl";
  fs::create_directories(list.parent_path());
  // Nothing stands beside the list yet, so no question may come.
  ASSERT_TRUE(saveImageList({bitmapRecord("Logo", source, "FROM")}, list, true, neverAsked).written.ok);
  EXPECT_TRUE(isBmpFile(list.parent_path() / "logo.bmp"));
  const CblLoad load = loadImageList(list);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.read.records.size(), 1u);
  EXPECT_EQ(load.read.records[0].imgPath, (list.parent_path() / "logo.bmp").string());
  // Saved again where the copies already are: nothing to copy, the list is rewritten.
  EXPECT_TRUE(saveImageList(load.read.records, list, true, neverAsked).written.ok);
}

// Copies named bare would overwrite each other: the save is refused before anything is written.
TEST(CblFiles, two_bitmaps_of_one_name_cannot_be_copied) {
  // Two sources named logo.bmp in different folders both map to lists/logo.bmp.
  BitmapFolder dir("cblfile");
  const std::string one = dir.bmp("a/logo.bmp", 16, 8);
  const std::string two = dir.bmp("b/logo.bmp", 8, 8);
  const fs::path list = dir.root() / "list.cbl";
  const platform::WriteResult saved =
      saveImageList({bitmapRecord("A", one, "FROM"), bitmapRecord("B", two, "FROM")}, list, true, neverAsked)
          .written;
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "logo.bmp: two bitmaps of this name cannot be copied beside the list");
  // Neither the list nor a copy exists afterwards. The clash is found before the first write.
  EXPECT_FALSE(fs::exists(list));
  EXPECT_FALSE(fs::exists(dir.root() / "logo.bmp"));
}

// What stands beside the list under a bitmap's name when "with BMP" copies it there.
enum class Standing { Nothing, SameBytes, OtherBitmap, TheBitmapItself };
// One situation beside the list and what the save must do about it.
struct CopyCase {
  const char* name;
  Standing standing;
  bool answer;       // to the question, if one comes
  bool asked;        // a question named the file beside the list
  bool replaced;     // that file now holds the bitmap's bytes
  const char* file;  // the list's File line
};
// Only another bitmap under the copy's name brings a question. Identical bytes, or the source
// itself, are taken as already copied. On No the copy is skipped, and the list, saved in lists/,
// names the source as ../src/logo.bmp.
const CopyCase kCopies[] = {
    {"nothing_there", Standing::Nothing, false, false, true, "logo.bmp"},
    {"the_same_bytes", Standing::SameBytes, false, false, true, "logo.bmp"},
    {"the_bitmap_itself", Standing::TheBitmapItself, false, false, true, "logo.bmp"},
    {"another_bitmap_replaced_on_yes", Standing::OtherBitmap, true, true, true, "logo.bmp"},
    {"another_bitmap_kept_on_no", Standing::OtherBitmap, false, true, false, "../src/logo.bmp"},
};

class CopyBeside : public testing::TestWithParam<CopyCase> {};

// The question names the file that would be replaced beside the list. A skipped copy is reported
// in notCopied by its source path.
TEST_P(CopyBeside, replaces_another_file_only_when_the_user_agrees) {
  const CopyCase& c = GetParam();
  BitmapFolder dir("cblcopy");
  const fs::path beside = dir.root() / "lists" / "logo.bmp";
  fs::create_directories(beside.parent_path());
  std::string source = dir.bmp("src/logo.bmp", 16, 8);
  if (c.standing == Standing::SameBytes) dir.bmp("lists/logo.bmp", 16, 8);
  if (c.standing == Standing::OtherBitmap) dir.bmp("lists/logo.bmp", 8, 8);
  // Here the source already lies beside the list, so the copy would land on itself.
  if (c.standing == Standing::TheBitmapItself) source = dir.bmp("lists/logo.bmp", 16, 8);
  // Contents read before the save, up to 65536 bytes, to compare afterwards with what stands
  // beside the list.
  const std::string bitmap = platform::readRegularFile(source, 1 << 16).bytes;
  const std::string other = platform::readRegularFile(beside, 1 << 16).bytes;

  std::vector<fs::path> asked;
  const CblSave saved = saveImageList({bitmapRecord("Logo", source, "FROM")},
                                      dir.root() / "lists" / "new.cbl", true, [&](const fs::path& existing) {
                                        asked.push_back(existing);
                                        return c.answer;
                                      });
  ASSERT_TRUE(saved.written.ok) << saved.written.error;
  // Exactly one question, naming the file beside the list and never the source, or none at all.
  EXPECT_EQ(asked, c.asked ? std::vector<fs::path>{beside} : std::vector<fs::path>{});
  EXPECT_EQ(platform::readRegularFile(beside, 1 << 16).bytes, c.replaced ? bitmap : other);
  EXPECT_EQ(saved.notCopied, c.replaced ? std::vector<fs::path>{} : std::vector<fs::path>{source});
  const std::string list = platform::readRegularFile(dir.root() / "lists" / "new.cbl", 1 << 16).bytes;
  EXPECT_NE(list.find(std::string("File = ") + c.file + "\r\n"), std::string::npos) << list;
}

INSTANTIATE_TEST_SUITE_P(with_bmp, CopyBeside, testing::ValuesIn(kCopies),
                         [](const auto& i) { return std::string(i.param.name); });

// A list with "with BMP" in a folder of its own, saved by the ordinary user: the list, a bitmap beside it
// under the name of one the list copies (the user agrees to replace it) and the bitmaps themselves.
class WithBmpFolder {
 public:
  // Builds the folder tree, puts an empty list, an 8-wide logo.bmp beside it and two source
  // bitmaps of other widths in place. It then gives every path to `writer` so a process running as
  // that user can write them.
  explicit WithBmpFolder(const kelmore::testkit::OrdinaryUser& writer)
      : temp_("kelmore-withbmp"), writer_(writer) {
    fs::create_directories(lists());
    fs::create_directories(temp_ / "src");
    fs::create_directories(staging());
    put(lists() / "list.cbl", kOldList);
    put(lists() / "logo.bmp", bitmap(8));  // another bitmap of the copy's name
    put(temp_ / "src" / "logo.bmp", bitmap(16));
    put(temp_ / "src" / "pic.bmp", bitmap(24));
    // Runs last so that every file put above is handed over too.
    giveAll(temp_.path());
  }
  fs::path lists() const { return temp_ / "lists"; }
  fs::path staging() const { return temp_ / "staging"; }  // the writer's temporary folder
  fs::path source(const char* name) const { return temp_ / "src" / name; }
  // Logo's copy meets the 8-wide logo.bmp beside the list and brings a question. Pic has nothing
  // in its way.
  std::vector<ImageRecord> records() const {
    return {bitmapRecord("Logo", source("logo.bmp"), "FROM"), bitmapRecord("Pic", source("pic.bmp"), "RAM")};
  }
  // The files beside the list, name and bytes.
  std::map<std::string, std::string> beside() const {
    // Snapshot of the list's folder. Comparing two snapshots shows any file added, removed or
    // changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(lists()))
      files[entry.path().filename().string()] = platform::readRegularFile(entry.path(), 1 << 16).bytes;
    return files;
  }
  // Width alone tells the bitmaps apart. The tests rely on two calls with one width giving the
  // same bytes.
  static std::string bitmap(int width) {
    kelmore::testkit::BmpSpec spec;
    spec.width = width;
    const std::vector<std::uint8_t> bytes = kelmore::testkit::makeBmp(spec);
    return {bytes.begin(), bytes.end()};
  }
  // A list with no entries, which a successful save replaces.
  static constexpr const char* kOldList = "*** image list ***\r\nEOF\r\n";

  // Owned by the writer like the rest, so only its permission bits can stop the write.
  void standBeside(const char* name, const std::string& bytes) const {
    put(lists() / name, bytes);
    ::chown((lists() / name).c_str(), writer_.uid, writer_.gid);
  }

 private:
  static void put(const fs::path& path, const std::string& bytes) {
    kelmore::testkit::writeFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  // Changes owner of the top folder and everything below it.
  void giveAll(const fs::path& top) const {
    ::chown(top.c_str(), writer_.uid, writer_.gid);
    for (const auto& entry : fs::recursive_directory_iterator(top))
      ::chown(entry.path().c_str(), writer_.uid, writer_.gid);
  }

  kelmore::testkit::TempFolder temp_;
  kelmore::testkit::OrdinaryUser writer_;
};

// Packs the result into one string, "1" or "0" followed by the error, so the child process can
// report it back.
std::string encoded(const platform::WriteResult& result) {
  return (result.ok ? "1" : "0") + result.error;
}

// What stands in the way of a save "with BMP" after the question was answered Yes: the save fails, names
// what refused, and changes nothing, the bitmap the user agreed to replace included.
enum class Obstacle { SourceGone, ListReadOnly, CopyReadOnly, FolderReadOnly };
struct RefusalCase {
  const char* name;
  Obstacle obstacle;
};
// Each obstacle strikes after the question about logo.bmp was answered Yes.
const RefusalCase kRefusals[] = {
    {"a_bitmap_gone_since_it_was_added", Obstacle::SourceGone},
    {"a_read_only_list", Obstacle::ListReadOnly},
    {"a_read_only_file_a_copy_would_replace", Obstacle::CopyReadOnly},
    {"a_folder_that_takes_no_new_copy", Obstacle::FolderReadOnly},
};

class WithBmpRefusal : public testing::TestWithParam<RefusalCase> {};

// Runs the save as an unprivileged user, because permission bits bind that user. The folder must
// be exactly as before afterwards, with an empty staging folder.
TEST_P(WithBmpRefusal, changes_no_file) {
  const std::optional<kelmore::testkit::OrdinaryUser> user = kelmore::testkit::ordinaryUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" to write as";
  const WithBmpFolder dir(*user);
  const std::vector<ImageRecord> records = dir.records();
  // logo.bmp beside the list always differs from the source, so it is always asked about.
  std::vector<fs::path> questions{dir.lists() / "logo.bmp"};
  std::string refused;
  switch (GetParam().obstacle) {
    case Obstacle::SourceGone:
      fs::remove(dir.source("pic.bmp"));
      // Expected error: the path, ": ", and the system's text for the errno.
      refused = dir.source("pic.bmp").string() + ": " + std::strerror(ENOENT);
      break;
    case Obstacle::ListReadOnly:
      // Without write permission for the owner, opening the list for writing fails with EACCES.
      fs::permissions(dir.lists() / "list.cbl", fs::perms::owner_read | fs::perms::group_read);
      refused = (dir.lists() / "list.cbl").string() + ": " + std::strerror(EACCES);
      break;
    case Obstacle::CopyReadOnly:
      // A second bitmap beside the list, one the user agrees to replace but may not write, after the first.
      dir.standBeside("pic.bmp", WithBmpFolder::bitmap(32));
      fs::permissions(dir.lists() / "pic.bmp", fs::perms::owner_read | fs::perms::group_read);
      // Asked after logo.bmp, following the order of the records.
      questions.push_back(dir.lists() / "pic.bmp");
      refused = (dir.lists() / "pic.bmp").string() + ": " + std::strerror(EACCES);
      break;
    case Obstacle::FolderReadOnly:
      // Without the write bit, the folder takes no new file and its name is reported.
      fs::permissions(dir.lists(), fs::perms::owner_read | fs::perms::owner_exec);
      refused = dir.lists().string() + ": " + std::strerror(EACCES);
      break;
  }
  // Taken after the obstacle is set, so the permission changes are part of "before".
  const std::map<std::string, std::string> before = dir.beside();

  // TMPDIR points the save's temporary files into staging, where the end of the test checks for
  // leftovers.
  const kelmore::testkit::ChildRun run = kelmore::testkit::runAs(*user, [&] {
    ::setenv("TMPDIR", dir.staging().c_str(), 1);
    std::vector<fs::path> asked;
    const CblSave saved =
        saveImageList(records, dir.lists() / "list.cbl", true, [&](const fs::path& existing) {
          asked.push_back(existing);
          return true;
        });
    // Every question still comes although the save fails: questions come before anything is
    // written.
    EXPECT_EQ(asked, questions);
    return encoded(saved.written);
  });
  // Restores the folder's permissions before any skip or assert, so the snapshot can read it and
  // cleanup can remove it.
  fs::permissions(dir.lists(), fs::perms::owner_all);
  if (run.outcome == kelmore::testkit::ChildRun::Outcome::NoSwitch) GTEST_SKIP() << run.why;
  ASSERT_EQ(run.outcome, kelmore::testkit::ChildRun::Outcome::Done) << run.why;
  EXPECT_EQ(run.report, "0" + refused);
  EXPECT_EQ(dir.beside(), before);
  EXPECT_TRUE(fs::is_empty(dir.staging()));
}

INSTANTIATE_TEST_SUITE_P(with_bmp, WithBmpRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// Generated: the save "with BMP" with one call of the system failing, for each call it makes in turn. The
// save either puts the list and both copies in place and says so, or leaves the list and the bitmap it
// would have replaced as they were, with no copy and no temporary file left.
struct StepFault {
  // Index of the system call to fail; -1 fails none.
  static inline int failAt = -1;
  static inline int calls = 0;
  // Counts every call the save makes through the seam. It fails only the call whose number equals
  // failAt, with EIO.
  static int inject(platform::test_seam::Call) { return calls++ == failAt ? EIO : 0; }
};

// Runs the save once for each step, failing step 0, 1, 2 and so on, each in a fresh folder. It
// stops after the first run in which the failing step was never reached, or on the first failure.
TEST(WithBmpFaults, leave_every_file_as_it_was_or_save_them_all) {
  // The current user writes, so ownership changes nothing and no process switch is needed.
  const kelmore::testkit::OrdinaryUser self{::geteuid(), ::getegid()};
  for (int failAt = 0;; ++failAt) {
    const WithBmpFolder dir(self);
    const std::map<std::string, std::string> before = dir.beside();
    StepFault::failAt = failAt;
    StepFault::calls = 0;
    platform::test_seam::setFaultFunction(StepFault::inject);
    const CblSave saved =
        saveImageList(dir.records(), dir.lists() / "list.cbl", true, [](const fs::path&) { return true; });
    // Cleared before checking, so reading the folder afterwards is not faulted.
    platform::test_seam::setFaultFunction(nullptr);
    // Example: with failAt 3, a save making 5 calls was faulted; one making only 3 calls (0 to 2)
    // was not, so every step has been tried.
    const bool faulted = StepFault::calls > failAt;
    SCOPED_TRACE("failing step " + std::to_string(failAt) + " of " + std::to_string(StepFault::calls) + ": " +
                 (saved.written.ok ? "saved" : saved.written.error));
    // Even when a step failed, a save reported as done must have put all files in place.
    if (saved.written.ok) {
      std::map<std::string, std::string> after = before;
      // Both copies replaced by or added as the source bytes, and the list rewritten with names
      // relative to its folder.
      after["logo.bmp"] = WithBmpFolder::bitmap(16);
      after["pic.bmp"] = WithBmpFolder::bitmap(24);
      after["list.cbl"] = cblText({bitmapRecord("Logo", dir.lists() / "logo.bmp", "FROM"),
                                   bitmapRecord("Pic", dir.lists() / "pic.bmp", "RAM")},
                                  dir.lists());
      EXPECT_EQ(dir.beside(), after);
    } else {
      EXPECT_TRUE(faulted);
      EXPECT_EQ(dir.beside(), before);
    }
    if (testing::Test::HasFailure() || !faulted) break;
  }
}

// Text that is no list yields "<path>: not an image list". A missing file gives some error,
// whatever its wording.
TEST(CblFiles, load_errors_name_the_file) {
  BitmapFolder dir("cblfile");
  EXPECT_EQ(loadImageList(dir.text("x.cbl", "hello\r\n")).error,
            (dir.root() / "x.cbl").string() + ": not an image list");
  EXPECT_NE(loadImageList(dir.root() / "none.cbl").error, "");
}

// imgpath.tmp in the config folder holds the list's name on one CRLF line, then Y when "with BMP"
// is on. A missing file reads as no name and no check mark.
TEST(ImgPath, round_trip_and_missing_file) {
  fs::remove(platform::configDir() / "imgpath.tmp");
  EXPECT_EQ(readImgPath().fileName, "");
  EXPECT_FALSE(readImgPath().withBmp);
  // The comma in the name is kept. The name is a whole line and is not split.
  ASSERT_TRUE(writeImgPath({"/lists/a, b.cbl", true}).ok);
  const platform::FileRead raw = platform::readRegularFile(platform::configDir() / "imgpath.tmp", 1000);
  EXPECT_EQ(raw.bytes, "/lists/a, b.cbl\r\nY\r\n");
  EXPECT_EQ(readImgPath().fileName, "/lists/a, b.cbl");
  EXPECT_TRUE(readImgPath().withBmp);
  // Writing an empty name with the mark off must read back with the mark cleared.
  ASSERT_TRUE(writeImgPath({"", false}).ok);
  EXPECT_FALSE(readImgPath().withBmp);
}

}  // namespace
}  // namespace kelmore::imagetool
