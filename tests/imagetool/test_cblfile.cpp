// Image list files: the written layout, the round trip, malformed files, "with BMP" and imgpath.tmp.
// Layer: tests (plain C++, no Qt).
#include <gtest/gtest.h>

#include "../common/tempfolder.h"
#include "imagetool/cblfile.h"
#include "imagetool/imagefile.h"
#include "listfixture.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::imagetool {
namespace {

using testkit::BitmapFolder;
using testkit::record;
namespace fs = std::filesystem;

bool neverAsked(const fs::path& existing) {
  ADD_FAILURE() << "asked about " << existing;
  return false;
}

ImageRecord bitmapRecord(std::string label, const fs::path& path, std::string memory) {
  ImageRecord r = record(std::move(label), std::move(memory), 128, 64);
  r.imgPath = path.string();
  r.imgFileName = fileNamePart(r.imgPath);
  return r;
}

TEST(CblText, layout_with_relative_paths) {
  const fs::path folder = "/lists";
  ImageRecord logo = bitmapRecord("my logo", "/lists/pics/logo 1.bmp", "F 1");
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
  EXPECT_NE(cblText({bitmapRecord("up", "/other/u.bmp", "RAM")}, folder).find("File = ../other/u.bmp\r\n"),
            std::string::npos);
}

TEST(CblText, round_trip_keeps_every_field) {
  const fs::path folder = "/lists";
  ImageRecord logo = bitmapRecord("  padded label", "/lists/sub dir/a = b.bmp", "F any");
  logo.imgLabel = "label with = sign";
  const ImageRecord blank = record("Image0001", "VRAM", 240, 64, 2147483647);
  const CblRead read = readCblText(cblText({logo, blank}, folder), folder);
  ASSERT_TRUE(read.messages.empty()) << read.messages.front();
  ASSERT_EQ(read.records.size(), 2u);
  const ImageRecord& a = read.records[0];
  EXPECT_EQ(a.imgLabel, "label with = sign");
  EXPECT_EQ(a.imgPath, "/lists/sub dir/a = b.bmp");
  EXPECT_EQ(a.imgFileName, "a = b.bmp");
  EXPECT_EQ(a.imgX, 128);
  EXPECT_EQ(a.imgMemory, "F any");
  const ImageRecord& b = read.records[1];
  EXPECT_EQ(b.imgPath, "");
  EXPECT_EQ(b.imgAddress, 2147483647);
  EXPECT_EQ(b.imgMemory, "VRAM");
}

// A label reads back as it was saved, blanks at its ends too.
struct LabelCase {
  const char* name;
  const char* label;
};
const LabelCase kLabels[] = {
    {"blanks_at_both_ends", "  spaced  "}, {"only_blanks", "   "}, {"tab_at_the_end", "tab\t"},
    {"equals_signs", "= a = b ="},         {"empty", ""},
};

class CblLabel : public testing::TestWithParam<LabelCase> {};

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

INSTANTIATE_TEST_SUITE_P(labels, CblLabel, testing::ValuesIn(kLabels),
                         [](const auto& i) { return std::string(i.param.name); });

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
  EXPECT_EQ(read.records[0].imgPath, "/lists/pics/old/a.bmp");
  EXPECT_EQ(read.records[0].imgFileName, "a.bmp");
  EXPECT_EQ(read.records[0].imgX, 8);
  EXPECT_EQ(read.records[0].imgY, 16);
  EXPECT_EQ(read.records[0].imgMemory, "F 1-4");
  EXPECT_EQ(read.records[1].imgPath, "/abs/b.bmp");
  EXPECT_EQ(read.records[1].imgMemory, "RAM");
}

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
  const std::string text = std::string("*** image list ***\nNo = 1\n") + GetParam().record +
                           "No = 2\nlabel = good\nX = 8\nY = 8\nEOF\n";
  const CblRead read = readCblText(text, "/lists");
  EXPECT_EQ(read.messages,
            (std::vector<std::string>{GetParam().message, "Images from line 2 on are not loaded."}));
  EXPECT_TRUE(read.records.empty());
}

INSTANTIATE_TEST_SUITE_P(records, CblBad, testing::ValuesIn(kBad),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CblRead, stops_at_1000_images) {
  std::string text = "*** image list ***\r\n";
  for (int i = 1; i <= 1001; ++i)
    text += "No = " + std::to_string(i) + "\r\nlabel = L" + std::to_string(i) + "\r\n";
  const CblRead read = readCblText(text, "/");
  EXPECT_EQ(read.records.size(), 1000u);
  EXPECT_EQ(read.records.back().imgLabel, "L1000");
  EXPECT_EQ(read.messages, (std::vector<std::string>{"No more than 1000 images cannot be loaded."}));
}

TEST(CblRead, other_files_are_no_list) {
  EXPECT_FALSE(readCblText("*** PX display module Image file ***\r\n", "/").isList);
  EXPECT_FALSE(readCblText("", "/").isList);
  EXPECT_TRUE(readCblText("*** image list ***", "/").isList);
}

TEST(CblFiles, save_and_load_with_bmp_copies_beside_the_list) {
  BitmapFolder dir("cblfile");
  const std::string source = dir.bmp("src/logo.bmp", 16, 8);
  const fs::path list = dir.root() / "lists" / "my list.cbl";
  fs::create_directories(list.parent_path());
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
  BitmapFolder dir("cblfile");
  const std::string one = dir.bmp("a/logo.bmp", 16, 8);
  const std::string two = dir.bmp("b/logo.bmp", 8, 8);
  const fs::path list = dir.root() / "list.cbl";
  const platform::WriteResult saved =
      saveImageList({bitmapRecord("A", one, "FROM"), bitmapRecord("B", two, "FROM")}, list, true, neverAsked)
          .written;
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "logo.bmp: two bitmaps of this name cannot be copied beside the list");
  EXPECT_FALSE(fs::exists(list));
  EXPECT_FALSE(fs::exists(dir.root() / "logo.bmp"));
}

// What stands beside the list under a bitmap's name when "with BMP" copies it there.
enum class Standing { Nothing, SameBytes, OtherBitmap, TheBitmapItself };
struct CopyCase {
  const char* name;
  Standing standing;
  bool answer;       // to the question, if one comes
  bool asked;        // a question named the file beside the list
  bool replaced;     // that file now holds the bitmap's bytes
  const char* file;  // the list's File line
};
const CopyCase kCopies[] = {
    {"nothing_there", Standing::Nothing, false, false, true, "logo.bmp"},
    {"the_same_bytes", Standing::SameBytes, false, false, true, "logo.bmp"},
    {"the_bitmap_itself", Standing::TheBitmapItself, false, false, true, "logo.bmp"},
    {"another_bitmap_replaced_on_yes", Standing::OtherBitmap, true, true, true, "logo.bmp"},
    {"another_bitmap_kept_on_no", Standing::OtherBitmap, false, true, false, "../src/logo.bmp"},
};

class CopyBeside : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyBeside, replaces_another_file_only_when_the_user_agrees) {
  const CopyCase& c = GetParam();
  BitmapFolder dir("cblcopy");
  const fs::path beside = dir.root() / "lists" / "logo.bmp";
  fs::create_directories(beside.parent_path());
  std::string source = dir.bmp("src/logo.bmp", 16, 8);
  if (c.standing == Standing::SameBytes) dir.bmp("lists/logo.bmp", 16, 8);
  if (c.standing == Standing::OtherBitmap) dir.bmp("lists/logo.bmp", 8, 8);
  if (c.standing == Standing::TheBitmapItself) source = dir.bmp("lists/logo.bmp", 16, 8);
  const std::string bitmap = platform::readRegularFile(source, 1 << 16).bytes;
  const std::string other = platform::readRegularFile(beside, 1 << 16).bytes;

  std::vector<fs::path> asked;
  const CblSave saved = saveImageList({bitmapRecord("Logo", source, "FROM")},
                                      dir.root() / "lists" / "new.cbl", true, [&](const fs::path& existing) {
                                        asked.push_back(existing);
                                        return c.answer;
                                      });
  ASSERT_TRUE(saved.written.ok) << saved.written.error;
  EXPECT_EQ(asked, c.asked ? std::vector<fs::path>{beside} : std::vector<fs::path>{});
  EXPECT_EQ(platform::readRegularFile(beside, 1 << 16).bytes, c.replaced ? bitmap : other);
  EXPECT_EQ(saved.notCopied, c.replaced ? std::vector<fs::path>{} : std::vector<fs::path>{source});
  const std::string list = platform::readRegularFile(dir.root() / "lists" / "new.cbl", 1 << 16).bytes;
  EXPECT_NE(list.find(std::string("File = ") + c.file + "\r\n"), std::string::npos) << list;
}

INSTANTIATE_TEST_SUITE_P(with_bmp, CopyBeside, testing::ValuesIn(kCopies),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CblFiles, load_errors_name_the_file) {
  BitmapFolder dir("cblfile");
  EXPECT_EQ(loadImageList(dir.text("x.cbl", "hello\r\n")).error,
            (dir.root() / "x.cbl").string() + ": not an image list");
  EXPECT_NE(loadImageList(dir.root() / "none.cbl").error, "");
}

TEST(ImgPath, round_trip_and_missing_file) {
  fs::remove(platform::configDir() / "imgpath.tmp");
  EXPECT_EQ(readImgPath().fileName, "");
  EXPECT_FALSE(readImgPath().withBmp);
  ASSERT_TRUE(writeImgPath({"/lists/a, b.cbl", true}).ok);
  const platform::FileRead raw = platform::readRegularFile(platform::configDir() / "imgpath.tmp", 1000);
  EXPECT_EQ(raw.bytes, "/lists/a, b.cbl\r\nY\r\n");
  EXPECT_EQ(readImgPath().fileName, "/lists/a, b.cbl");
  EXPECT_TRUE(readImgPath().withBmp);
  ASSERT_TRUE(writeImgPath({"", false}).ok);
  EXPECT_FALSE(readImgPath().withBmp);
}

}  // namespace
}  // namespace kelmore::imagetool
