// PX5000 on the scripted port: every command's bytes and overflow cases, kept values, the open/close
// rules of the link operations, model detection and the reply-reading commands.
// Layer: tests (plain C++).
#include <gtest/gtest.h>

#include <functional>

#include "rig.h"

namespace kelmore::link {
namespace {

using testkit::bytesOf;
using testkit::DeviceCall;
using testkit::Rig;
using Kind = DeviceCall::Kind;

// Byte i is i*3+1 mod 256, so neighbours differ and a shifted, cut or repeated payload shows up in
// a comparison; counting(4) is 1, 4, 7, 10, and i = 85 wraps to 0.
std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  return bytes;
}

// `head` is taken by value, so the caller's vector is left as it was and the joined copy is
// returned.
std::vector<std::uint8_t> join(std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One command run on the PX5000, and the exact bytes the module must receive for it, header and
// payload together.
struct BytesCase {
  const char* name;
  std::function<void(PX5000&)> command;
  std::vector<std::uint8_t> bytes;
};

// The table is a function-local static so it is built once, on first use by
// INSTANTIATE_TEST_SUITE_P, and can hold std::function values. Multi-byte fields go low byte
// first: cursorSet(300, 2) sends 300 = 0x012C as 0x2C 0x01, then 2 as 0x02 0x00. fromMacroDefine
// sends its 5000-byte length as 0x88 0x13. random(5, 513) sends 513 = 0x0201 as 0x01 0x02.
// Payloads are cut to the command's size: downloadDefine1 of width 6 sends 6 of the 10 given
// bytes, and downloadDefine2 sends 32 of 40.
const std::vector<BytesCase>& bytesCases() {
  static const std::vector<BytesCase> cases = {
      {"printText_ascii", [](PX5000& p) { p.printText("ABC"); }, bytesOf({0x41, 0x42, 0x43})},
      {"printText_code_page", [](PX5000& p) { p.printText("あい"); }, bytesOf({0x82, 0xA0, 0x82, 0xA2})},
      {"printCode", [](PX5000& p) { p.printCode(0x41); }, bytesOf({0x41})},
      {"bs", [](PX5000& p) { p.bs(); }, bytesOf({0x08})},
      {"ht", [](PX5000& p) { p.ht(); }, bytesOf({0x09})},
      {"lf", [](PX5000& p) { p.lf(); }, bytesOf({0x0A})},
      {"hom", [](PX5000& p) { p.hom(); }, bytesOf({0x0B})},
      {"cr", [](PX5000& p) { p.cr(); }, bytesOf({0x0D})},
      {"clear", [](PX5000& p) { p.clear(); }, bytesOf({0x0C})},
      {"bright", [](PX5000& p) { p.bright(5); }, bytesOf({0x1F, 0x58, 0x05})},
      {"Initialize", [](PX5000& p) { p.Initialize(); }, bytesOf({0x1B, 0x40})},
      {"cursorSet_origin", [](PX5000& p) { p.cursorSet(0, 0); }, bytesOf({0x1F, 0x24, 0, 0, 0, 0})},
      {"cursorSet_low_byte_first", [](PX5000& p) { p.cursorSet(300, 2); },
       bytesOf({0x1F, 0x24, 0x2C, 0x01, 0x02, 0x00})},
      {"cursorSet_minus_one", [](PX5000& p) { p.cursorSet(-1, 0); }, bytesOf({0x1F, 0x24, 0xFF, 0, 0, 0})},
      {"cursorSet_minus_255", [](PX5000& p) { p.cursorSet(-255, 32767); },
       bytesOf({0x1F, 0x24, 0x01, 0x00, 0xFF, 0x7F})},
      {"cursorSelect", [](PX5000& p) { p.cursorSelect(1); }, bytesOf({0x1F, 0x43, 0x01})},
      {"screenMode", [](PX5000& p) { p.screenMode(2); }, bytesOf({0x1F, 0x28, 0x77, 0x10, 0x02})},
      {"internatinal", [](PX5000& p) { p.internatinal(3); }, bytesOf({0x1B, 0x52, 0x03})},
      {"characterCode_5", [](PX5000& p) { p.characterCode(5); }, bytesOf({0x1B, 0x74, 0x05})},
      {"characterCode_6", [](PX5000& p) { p.characterCode(6); }, bytesOf({0x1B, 0x74, 0x10})},
      {"characterCode_245", [](PX5000& p) { p.characterCode(245); }, bytesOf({0x1B, 0x74, 0xFF})},
      {"characterCode_255", [](PX5000& p) { p.characterCode(255); }, bytesOf({0x1B, 0x74, 0xFF})},
      {"displayMode", [](PX5000& p) { p.displayMode(3); }, bytesOf({0x1F, 0x03})},
      {"scrollVelocity", [](PX5000& p) { p.scrollVelocity(4); }, bytesOf({0x1F, 0x73, 0x04})},
      {"fontsize", [](PX5000& p) { p.fontsize(1); }, bytesOf({0x1F, 0x28, 0x67, 0x01, 0x01})},
      {"kanjiMode", [](PX5000& p) { p.kanjiMode(1); }, bytesOf({0x1F, 0x28, 0x67, 0x02, 0x01})},
      {"characterType", [](PX5000& p) { p.characterType(2); }, bytesOf({0x1F, 0x28, 0x67, 0x03, 0x02})},
      {"fontScale", [](PX5000& p) { p.fontScale(2, 3); }, bytesOf({0x1F, 0x28, 0x67, 0x40, 0x02, 0x03})},
      {"fontBold", [](PX5000& p) { p.fontBold(1); }, bytesOf({0x1F, 0x28, 0x67, 0x41, 0x01})},
      {"wait", [](PX5000& p) { p.wait(10); }, bytesOf({0x1F, 0x28, 0x61, 0x01, 0x0A})},
      {"shortwait", [](PX5000& p) { p.shortwait(3); }, bytesOf({0x1F, 0x28, 0x61, 0x02, 0x03})},
      {"scroll", [](PX5000& p) { p.scroll(256, 2, 1); },
       bytesOf({0x1F, 0x28, 0x61, 0x10, 0x00, 0x01, 0x02, 0x00, 0x01})},
      {"blink", [](PX5000& p) { p.blink(1, 2, 3, 4); }, bytesOf({0x1F, 0x28, 0x61, 0x11, 1, 2, 3, 4})},
      {"curtain", [](PX5000& p) { p.curtain(1, 2, 3); }, bytesOf({0x1F, 0x28, 0x61, 0x12, 1, 2, 3})},
      {"spring", [](PX5000& p) { p.spring(1, 2, 0x1234); },
       bytesOf({0x1F, 0x28, 0x61, 0x13, 1, 2, 0x34, 0x12})},
      {"random", [](PX5000& p) { p.random(5, 513); }, bytesOf({0x1F, 0x28, 0x61, 0x14, 5, 0x01, 0x02})},
      {"power", [](PX5000& p) { p.power(1); }, bytesOf({0x1F, 0x28, 0x61, 0x40, 0x01})},
      {"dotDraw", [](PX5000& p) { p.dotDraw(1, 300, 20); },
       bytesOf({0x1F, 0x28, 0x64, 0x10, 0x01, 0x2C, 0x01, 0x14, 0x00})},
      {"lineDraw", [](PX5000& p) { p.lineDraw(0, 1, 0, 0, 255, 63); },
       bytesOf({0x1F, 0x28, 0x64, 0x11, 0, 1, 0, 0, 0, 0, 0xFF, 0, 0x3F, 0})},
      {"scrollQuality", [](PX5000& p) { p.scrollQuality(3); }, bytesOf({0x1F, 0x6D, 0x03})},
      {"reverseMode", [](PX5000& p) { p.reverseMode(1); }, bytesOf({0x1F, 0x72, 0x01})},
      {"drawMode", [](PX5000& p) { p.drawMode(2); }, bytesOf({0x1F, 0x77, 0x02})},
      {"windowSelect", [](PX5000& p) { p.windowSelect(1); }, bytesOf({0x1F, 0x28, 0x77, 0x01, 0x01})},
      {"windowDefine", [](PX5000& p) { p.windowDefine(1, 256, 0, 140, 32); },
       bytesOf({0x1F, 0x28, 0x77, 0x02, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x8C, 0x00, 0x20, 0x00})},
      {"windowCancel", [](PX5000& p) { p.windowCancel(1); }, bytesOf({0x1F, 0x28, 0x77, 0x02, 0x01, 0x00})},
      {"downloadEnable", [](PX5000& p) { p.downloadEnable(1); }, bytesOf({0x1B, 0x25, 0x01})},
      {"downloadDefine1", [](PX5000& p) { p.downloadDefine1(1, 0x41, 6, 8, counting(10)); },
       join(bytesOf({0x1B, 0x26, 0x01, 0x41, 0x41, 0x00}), counting(6))},
      {"downloadDefine1_height_12_is_one_byte_a_column",
       [](PX5000& p) { p.downloadDefine1(1, 0x41, 6, 12, counting(6)); },
       join(bytesOf({0x1B, 0x26, 0x01, 0x41, 0x41, 0x00}), counting(6))},
      {"downloadCancel1", [](PX5000& p) { p.downloadCancel1(1, 0x41); }, bytesOf({0x1B, 0x3F, 0x01, 0x41})},
      {"downloadDefine2", [](PX5000& p) { p.downloadDefine2(0x88, 0x9F, counting(40)); },
       join(bytesOf({0x1F, 0x28, 0x67, 0x10, 0x88, 0x9F}), counting(32))},
      {"downloadCancel2", [](PX5000& p) { p.downloadCancel2(0x88, 0x9F); },
       bytesOf({0x1F, 0x28, 0x67, 0x11, 0x88, 0x9F})},
      {"downloadSave", [](PX5000& p) { p.downloadSave(1); }, bytesOf({0x1F, 0x28, 0x65, 0x11, 0x01})},
      {"downloadTransfer", [](PX5000& p) { p.downloadTransfer(1); }, bytesOf({0x1F, 0x28, 0x65, 0x21, 0x01})},
      {"userModeIn", [](PX5000& p) { p.userModeIn(); }, bytesOf({0x1F, 0x28, 0x65, 0x01, 0x49, 0x4E})},
      {"userModeOut", [](PX5000& p) { p.userModeOut(); },
       bytesOf({0x1F, 0x28, 0x65, 0x02, 0x4F, 0x55, 0x54})},
      {"portSetting", [](PX5000& p) { p.portSetting(1, 0xFF); },
       bytesOf({0x1F, 0x28, 0x70, 0x01, 0x01, 0xFF})},
      {"portOutput", [](PX5000& p) { p.portOutput(1, 0x55); }, bytesOf({0x1F, 0x28, 0x70, 0x10, 0x01, 0x55})},
      {"portInput", [](PX5000& p) { p.portInput(2); }, bytesOf({0x1F, 0x28, 0x70, 0x20, 0x02})},
      {"MacroGo", [](PX5000& p) { p.MacroGo(130, 0, 0); }, bytesOf({0x1F, 0x5E, 0x82, 0x00, 0x00})},
      {"writeMemorySw", [](PX5000& p) { p.writeMemorySw(19, 0); },
       bytesOf({0x1F, 0x28, 0x65, 0x03, 0x13, 0x00})},
      {"readMemorySw", [](PX5000& p) { p.readMemorySw(19); }, bytesOf({0x1F, 0x28, 0x65, 0x04, 0x13})},
      {"readXDot", [](PX5000& p) { p.readXDot(); }, bytesOf({0x1F, 0x28, 0x65, 0x40, 0x40})},
      {"readYDot", [](PX5000& p) { p.readYDot(); }, bytesOf({0x1F, 0x28, 0x65, 0x40, 0x41})},
      {"dummyRead", [](PX5000& p) { p.dummyRead(); }, bytesOf({0x1F, 0x28, 0x65, 0x40, 0x40})},
      {"dummyWrite", [](PX5000& p) { p.dummyWrite(3); }, bytesOf({0, 0, 0})},
      {"dummyWrite_none", [](PX5000& p) { p.dummyWrite(0); }, {}},
      {"fromRamMacroDefine_five_zeros_after", [](PX5000& p) { p.fromRamMacroDefine(counting(300), 300); },
       join(join(bytesOf({0x1F, 0x3A, 0x2C, 0x01}), counting(300)), bytesOf({0, 0, 0, 0, 0}))},
      {"fromRamMacroDefine_takes_n_bytes", [](PX5000& p) { p.fromRamMacroDefine(counting(10), 4); },
       join(join(bytesOf({0x1F, 0x3A, 0x04, 0x00}), counting(4)), bytesOf({0, 0, 0, 0, 0}))},
      {"fromRamMacroDefine_empty", [](PX5000& p) { p.fromRamMacroDefine({}, 0); },
       bytesOf({0x1F, 0x3A, 0, 0, 0, 0, 0, 0, 0})},
      {"fromMacroDefine", [](PX5000& p) { p.fromMacroDefine(2, 0, 0, counting(5000), 5000); },
       join(bytesOf({0x1F, 0x28, 0x65, 0x12, 0x02, 0x88, 0x13, 0x00, 0x00}), counting(5000))},
      {"fromMacroDefine_timers", [](PX5000& p) { p.fromMacroDefine(4, 7, 9, counting(2), 2); },
       join(bytesOf({0x1F, 0x28, 0x65, 0x12, 0x04, 0x02, 0x00, 0x07, 0x09}), counting(2))},
  };
  return cases;
}

class Bytes : public ::testing::TestWithParam<BytesCase> {};

// The link is opened before the command, so the write count taken next covers only the command's
// own writes and no open-time traffic.
TEST_P(Bytes, one_command_one_send) {
  Rig rig;
  // ifOpen reports success as 0; a failed open returns 1 (see the link tests below).
  ASSERT_EQ(rig.px->ifOpen(), 0);
  const auto writesBefore = rig.device->count(Kind::Write);
  GetParam().command(*rig.px);
  EXPECT_EQ(rig.sent(), GetParam().bytes);
  // Up to 64 bytes go out in one write: one command never straddles two sends.
  if (!GetParam().bytes.empty() && GetParam().bytes.size() <= 64) {
    EXPECT_EQ(rig.device->count(Kind::Write) - writesBefore, 1);
  }
  // A command that went out whole leaves no link error behind.
  EXPECT_EQ(rig.px->linkError(), LinkError::None);
}

INSTANTIATE_TEST_SUITE_P(px5000, Bytes, ::testing::ValuesIn(bytesCases()),
                         [](const auto& i) { return i.param.name; });

// A command that must throw DeviceError of `kind` with the message `text`, before it sends
// anything.
struct ErrorCase {
  const char* name;
  std::function<void(PX5000&)> command;
  DeviceError::Kind kind;
  const char* text;
};

// The limits sit next to the accepted values in the byte table: bright takes 5 but not 256 or -1;
// cursorSet takes -255 and 32767 but not -256 or 32768; characterCode takes 245 and 255 but not
// 246 or 250; MacroGo takes 130 but not 300. Short payloads fail with Index: downloadDefine2 needs
// 32 pattern bytes, so 31 fails, and downloadDefine1 of width 6 needs 6, so 5 fails.
const std::vector<ErrorCase>& errorCases() {
  static const std::vector<ErrorCase> cases = {
      {"bright_256", [](PX5000& p) { p.bright(256); }, DeviceError::Kind::Overflow, "Overflow"},
      {"bright_negative", [](PX5000& p) { p.bright(-1); }, DeviceError::Kind::Overflow, "Overflow"},
      {"cursorSet_minus_256", [](PX5000& p) { p.cursorSet(-256, 0); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"cursorSet_beyond_16_bits", [](PX5000& p) { p.cursorSet(0, 32768); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"characterCode_250", [](PX5000& p) { p.characterCode(250); }, DeviceError::Kind::Overflow, "Overflow"},
      {"characterCode_246", [](PX5000& p) { p.characterCode(246); }, DeviceError::Kind::Overflow, "Overflow"},
      {"characterCode_negative", [](PX5000& p) { p.characterCode(-1); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"fontScale_second", [](PX5000& p) { p.fontScale(1, 256); }, DeviceError::Kind::Overflow, "Overflow"},
      {"lineDraw_last_field", [](PX5000& p) { p.lineDraw(0, 1, 0, 0, 0, -300); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"windowDefine_negative", [](PX5000& p) { p.windowDefine(1, -1, 0, 1, 1); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"windowDefine_beyond_16_bits", [](PX5000& p) { p.windowDefine(1, 0, 0, 32768, 1); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"printText_empty", [](PX5000& p) { p.printText(""); }, DeviceError::Kind::Argument,
       "Invalid procedure call or argument"},
      {"ram_code_shorter_than_n", [](PX5000& p) { p.fromRamMacroDefine(counting(10), 11); },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"ram_length_beyond_the_field", [](PX5000& p) { p.fromRamMacroDefine(counting(65536), 65536); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"ram_length_negative", [](PX5000& p) { p.fromRamMacroDefine(counting(1), -1); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"flash_area_beyond_a_byte", [](PX5000& p) { p.fromMacroDefine(256, 0, 0, counting(1), 1); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"flash_code_short", [](PX5000& p) { p.fromMacroDefine(1, 0, 0, counting(1), 2); },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"wmr_code_short_sends_no_header", [](PX5000& p) { p.fromMacroDefineWmr(0, 0, counting(1), 2); },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"macroStart_auto_start_beyond_a_byte", [](PX5000& p) { p.fromMacroStart(128, 0, 0, counting(1), 1); },
       DeviceError::Kind::Overflow, "Overflow"},
      {"downloadDefine2_short_pattern", [](PX5000& p) { p.downloadDefine2(1, 1, counting(31)); },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"downloadDefine1_short_pattern", [](PX5000& p) { p.downloadDefine1(1, 1, 6, 8, counting(5)); },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"userFontDefine_short_pattern",
       [](PX5000& p) {
         // userFontDefine writes a row count back into its second argument (see the Kept test), so
         // it needs a named int, not a literal.
         int s = 0;
         // Table 2 takes 16 rows of 128 bytes, 2048 in all, so 2047 bytes are one short and raise
         // Index.
         p.userFontDefine(2, s, counting(2047));
       },
       DeviceError::Kind::Index, "Subscript out of range"},
      {"MacroGo_300", [](PX5000& p) { p.MacroGo(300, 0, 0); }, DeviceError::Kind::Overflow, "Overflow"},
      {"writeMemorySw_value", [](PX5000& p) { p.writeMemorySw(19, 256); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"dummyWrite_beyond_16_bits", [](PX5000& p) { p.dummyWrite(40000); }, DeviceError::Kind::Overflow,
       "Overflow"},
      {"module_address_300",
       [](PX5000& p) {
         // Setting the address does not throw by itself; the overflow shows on the next command,
         // bs(), when the address 300 cannot fit the frame.
         p.moduleAdd("300");
         p.bs();
       },
       DeviceError::Kind::Overflow, "Overflow"},
  };
  return cases;
}

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// FAIL() returns from the test at once, so a command that does not throw skips the byte check
// below; a command that throws must have left the wire empty.
TEST_P(Errors, thrown_before_any_byte) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  try {
    GetParam().command(*rig.px);
    FAIL() << "no error";
  } catch (const DeviceError& e) {
    EXPECT_EQ(e.kind(), GetParam().kind);
    EXPECT_STREQ(e.what(), GetParam().text);
  }
  EXPECT_TRUE(rig.sent().empty());
}

INSTANTIATE_TEST_SUITE_P(px5000, Errors, ::testing::ValuesIn(errorCases()),
                         [](const auto& i) { return i.param.name; });

// Each setter keeps the value it sent, and a getter reads that value back. A setter that throws
// keeps the old value: fontsize(300) leaves 1. The test expects screenMode() to read 0 even after
// screenMode(2) was sent.
TEST(Kept, setters_keep_what_they_sent_and_nothing_on_overflow) {
  Rig rig;
  PX5000& px = *rig.px;
  EXPECT_EQ(px.fontScaleX(), 0);
  px.fontScale(2, 3);
  EXPECT_EQ(px.fontScaleX(), 2);
  EXPECT_EQ(px.fontScaleY(), 3);
  px.displayMode(3);
  px.scrollVelocity(4);
  px.fontsize(1);
  px.kanjiMode(1);
  px.characterType(2);
  px.fontBold(1);
  px.scrollQuality(3);
  EXPECT_EQ(px.displayMode(), 3);
  EXPECT_EQ(px.scrollVelocity(), 4);
  EXPECT_EQ(px.fontsize(), 1);
  EXPECT_EQ(px.kanjiMode(), 1);
  EXPECT_EQ(px.characterType(), 2);
  EXPECT_EQ(px.fontBold(), 1);
  EXPECT_EQ(px.scrollQuality(), 3);
  EXPECT_THROW(px.fontsize(300), DeviceError);
  EXPECT_EQ(px.fontsize(), 1);
  px.screenMode(2);
  EXPECT_EQ(px.screenMode(), 0);
}

// The count is in code-page bytes, not characters: the two characters of the code-page case are 4
// bytes, as their 0x82 0xA0 0x82 0xA2 image in the byte table shows. An empty string throws, and
// counting sends nothing.
TEST(Kept, printTextNum_counts_code_page_bytes) {
  Rig rig;
  EXPECT_EQ(rig.px->printTextNum("abc"), 3);
  EXPECT_EQ(rig.px->printTextNum("あい"), 4);
  EXPECT_THROW(rig.px->printTextNum(""), DeviceError);
  EXPECT_TRUE(rig.sent().empty());
}

// The table number sets the rows written back into `s`: 1 gives 6, 2 gives 16, 4 gives 64, and
// table 3 keeps the 1 it was given. The send is a 5-byte header plus 128 bytes per row, so table 2
// sends 5 + 128*16 = 2053 bytes. The 128*64-byte pattern is enough for the largest table.
TEST(Kept, userFontDefine_writes_the_row_count_back) {
  struct Case {
    int table;
    int sIn;
    int sOut;
  };
  // Each case gets a fresh rig, so the sizes checked below hold for that one call only.
  for (const Case c : {Case{1, 0, 6}, Case{2, 0, 16}, Case{4, 0, 64}, Case{3, 1, 1}}) {
    Rig rig;
    int s = c.sIn;
    rig.px->userFontDefine(c.table, s, counting(128 * 64));
    EXPECT_EQ(s, c.sOut) << c.table;
    const auto sent = rig.sent();
    // The bytes after the header are checked only by their count, 128 per row written back.
    ASSERT_EQ(sent.size(), 5u + 128u * static_cast<std::size_t>(c.sOut)) << c.table;
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 5),
              bytesOf({0x1F, 0x28, 0x65, 0x13, c.table}));
  }
}

// --- link operations ---

TEST(Link, a_send_while_closed_opens_and_closes_around_itself) {
  // A send on a closed link opens the port for itself, then closes it, and leaves ifOpenf at 0.
  // After ifOpen, ifOpenf is -1 and later sends reuse that port, so the open count goes only from
  // 1 to 2 over three sends.
  Rig rig;
  EXPECT_TRUE(rig.px->ifOut(bytesOf({0x0C})));
  EXPECT_EQ(rig.device->opens, 1);
  EXPECT_FALSE(rig.device->isOpen());
  EXPECT_EQ(rig.px->ifOpenf, 0);

  ASSERT_EQ(rig.px->ifOpen(), 0);
  EXPECT_EQ(rig.px->ifOpenf, -1);
  EXPECT_TRUE(rig.px->ifOut(bytesOf({0x0C})));
  EXPECT_TRUE(rig.px->ifOut(bytesOf({0x0C})));
  EXPECT_EQ(rig.device->opens, 2);
  EXPECT_TRUE(rig.device->isOpen());
  rig.px->ifClose();
  EXPECT_EQ(rig.px->ifOpenf, 0);
  EXPECT_FALSE(rig.device->isOpen());
}

// A failed ifOpen still sets ifOpenf to -1 and isOpen(). Every later call in the operation returns
// without touching the device, and linkError reads OpenFailed until ifClose. One message box is
// shown for the whole operation, not one per call.
TEST(Link, a_failed_open_still_marks_the_link_open_until_ifClose) {
  Rig rig;
  rig.px->commPort(5);
  EXPECT_EQ(rig.px->ifOpen(), 1);
  EXPECT_EQ(rig.px->ifOpenf, -1);
  EXPECT_TRUE(rig.px->isOpen());
  // The rest of the operation goes nowhere, at once, and says so.
  const auto calls = rig.device->calls.size();
  EXPECT_FALSE(rig.px->ifOut(bytesOf({0x0C})));
  rig.px->userModeIn();
  EXPECT_EQ(rig.device->calls.size(), calls);
  EXPECT_EQ(rig.px->linkError(), LinkError::OpenFailed);
  rig.px->ifClose();
  EXPECT_EQ(rig.px->ifOpenf, 0);
  EXPECT_EQ(rig.env.boxes.size(), 1u);
}

// `injected = false` makes the fake report CTS low, and the reads below must not reach the device.
// IfInStr still empties the string it was given, and the self-opened link is closed again (ifOpenf
// 0).
TEST(Link, a_read_with_a_failing_open_reads_nothing) {
  Rig rig;
  rig.device->injected = false;
  std::string s = "      ";
  EXPECT_FALSE(rig.px->IfInStr(s, 2));
  EXPECT_EQ(s, "");
  EXPECT_EQ(rig.px->ifOpenf, 0);
  EXPECT_EQ(rig.device->count(Kind::Read), 0);
  // The byte-array read fails the same way and makes no Read call either.
  std::array<std::uint8_t, 4> data{};
  EXPECT_FALSE(rig.px->IfIn(data, 2));
  EXPECT_EQ(rig.device->count(Kind::Read), 0);
}

// With an empty string the read gets no count and waits out the whole 2 seconds, exactly 2000
// virtual ms, although a byte had arrived; it reports failure with the string still empty.
TEST(Link, an_empty_text_read_polls_until_the_time_out) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.device->queueReply(bytesOf({0x41}));
  std::string s;
  const auto start = rig.env.elapsed();
  EXPECT_FALSE(rig.px->IfInStr(s, 2));
  EXPECT_EQ(s, "");
  EXPECT_EQ((rig.env.elapsed() - start).count(), 2000);
}

// At 100 ms a poll, as the 20 polls of a 2-second wait elsewhere show, 3277 s is 32770 polls, past
// 32767. It throws before any port is opened.
TEST(Link, a_read_time_out_too_large_for_the_count_throws_before_opening) {
  Rig rig;
  std::string s = "  ";
  EXPECT_THROW(rig.px->IfInStr(s, 3277), DeviceError);
  EXPECT_EQ(rig.device->opens, 0);
}

// The match is exact: lower-case "com", an empty mode and "LAN" all give 1 from the check and the
// open, open no port, and show no message box.
TEST(Link, only_exactly_COM_selects_the_serial_link) {
  for (const char* mode : {"com", "", "LAN"}) {
    Rig rig;
    rig.px->ifMode(mode);
    EXPECT_EQ(rig.px->ifCheck_silent(), 1) << mode;
    EXPECT_EQ(rig.px->ifCheck(), 1) << mode;
    EXPECT_EQ(rig.px->ifOpen(), 1) << mode;
    EXPECT_FALSE(rig.px->ifOut(bytesOf({0x0C}))) << mode;
    rig.px->ifClose();
    EXPECT_EQ(rig.device->opens, 0) << mode;
    EXPECT_TRUE(rig.env.boxes.empty());
  }
}

// ifClose closes the serial port that ifOpen opened, even though the mode now names another link.
TEST(Link, ifClose_closes_the_serial_port_even_after_the_kind_changed) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.px->ifMode("LAN");
  rig.px->ifClose();
  EXPECT_FALSE(rig.device->isOpen());
}

// The fake takes 10 wire bytes of the 100 and then stops moving. The failure ends the operation:
// later commands make no device call until ifClose. The error is still readable after the close,
// and only the next ifOpen clears it.
TEST(Link, a_send_that_stalls_reports_failure_and_ends_the_operation) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.device->stallAfter = 10;
  EXPECT_FALSE(rig.px->ifOut(counting(100)));
  EXPECT_EQ(rig.px->linkError(), LinkError::Stalled);
  const auto calls = rig.device->calls.size();
  rig.px->printText("Completed.");
  EXPECT_FALSE(rig.px->ifOut(bytesOf({0x0C})));
  EXPECT_EQ(rig.device->calls.size(), calls);
  rig.px->ifClose();
  // The error stays readable after the operation; the next open clears it.
  EXPECT_EQ(rig.px->linkError(), LinkError::Stalled);
  rig.device->stallAfter.reset();
  ASSERT_EQ(rig.px->ifOpen(), 0);
  EXPECT_EQ(rig.px->linkError(), LinkError::None);
}

// A self-opened send drains before it closes, and a drain that stalls turns the send into a
// failure with linkError Stalled.
TEST(Link, a_self_opened_send_that_cannot_drain_is_no_success) {
  Rig rig;
  rig.device->drainResult = platform::PortError::Stalled;
  EXPECT_FALSE(rig.px->ifOut(bytesOf({0x0C})));
  EXPECT_EQ(rig.px->linkError(), LinkError::Stalled);
}

// Properties take text or numbers and convert them: " 2.5 " becomes 2. Text that is no number
// throws "Type mismatch". 3000000000 and a COM number of 40000 throw, and a throw keeps the
// previous value, which is 1 for commPort.
TEST(Link, properties_convert_what_they_are_given) {
  Rig rig;
  rig.px->tcpPort("10000");
  EXPECT_EQ(rig.px->tcpPort(), 10000);
  rig.px->tcpPort(" 2.5 ");
  EXPECT_EQ(rig.px->tcpPort(), 2);
  rig.px->tcpPort(std::int64_t{65535});
  EXPECT_EQ(rig.px->tcpPort(), 65535);
  try {
    rig.px->tcpPort("abc");
    FAIL();
  } catch (const DeviceError& e) {
    EXPECT_STREQ(e.what(), "Type mismatch");
  }
  EXPECT_THROW(rig.px->tcpPort("3000000000"), DeviceError);
  EXPECT_THROW(rig.px->commPort(40000), DeviceError);
  EXPECT_EQ(rig.px->commPort(), 1);
  rig.px->moduleAdd("01");
  EXPECT_EQ(rig.px->moduleAdd(), "01");
}

// --- model name ---

struct NameCase {
  // A model name to parse, the sizes expected after it, and the error kind it must raise, if any.
  const char* name;
  const char* model;
  int dotX;
  int dotY;
  // When set, the name is still stored and the sizes are whatever parsing reached before it threw.
  std::optional<DeviceError::Kind> error;
};

// The name is split at each X after "PX": extra pieces are ignored. "PX100" keeps width 100 and
// throws Index for the missing height. A width of 40000 overflows and leaves both sizes 0.
const NameCase kNames[] = {
    {"plain", "PX256X64", 256, 64, std::nullopt},
    {"none", "PX0X0", 0, 0, std::nullopt},
    {"further_pieces_ignored", "PX128X32X9", 128, 32, std::nullopt},
    {"no_cross_keeps_the_width", "PX100", 100, 0, DeviceError::Kind::Index},
    {"not_a_number", "PXabcX5", 0, 0, DeviceError::Kind::Conversion},
    {"beyond_16_bits", "PX40000X1", 0, 0, DeviceError::Kind::Overflow},
};

class Name : public ::testing::TestWithParam<NameCase> {};

// Setting a non-empty name only parses it: the name is stored even when parsing throws, and no
// port is opened.
TEST_P(Name, is_stored_and_parsed) {
  Rig rig;
  const NameCase& c = GetParam();
  if (c.error) {
    try {
      rig.px->moduleName(c.model);
      FAIL();
    } catch (const DeviceError& e) {
      EXPECT_EQ(e.kind(), *c.error);
    }
  } else {
    rig.px->moduleName(c.model);
  }
  EXPECT_EQ(rig.px->moduleName(), c.model);
  EXPECT_EQ(rig.px->moduleDotX(), c.dotX);
  EXPECT_EQ(rig.px->moduleDotY(), c.dotY);
  EXPECT_EQ(rig.device->opens, 0);
}

INSTANTIATE_TEST_SUITE_P(px5000, Name, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return i.param.name; });

// An empty name makes the PX5000 ask the module for its size. The link it opened for that is
// closed again, so one open leaves the port closed and ifOpenf at 0.
TEST(Detect, asks_the_module_for_its_size) {
  // The simulated module is 128 by 32, so the name is built from its answers and not from the
  // PX256X64 of the default module.
  Rig rig(sim::ModuleConfig{128, 32, std::nullopt, false});
  rig.px->moduleName("");
  EXPECT_EQ(rig.px->moduleName(), "PX128X32");
  EXPECT_EQ(rig.px->moduleDotX(), 128);
  EXPECT_EQ(rig.px->moduleDotY(), 32);
  EXPECT_EQ(rig.device->opens, 1);
  EXPECT_FALSE(rig.device->isOpen());
  EXPECT_EQ(rig.px->ifOpenf, 0);
}

// Each query waits its 50 ms pause and then 20 empty polls of 100 ms, after a 10 ms settle: 10 +
// 2*(50 + 2000) = 4110 ms in all.
TEST(Detect, a_silent_module_gives_PX0X0_after_both_time_outs) {
  Rig rig;
  rig.device->silent = true;
  rig.px->moduleName("");
  EXPECT_EQ(rig.px->moduleName(), "PX0X0");
  EXPECT_EQ(rig.px->moduleDotX(), 0);
  EXPECT_EQ(rig.px->moduleDotY(), 0);
  // Settle, then per query 50 ms and 20 empty polls.
  EXPECT_EQ(rig.env.elapsed().count(), 10 + 2 * (50 + 2000));
}

// CTS low fails the open, so detection gives PX0X0 without reading and within 200 ms, not after
// the 4110 ms of a silent module.
TEST(Detect, a_failed_open_gives_PX0X0_at_once) {
  Rig rig;
  rig.device->injected = false;
  rig.px->moduleName("");
  EXPECT_EQ(rig.px->moduleName(), "PX0X0");
  EXPECT_EQ(rig.device->count(Kind::Read), 0);
  EXPECT_LE(rig.env.elapsed().count(), 200);
}

// The address overflow is thrown while the query is built. The link that detection opened is
// closed before the exception leaves moduleName.
TEST(Detect, a_refused_query_closes_the_link_it_opened) {
  Rig rig;
  rig.px->moduleAdd("300");  // no frame carries this address
  EXPECT_THROW(rig.px->moduleName(""), DeviceError);
  EXPECT_EQ(rig.px->ifOpenf, 0);
  EXPECT_FALSE(rig.device->isOpen());
}

// Detection uses the link the caller opened and leaves it open, with no second open.
TEST(Detect, over_a_link_already_open_it_neither_reopens_nor_closes) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.px->moduleName("");
  EXPECT_EQ(rig.px->moduleName(), "PX256X64");
  EXPECT_EQ(rig.device->opens, 1);
  EXPECT_TRUE(rig.device->isOpen());
  EXPECT_EQ(rig.px->ifOpenf, -1);
}

// The module's answers to the two dot-size queries, scripted: each comes `delayMs` after the pause that
// follows its query began, or never.
struct AnswerCase {
  // The answers given as the module's, per query; nothing means no answer at all.
  const char* name;
  std::optional<std::string> across;
  std::optional<std::string> down;
  int delayMs;
  const char* model;
};

// Only two answers of the form "X: nnn" with three digits and a non-zero count name a module. A
// blank, a letter, a zero or a short answer gives PX0X0 and sizes of 0.
const AnswerCase kAnswers[] = {
    {"two_counts", "X: 256", "Y: 064", 0, "PX256X64"},
    {"padded_counts", "X: 064", "Y: 008", 0, "PX64X8"},
    {"just_within_the_wait", "X: 128", "Y: 032", 1850, "PX128X32"},
    // Only two whole numeric answers name a module: a half name is a module that stopped answering.
    {"no_answer_down", "X: 256", std::nullopt, 0, "PX0X0"},
    {"no_answer_across", std::nullopt, "Y: 064", 0, "PX0X0"},
    {"cut_short", "X:", "Y: 064", 0, "PX0X0"},
    {"a_letter_in_the_count", "X: 2a5", "Y: 064", 0, "PX0X0"},
    {"letters_only", "X: abc", "Y: abc", 0, "PX0X0"},
    {"a_blank_in_the_count", "X:  64", "Y: 064", 0, "PX0X0"},
    {"zero_width", "X: 000", "Y: 064", 0, "PX0X0"},
    {"zero_height", "X: 256", "Y: 000", 0, "PX0X0"},
    // Past the wait, the answer across arrives while the query down waits: it is no answer to that one.
    {"both_past_the_wait", "X: 256", "Y: 064", 2500, "PX0X0"},
};

class DetectAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(DetectAnswer, names_a_module_only_for_two_whole_counts) {
  const AnswerCase& c = GetParam();
  Rig rig;
  // The module is silent, so only the scripted answers below ever reach the line.
  rig.device->silent = true;
  int queries = 0;
  // Polls sleep 100 ms and the pause after each query sleeps 50 ms, so only the 50 ms sleeps mark
  // a query, first across and then down.
  rig.env.onSleep = [&](int ms) {
    if (ms != 50) return;
    // The post-increment makes the first pause take the across answer and every later pause the
    // down answer.
    const auto& answer = queries++ == 0 ? c.across : c.down;
    if (answer) rig.device->queueReply(std::vector<std::uint8_t>(answer->begin(), answer->end()), c.delayMs);
  };
  rig.px->moduleName("");
  EXPECT_EQ(rig.px->moduleName(), c.model);
  // Both sizes must be non-zero exactly when a model was named.
  const bool named = std::string_view(c.model) != "PX0X0";
  EXPECT_EQ(rig.px->moduleDotX() != 0, named);
  EXPECT_EQ(rig.px->moduleDotY() != 0, named);
  // Whatever came, both queries were asked, each with its own wait.
  EXPECT_EQ(rig.sent(),
            join(bytesOf({0x1F, 0x28, 0x65, 0x40, 0x40}), bytesOf({0x1F, 0x28, 0x65, 0x40, 0x41})));
}

INSTANTIATE_TEST_SUITE_P(px5000, DetectAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& i) { return i.param.name; });

// The module is silent and the stale answers sit on the line before the queries go out. Detection
// must drop them rather than read them as answers, and dropping them is no link error.
TEST(Detect, answers_that_came_before_the_queries_name_no_module) {
  for (const bool tcp : {false, true}) {
    testkit::Rig serialRig;
    testkit::TcpRig tcpRig;
    // TcpRig can stand where a Rig is expected, so one body covers both links; both rigs are built
    // each round, but only the chosen one is used.
    Rig& rig = tcp ? tcpRig : serialRig;
    rig.device->silent = true;
    rig.socket->silent = true;
    ASSERT_EQ(rig.px->ifOpen(), 0);
    const auto stale = bytesOf({'X', ':', ' ', '1', '2', '8', 'Y', ':', ' ', '0', '3', '2'});
    if (tcp)
      rig.socket->queueReply(stale);
    else
      rig.device->queueReply(stale);
    rig.px->moduleName("");
    EXPECT_EQ(rig.px->moduleName(), "PX0X0") << (tcp ? "tcp" : "serial");
    EXPECT_EQ(rig.px->linkError(), LinkError::None);
    rig.px->ifClose();
  }
}

// --- commands that read a reply ---

TEST(Replies, memory_switch_and_port_values_come_back) {
  // The simulated module keeps what was written: switch 19 reads back 130, a switch never written
  // reads 0, and a port output value comes back on that port's input.
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.px->writeMemorySw(19, 130);
  EXPECT_EQ(rig.px->readMemorySw(19), std::optional<std::uint8_t>(130));
  EXPECT_EQ(rig.px->readMemorySw(7), std::optional<std::uint8_t>(0));
  rig.px->portOutput(1, 0x55);
  EXPECT_EQ(rig.px->portInput(1), std::optional<std::uint8_t>(0x55));
  EXPECT_EQ(rig.px->readXDot(), "X: 256");
  EXPECT_EQ(rig.px->readYDot(), "Y: 064");
}

// A missing reply gives nullopt, not a value. readMemorySw waits 50 ms plus 20000 ms, ten times
// the wait of a dot-size query. The reply 'M','S',19 lacks its value byte, so it counts as missing
// too, and neither case sets a link error.
TEST(Replies, a_missing_reply_is_told_from_a_value) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.device->silent = true;
  const auto start = rig.env.elapsed();
  EXPECT_EQ(rig.px->readMemorySw(19), std::nullopt);
  EXPECT_EQ((rig.env.elapsed() - start).count(), 50 + 20000);
  EXPECT_EQ(rig.px->portInput(1), std::nullopt);
  EXPECT_EQ(rig.px->dummyRead(), "");
  // A reply of three bytes is as missing as none.
  rig.device->queueReply(bytesOf({'M', 'S', 19}));
  EXPECT_EQ(rig.px->readMemorySw(19), std::nullopt);
  EXPECT_EQ(rig.px->linkError(), LinkError::None);
}

// userModeIn has no 50 ms pause: a silent module leaves exactly 20 sleeps of 100 ms. The second
// hook queues "USE" at the first poll, and the read still fails, as the part-answer comment says.
TEST(Replies, user_mode_in_reads_at_once_with_the_short_time_out) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  EXPECT_TRUE(rig.px->userModeIn());
  rig.device->silent = true;
  rig.env.sleeps.clear();
  EXPECT_FALSE(rig.px->userModeIn());
  EXPECT_EQ(rig.env.sleeps, std::vector<int>(20, 100));
  // Three of its four characters are no answer either.
  rig.env.onSleep = [&](int) {
    if (rig.env.sleeps.size() == 1) rig.device->queueReply(bytesOf({'U', 'S', 'E'}));
  };
  rig.env.sleeps.clear();
  EXPECT_FALSE(rig.px->userModeIn());
}

// Every query of a silent module, with a whole answer of its kind waiting from before it was sent.
struct StaleCase {
  // `answered` turns each query's result into whether it counted as answered, and `stale` is a
  // whole answer of its own kind.
  const char* name;
  std::function<bool(PX5000&)> answered;
  std::vector<std::uint8_t> stale;
};

// Each stale answer has the shape of a real one: two letters plus the switch or port number and a
// value, or the dot-count text.
const std::vector<StaleCase>& staleCases() {
  static const std::vector<StaleCase> cases = {
      {"userModeIn", [](PX5000& p) { return p.userModeIn(); }, bytesOf({'U', 'S', 'E', 'R'})},
      {"readMemorySw", [](PX5000& p) { return p.readMemorySw(19).has_value(); },
       bytesOf({'M', 'S', 19, 130})},
      {"portInput", [](PX5000& p) { return p.portInput(1).has_value(); }, bytesOf({'P', 'I', 1, 0x55})},
      {"readXDot", [](PX5000& p) { return !p.readXDot().empty(); }, bytesOf({'X', ':', ' ', '2', '5', '6'})},
      {"readYDot", [](PX5000& p) { return !p.readYDot().empty(); }, bytesOf({'Y', ':', ' ', '0', '6', '4'})},
      {"dummyRead", [](PX5000& p) { return !p.dummyRead().empty(); },
       bytesOf({'X', ':', ' ', '2', '5', '6'})},
  };
  return cases;
}

class StaleAnswer : public ::testing::TestWithParam<StaleCase> {};

// On both links the query must drop the waiting answer before it sends, so a silent module leaves
// it unanswered and with no link error.
TEST_P(StaleAnswer, is_dropped_before_the_query_goes_out) {
  for (const bool tcp : {false, true}) {
    testkit::Rig serialRig;
    testkit::TcpRig tcpRig;
    Rig& rig = tcp ? tcpRig : serialRig;
    rig.device->silent = true;
    rig.socket->silent = true;
    ASSERT_EQ(rig.px->ifOpen(), 0);
    if (tcp)
      rig.socket->queueReply(GetParam().stale);
    else
      rig.device->queueReply(GetParam().stale);
    EXPECT_FALSE(GetParam().answered(*rig.px)) << (tcp ? "tcp" : "serial");
    EXPECT_EQ(rig.px->linkError(), LinkError::None);
    rig.px->ifClose();
  }
}

INSTANTIATE_TEST_SUITE_P(px5000, StaleAnswer, ::testing::ValuesIn(staleCases()),
                         [](const auto& i) { return i.param.name; });

// A serial query purges only the input that has arrived, never the full purge that would also drop
// answers still on their way.
TEST(Replies, a_serial_query_drops_only_the_input) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  const auto purges = rig.device->count(Kind::Purge);
  rig.px->readXDot();
  EXPECT_EQ(rig.device->count(Kind::PurgeInput), 1);
  EXPECT_EQ(rig.device->count(Kind::Purge), purges);
}

// On TCP a query first discards input; a connection the module closed reports HungUp there, so the
// query fails without writing a byte.
TEST(Replies, a_query_on_a_connection_the_module_closed_is_not_sent) {
  testkit::TcpRig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.socket->closedByModule = true;
  EXPECT_FALSE(rig.px->userModeIn());
  EXPECT_EQ(rig.px->linkError(), LinkError::HungUp);
  EXPECT_TRUE(rig.socket->writeSizes.empty());
  rig.px->ifClose();
}

// "USER" from an earlier command, still under way, comes ahead of "X: 256" 300 ms after the pause.
// dummyRead looks past it and finds the dot count at the tail.
TEST(Replies, the_dot_size_answer_is_found_behind_older_answers_on_their_way) {
  // The answer to a command a file carried, still under way when the query went out, arrives first.
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.device->silent = true;
  rig.env.onSleep = [&](int ms) {
    if (ms == 50) rig.device->queueReply(bytesOf({'U', 'S', 'E', 'R', 'X', ':', ' ', '2', '5', '6'}), 300);
  };
  EXPECT_EQ(rig.px->dummyRead(), "X: 256");
  // Only what ends in a dot count is an answer: a module that answers something else has none.
  rig.env.onSleep = [&](int ms) {
    if (ms == 50) rig.device->queueReply(bytesOf({'U', 'S', 'E', 'R', 'X', ':', ' ', '2', '5'}));
  };
  EXPECT_EQ(rig.px->dummyRead(), "");
}

TEST(Replies, a_module_that_never_stops_sending_gives_no_answer_within_the_wait) {
  Rig rig;
  ASSERT_EQ(rig.px->ifOpen(), 0);
  rig.device->silent = true;
  // A byte for every poll, each taking a millisecond to come: no poll is empty, so the countdown alone
  // would wait until the module fell silent.
  rig.env.onSleep = [&](int ms) {
    // 5000 bytes are more than the polls within the wait can take, so the line never runs dry.
    if (ms == 50) rig.device->queueReply(std::vector<std::uint8_t>(5000, 'Z'));
  };
  // Each event pump moves the virtual clock 1 ms, so the wait must end by the clock and not only
  // by counting empty polls.
  rig.env.onEvents = [&] { rig.env.clock += std::chrono::milliseconds(1); };
  const auto start = rig.env.elapsed();
  EXPECT_EQ(rig.px->readXDot(), "");
  // The bound is the 50 ms pause and the 2000 ms wait, plus 5 ms for the clock moved by the pumps.
  EXPECT_LE((rig.env.elapsed() - start).count(), 50 + 2000 + 5);
}

}  // namespace
}  // namespace kelmore::link
