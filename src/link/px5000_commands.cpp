// PX5000 command members: display commands, memory and mode commands, macro download and start.
// Layer: link (plain C++, no Qt).
#include <algorithm>
#include <array>
#include <vector>

#include "common/framing.h"
#include "link/fields.h"
#include "link/framebcc.h"
#include "link/px5000.h"
#include "platform/codepage.h"

namespace kelmore::link {

using fields::appendField;
using fields::appendWord;
using fields::arg16;
using fields::byte;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Upper bound that appendField applies to each of the four geometry fields in windowDefine.
constexpr std::int64_t kWindowFieldMax = 32767;
// Size of every block sent after the flash macro header; the last block is padded to this size
// with 0xFF.
constexpr std::size_t kWmrBlock = 1024;
constexpr int kReplyWaitMs = 50;
// Pause after the flash macro header, before the first code block goes out.
constexpr int kWmrHeaderWaitMs = 1100;
constexpr int kWmrBlockWaitMs = 500;
// Time-outs here are in seconds; replies from user mode entry and the dot-size queries use the
// short one.
constexpr int kShortTimeoutSec = 2;
constexpr int kLongTimeoutSec = 20;
// The last byte of a dot-size query.
constexpr std::uint8_t kDotAcross = 0x40;
// Last byte of the other dot-size query; readYDot sends it.
constexpr std::uint8_t kDotDown = 0x41;

// Takes the command bytes by value, appends the payload after them, and returns one buffer, so
// each command goes out in a single ifOut call.
Bytes withData(Bytes bytes, std::span<const std::uint8_t> data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

}  // namespace

// Ignores the result of ifOut, so any command built on send reports nothing about failure to its
// caller.
void PX5000::send(std::initializer_list<std::uint8_t> bytes) {
  ifOut(Bytes(bytes));
}

// --- display commands ---

void PX5000::printText(std::string_view text) {
  // Empty text is rejected with an Argument error before any conversion or send.
  if (text.empty()) throw DeviceError(DeviceError::Kind::Argument);
  const std::string bytes = platform::toCodePage(text);
  ifOut(Bytes(bytes.begin(), bytes.end()));
}

int PX5000::printTextNum(std::string_view text) {
  if (text.empty()) throw DeviceError(DeviceError::Kind::Argument);
  // Sends nothing; it gives the byte count of the text after code-page conversion, passed through
  // arg16.
  return arg16(static_cast<std::int64_t>(platform::toCodePage(text).size()));
}

void PX5000::printCode(int code) {
  send({byte(code)});
}
void PX5000::bs() {
  send({0x08});
}
void PX5000::ht() {
  send({0x09});
}
void PX5000::lf() {
  send({0x0A});
}
void PX5000::hom() {
  send({0x0B});
}
void PX5000::cr() {
  send({0x0D});
}
void PX5000::clear() {
  send({0x0C});
}
void PX5000::bright(int bright) {
  send({0x1F, 0x58, byte(bright)});
}
void PX5000::Initialize() {
  send({0x1B, 0x40});
}

void PX5000::cursorSet(int x, int y) {
  Bytes bytes{0x1F, 0x24};
  appendWord(bytes, x);
  appendWord(bytes, y);
  ifOut(bytes);
}

void PX5000::cursorSelect(int mode) {
  send({0x1F, 0x43, byte(mode)});
}
void PX5000::screenMode(int mode) {
  send({0x1F, 0x28, 0x77, 0x10, byte(mode)});
}
void PX5000::internatinal(int fontSet) {
  send({0x1B, 0x52, byte(fontSet)});
}

void PX5000::characterCode(int codeTable) {
  const int n = arg16(codeTable);
  if (n < 0) fields::overflow();
  // Maps the table number to the byte sent: 0..5 pass through, 255 stays 255, and others gain 10
  // (for example, 6 becomes 16).
  const int m = n <= 5 ? n : (n == 255 ? 255 : n + 10);
  send({0x1B, 0x74, byte(m)});
}

void PX5000::displayMode(int mode) {
  send({0x1F, byte(mode)});
  // The cached mode is stored after the send whatever ifOut returned, as in the other setters that
  // keep state.
  displayMode_ = mode;
}

void PX5000::scrollVelocity(int velocity) {
  send({0x1F, 0x73, byte(velocity)});
  scrollVelocity_ = velocity;
}

void PX5000::fontsize(int size) {
  send({0x1F, 0x28, 0x67, 0x01, byte(size)});
  fontsize_ = size;
}

void PX5000::kanjiMode(int mode) {
  send({0x1F, 0x28, 0x67, 0x02, byte(mode)});
  kanjiMode_ = mode;
}

void PX5000::characterType(int chara) {
  send({0x1F, 0x28, 0x67, 0x03, byte(chara)});
  characterType_ = chara;
}

void PX5000::fontScale(int x, int y) {
  send({0x1F, 0x28, 0x67, 0x40, byte(x), byte(y)});
  fontScaleX_ = x;
  fontScaleY_ = y;
}

void PX5000::fontBold(int bold) {
  send({0x1F, 0x28, 0x67, 0x41, byte(bold)});
  fontBold_ = bold;
}

void PX5000::wait(int waitTime) {
  send({0x1F, 0x28, 0x61, 0x01, byte(waitTime)});
}
void PX5000::shortwait(int waitTime) {
  send({0x1F, 0x28, 0x61, 0x02, byte(waitTime)});
}

void PX5000::scroll(int step, int count, int speed) {
  Bytes bytes{0x1F, 0x28, 0x61, 0x10};
  // The step and count go out as words, while the speed is a single byte.
  appendWord(bytes, step);
  appendWord(bytes, count);
  bytes.push_back(byte(speed));
  ifOut(bytes);
}

void PX5000::blink(int pattern, int normalTime, int eventTime, int count) {
  send({0x1F, 0x28, 0x61, 0x11, byte(pattern), byte(normalTime), byte(eventTime), byte(count)});
}

void PX5000::curtain(int direction, int speed, int pattern) {
  send({0x1F, 0x28, 0x61, 0x12, byte(direction), byte(speed), byte(pattern)});
}

void PX5000::spring(int direction, int speed, int address) {
  Bytes bytes{0x1F, 0x28, 0x61, 0x13, byte(direction), byte(speed)};
  appendWord(bytes, address);
  ifOut(bytes);
}

void PX5000::random(int speed, int address) {
  Bytes bytes{0x1F, 0x28, 0x61, 0x14, byte(speed)};
  appendWord(bytes, address);
  ifOut(bytes);
}

void PX5000::power(int power) {
  send({0x1F, 0x28, 0x61, 0x40, byte(power)});
}

void PX5000::dotDraw(int color, int x, int y) {
  Bytes bytes{0x1F, 0x28, 0x64, 0x10, byte(color)};
  appendWord(bytes, x);
  appendWord(bytes, y);
  ifOut(bytes);
}

void PX5000::lineDraw(int mode, int color, int x1, int y1, int x2, int y2) {
  Bytes bytes{0x1F, 0x28, 0x64, 0x11, byte(mode), byte(color)};
  // The coordinates are appended as words in the order x1, y1, x2, y2.
  for (int value : {x1, y1, x2, y2}) appendWord(bytes, value);
  ifOut(bytes);
}

// --- memory, mode and macro commands ---

void PX5000::scrollQuality(int quality) {
  send({0x1F, 0x6D, byte(quality)});
  scrollQuality_ = quality;
}

void PX5000::reverseMode(int sw) {
  send({0x1F, 0x72, byte(sw)});
}
void PX5000::drawMode(int sw) {
  send({0x1F, 0x77, byte(sw)});
}
void PX5000::windowSelect(int window) {
  send({0x1F, 0x28, 0x77, 0x01, byte(window)});
}

void PX5000::windowDefine(int window, int left, int top, int width, int height) {
  // The byte 0x01 after the window number selects define; windowCancel sends the same prefix with
  // 0x00.
  Bytes bytes{0x1F, 0x28, 0x77, 0x02, byte(window), 0x01};
  for (int value : {left, top, width, height}) appendField(bytes, value, kWindowFieldMax);
  ifOut(bytes);
}

void PX5000::windowCancel(int window) {
  send({0x1F, 0x28, 0x77, 0x02, byte(window), 0x00});
}
void PX5000::downloadEnable(int sw) {
  send({0x1B, 0x25, byte(sw)});
}

void PX5000::downloadDefine1(int size, int code, int dWidth, int dHeight,
                             std::span<const std::uint8_t> ddata) {
  // One converted code fills both the fourth and fifth bytes.
  const std::uint8_t c = byte(code);
  // No argument feeds the sixth byte; it goes out as 00.
  Bytes bytes{0x1B, 0x26, byte(size), c, c, 0x00};
  // The pattern length is width times whole groups of 8 rows. For example, 16×16 gives 16×2 = 32
  // bytes, and 16×12 gives 16×1 = 16 bytes, because integer division drops the remaining 4 rows.
  const std::int64_t patternBytes = std::int64_t{arg16(dWidth)} * (arg16(dHeight) / 8);
  ifOut(withData(std::move(bytes), fields::head(ddata, patternBytes)));
}

void PX5000::downloadCancel1(int size, int code) {
  send({0x1B, 0x3F, byte(size), byte(code)});
}

void PX5000::downloadDefine2(int hCode, int lcode, std::span<const std::uint8_t> ddata) {
  // A fixed 32 bytes of pattern data follow the two code bytes.
  ifOut(withData({0x1F, 0x28, 0x67, 0x10, byte(hCode), byte(lcode)}, fields::head(ddata, 32)));
}

void PX5000::downloadCancel2(int hCode, int lcode) {
  send({0x1F, 0x28, 0x67, 0x11, byte(hCode), byte(lcode)});
}
void PX5000::downloadSave(int size) {
  send({0x1F, 0x28, 0x65, 0x11, byte(size)});
}
void PX5000::downloadTransfer(int size) {
  send({0x1F, 0x28, 0x65, 0x21, byte(size)});
}

void PX5000::userFontDefine(int table, int& s, std::span<const std::uint8_t> ddata) {
  const std::uint8_t size = byte(table);
  int n = s;
  // Table sizes 1, 2 and 4 fix the per-character count at 6, 16 or 64, and any other size keeps
  // the caller's s. The data sent is 128 times that count, so size 2 sends 2048 bytes.
  if (size == 1) n = 6;
  if (size == 2) n = 16;
  if (size == 4) n = 64;
  Bytes bytes = withData({0x1F, 0x28, 0x65, 0x13, size}, fields::head(ddata, std::int64_t{128} * n));
  // The count that was used is written back to the caller before the send.
  s = n;
  ifOut(bytes);
}

void PX5000::query(std::span<const std::uint8_t> bytes) {
  frameAddress(moduleAdd_);  // an address that does not fit fails before the link is touched
  // A link it opens for itself starts with nothing read. On an open one, what came before the query (a late
  // answer to an earlier one, the answer to a command a file carried) is no answer to it.
  if (ifOpenf != 0 && !unit().dropInput()) return;
  // Sent without framing arguments; the address check above is only for its possible failure.
  ifOut(bytes);
}

bool PX5000::userModeIn() {
  query(kUserModeIn);
  // The reply must fill four characters within the short time-out, and the result is only whether
  // that read succeeded.
  std::string reply(4, ' ');
  return IfInStr(reply, kShortTimeoutSec);
}

void PX5000::userModeOut() {
  ifOut(kUserModeOut);
}
void PX5000::portSetting(int port, int portset) {
  send({0x1F, 0x28, 0x70, 0x01, byte(port), byte(portset)});
}
void PX5000::portOutput(int port, int pdate) {
  send({0x1F, 0x28, 0x70, 0x10, byte(port), byte(pdate)});
}

std::optional<std::uint8_t> PX5000::readSwitchReply() {
  // A 50 ms pause comes before reading. The switch value is the fourth of four reply bytes, and a
  // failed read gives no value.
  pause(kReplyWaitMs);
  std::array<std::uint8_t, 4> reply{};
  if (!IfIn(reply, kLongTimeoutSec)) return std::nullopt;
  return reply[3];
}

std::optional<std::uint8_t> PX5000::portInput(int port) {
  query(Bytes{0x1F, 0x28, 0x70, 0x20, byte(port)});
  return readSwitchReply();
}

void PX5000::fromRamMacroDefine(std::span<const std::uint8_t> macroData, std::int64_t dataLength) {
  // The length is checked against kMaxMacroLength before the data is cut and framed for the RAM
  // macro area.
  fields::checkField(dataLength, kMaxMacroLength);
  ifOut(ramMacroDefine(fields::head(macroData, dataLength)));
}

void PX5000::fromMacroDefine(int number, int stepTimer, int loopTimer,
                             std::span<const std::uint8_t> macroData, std::int64_t dataLength) {
  // The macro number is converted once and used as the flash area byte.
  const std::uint8_t area = byte(number);
  fields::checkField(dataLength, kMaxMacroLength);
  ifOut(flashMacroDefine(area, byte(stepTimer), byte(loopTimer), fields::head(macroData, dataLength)));
}

void PX5000::fromMacroDefineWmr(int stepTimer, int loopTimer, std::span<const std::uint8_t> macroData,
                                std::int64_t dataLength) {
  fields::checkField(dataLength, kMaxMacroLength);
  // The header below carries this cut length, so header and blocks agree on the size.
  const auto code = fields::head(macroData, dataLength);
  // A failed link ends the sequence: its later pauses would only hold the window up.
  if (!ifOut(flashMacroHeader(1, code.size(), byte(stepTimer), byte(loopTimer)))) return;
  pause(kWmrHeaderWaitMs);
  // The offset is counted wide, so every length the header can carry goes out whole.
  for (std::size_t offset = 0; offset < code.size(); offset += kWmrBlock) {
    // Example: 2500 bytes go out as 1024, 1024, then 452 bytes plus 572 bytes of 0xFF, which is
    // three blocks in all.
    Bytes block(kWmrBlock, 0xFF);
    const auto piece = code.subspan(offset, std::min(kWmrBlock, code.size() - offset));
    std::copy(piece.begin(), piece.end(), block.begin());
    if (!ifOut(block)) return;
    // Each block is followed by a 500 ms pause, including the last one.
    pause(kWmrBlockWaitMs);
  }
}

bool PX5000::fromMacroStart(int number, int stepTimer, int loopTimer, std::span<const std::uint8_t> macroData,
                            std::int64_t dataLength) {
  // The auto-start value is checked with the rest, so a bad number sends nothing of the sequence.
  const std::uint8_t autoStart = byte(macroNumber(arg16(number)));
  // The results of these calls are discarded. They repeat the conversions that fromMacroDefine
  // makes later, so they run before userModeIn sends anything.
  byte(stepTimer);
  byte(loopTimer);
  fields::checkField(dataLength, kMaxMacroLength);
  fields::head(macroData, dataLength);
  // Past a query the module left unanswered, nothing it is sent would be taken as meant.
  if (!userModeIn()) return false;
  fromMacroDefine(number, stepTimer, loopTimer, macroData, dataLength);
  // After each write, a dot-size query with the long time-out must bring back some answer. An
  // empty one ends the sequence with false while still in user mode.
  if (dummyRead().empty()) return false;
  writeMemorySw(kAutoStartSwitch, autoStart);
  if (dummyRead().empty()) return false;
  userModeOut();
  // The result depends on the link state after leaving user mode, not on anything the module
  // replied.
  return linkError() == LinkError::None;
}

void PX5000::MacroGo(int number, int stepTimer, int idleTimer) {
  send({0x1F, 0x5E, byte(number), byte(stepTimer), byte(idleTimer)});
}

void PX5000::writeMemorySw(int sw, int d) {
  // Sends a switch number and value with no reply read; readMemorySw uses the 0x04 variant to ask
  // for one.
  send({0x1F, 0x28, 0x65, 0x03, byte(sw), byte(d)});
}

std::optional<std::uint8_t> PX5000::readMemorySw(int sw) {
  query(Bytes{0x1F, 0x28, 0x65, 0x04, byte(sw)});
  return readSwitchReply();
}

std::string PX5000::readDot(std::uint8_t which, int timeoutSec) {
  // The query clears earlier input on an open link. The answer is whatever readDotAnswer collects
  // after 50 ms, and it stays empty if nothing arrives.
  query(Bytes{0x1F, 0x28, 0x65, 0x40, which});
  pause(kReplyWaitMs);
  std::string answer;
  readDotAnswer(answer, timeoutSec);
  return answer;
}

std::string PX5000::readXDot() {
  return readDot(kDotAcross, kShortTimeoutSec);
}
std::string PX5000::readYDot() {
  return readDot(kDotDown, kShortTimeoutSec);
}

void PX5000::dummyWrite(int dataLength) {
  // Lengths below 1 send nothing; otherwise that many zero bytes go out in one write.
  if (arg16(dataLength) < 1) return;
  ifOut(Bytes(static_cast<std::size_t>(dataLength), 0x00));
}

std::string PX5000::dummyRead() {
  // Uses the same query as readXDot but with the long time-out, so it serves as a wait for the
  // module to respond.
  return readDot(kDotAcross, kLongTimeoutSec);
}

}  // namespace kelmore::link
