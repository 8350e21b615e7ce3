// PX5000 as the checked device of a command sequence.
// Layer: link (plain C++, no Qt).
#include "link/checkeddevice.h"

namespace kelmore::link {

// Runs one device call as a checked step. A DeviceError from the call, which PX5000 raises before
// any byte of that command is sent, becomes false; any other exception passes through. Otherwise
// the step counts only when linkError() is None. That error holds the first failure since the link
// was opened, so once a step fails, every later step also returns false.
template <typename Step>
bool CheckedPx5000::sent(Step&& step) {
  try {
    step();
  } catch (const DeviceError&) {
    return false;
  }
  return device_.linkError() == LinkError::None;
}

bool CheckedPx5000::ifOpen() {
  // ifOpen() returns 0 on success, and any other result fails the step even when no link error was
  // kept.
  int result = 1;
  return sent([&] { result = device_.ifOpen(); }) && result == 0;
}
bool CheckedPx5000::ifOut(std::uint8_t byte) {
  return sent([&] { device_.ifOut(std::span<const std::uint8_t>(&byte, 1)); });
}
bool CheckedPx5000::userModeIn() {
  // userModeIn() is true only when the module answered with 4 characters within 2 s. A link with
  // no error but no answer still fails here.
  bool answered = false;
  return sent([&] { answered = device_.userModeIn(); }) && answered;
}
bool CheckedPx5000::userModeOut() {
  return sent([&] { device_.userModeOut(); });
}
bool CheckedPx5000::writeMemorySw(int sw, int value) {
  return sent([&] { device_.writeMemorySw(sw, value); });
}
bool CheckedPx5000::fromRamMacroDefine(std::span<const std::uint8_t> code) {
  // The length passed is the span's own size, so the device's check for data shorter than the
  // length can't fail on it.
  return sent([&] { device_.fromRamMacroDefine(code, static_cast<std::int64_t>(code.size())); });
}
bool CheckedPx5000::fromMacroDefine(int area, int stepTimer, int loopTimer,
                                    std::span<const std::uint8_t> code) {
  return sent([&] {
    device_.fromMacroDefine(area, stepTimer, loopTimer, code, static_cast<std::int64_t>(code.size()));
  });
}
bool CheckedPx5000::fromMacroDefineWmr(int stepTimer, int loopTimer, std::span<const std::uint8_t> code) {
  return sent([&] {
    device_.fromMacroDefineWmr(stepTimer, loopTimer, code, static_cast<std::int64_t>(code.size()));
  });
}
bool CheckedPx5000::MacroGo(int number, int stepTimer, int idleTimer) {
  return sent([&] { device_.MacroGo(number, stepTimer, idleTimer); });
}
bool CheckedPx5000::cursorSet(int x, int y) {
  return sent([&] { device_.cursorSet(x, y); });
}
bool CheckedPx5000::printText(std::string_view text) {
  return sent([&] { device_.printText(text); });
}
bool CheckedPx5000::dummyWrite(int count) {
  return sent([&] { device_.dummyWrite(count); });
}
bool CheckedPx5000::dummyRead() {
  std::string answer;
  // dummyRead() returns an empty string when no dot-size answer came within its 20 s wait.
  return sent([&] { answer = device_.dummyRead(); }) && !answer.empty();  // empty: no dot-size answer came
}

}  // namespace kelmore::link
