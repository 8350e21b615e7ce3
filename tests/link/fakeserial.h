// A serial device on virtual time with the simulated module's core behind it: records every call the link
// makes, answers as the module would (each answer after its own delay, if at all), and can refuse the open,
// drop CTS, stall, hang up, or lose the line without the port noticing.
// Layer: tests of the link (plain C++, no Qt).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "link/serialdevice.h"
#include "replyline.h"
#include "sim/modulecore.h"
#include "virtualenv.h"
#include "writefaults.h"

namespace kelmore::link::testkit {

// One call of the link on the device, in order, at its virtual time.
struct DeviceCall {
  enum class Kind { Open, Close, Write, Read, Drain, Purge, PurgeInput } kind;
  std::size_t size = 0;  // bytes asked to write
  std::chrono::milliseconds at{};
};

class FakeSerialDevice : public SerialDevice {
 public:
  static constexpr const char* kPath = "/dev/ttyFAKE0";

  FakeSerialDevice(VirtualEnv& env, sim::ModuleConfig module = {}) : env_(env), core_(module), line_(env) {}

  std::optional<std::string> devicePath(int comNumber) override {
    if (comNumber == 1) return std::string(kPath);
    return std::nullopt;
  }
  platform::PortError open(const std::string& path, const platform::SerialSettings& settings) override {
    log(DeviceCall::Kind::Open, 0);
    lastSettings = settings;
    ++opens;
    if (openError != platform::PortError::None) return openError;
    if (path != kPath) return platform::PortError::NotFound;
    open_ = true;
    return platform::PortError::None;
  }
  void close() override {
    log(DeviceCall::Kind::Close, 0);
    open_ = false;
    line_.dropAll(true);
  }
  bool isOpen() const override { return open_; }
  platform::IoResult write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) override {
    log(DeviceCall::Kind::Write, bytes.size());
    if (!open_) return {0, platform::PortError::Io};
    return faultyWrite(bytes, written, stallAfter, hangUpAfter,
                       [this](std::span<const std::uint8_t> taken) { feed(taken); });
  }
  platform::IoResult read(std::span<std::uint8_t> into, std::chrono::milliseconds) override {
    log(DeviceCall::Kind::Read, into.size());
    if (!open_) return {0, platform::PortError::Io};
    if (hungUpOnRead) return {0, platform::PortError::HungUp};
    return {line_.take(into), platform::PortError::None};
  }
  platform::PortError drain(std::chrono::milliseconds) override {
    log(DeviceCall::Kind::Drain, 0);
    return open_ ? drainResult : platform::PortError::Io;
  }
  void purge() override {
    log(DeviceCall::Kind::Purge, 0);
    line_.dropAll(true);
  }
  void purgeInput() override {
    log(DeviceCall::Kind::PurgeInput, 0);
    line_.dropArrived();
  }
  bool cts() const override { return ctsSource ? ctsSource() : (injected ? *injected : open_); }
  void injectCts(std::optional<bool> value) override { injected = value; }

  // Module bytes that become readable `delayMs` after now.
  void queueReply(std::span<const std::uint8_t> bytes, int delayMs = 0) { line_.queue(bytes, delayMs); }
  const ReplyLine& line() const { return line_; }
  sim::ModuleCore& module() { return core_; }
  std::vector<std::uint8_t> wire() const { return core_.wire(); }
  std::vector<std::size_t> writeSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& call : calls) {
      if (call.kind == DeviceCall::Kind::Write) sizes.push_back(call.size);
    }
    return sizes;
  }
  int count(DeviceCall::Kind kind) const {
    int n = 0;
    for (const auto& call : calls) n += call.kind == kind ? 1 : 0;
    return n;
  }

  platform::PortError openError = platform::PortError::None;
  platform::PortError drainResult = platform::PortError::None;
  std::optional<std::size_t> stallAfter;   // wire bytes taken before writes stop moving
  std::optional<std::size_t> hangUpAfter;  // wire bytes taken before the other side goes away
  // Wire bytes the module takes before the line goes dead unnoticed: writes still go out, nothing reaches
  // the module, and no answer still on its way arrives.
  std::optional<std::size_t> lostAfter;
  bool hungUpOnRead = false;
  bool silent = false;
  int replyDelayMs = 0;
  // The delay of the module's n-th answer (nothing: it never sends it); answers past the list take
  // replyDelayMs.
  std::vector<std::optional<int>> replyDelaysMs;
  std::optional<bool> injected;
  std::function<bool()> ctsSource;
  std::optional<platform::SerialSettings> lastSettings;
  int opens = 0;
  std::vector<DeviceCall> calls;
  std::vector<std::uint8_t> linkBytes;  // every byte that left the port, whether the module took it or not
  std::vector<std::size_t> answerEnds;  // for each answer of the module, the bytes that had left then

 private:
  void log(DeviceCall::Kind kind, std::size_t size) {
    calls.push_back(
        {kind, size,
         std::chrono::duration_cast<std::chrono::milliseconds>(env_.clock - LinkEnv::Clock::time_point{})});
  }
  void feed(std::span<const std::uint8_t> bytes) {
    const std::size_t before = written;
    written += bytes.size();
    linkBytes.insert(linkBytes.end(), bytes.begin(), bytes.end());
    if (lostAfter) {
      if (before >= *lostAfter) return;
      bytes = bytes.first(std::min(bytes.size(), *lostAfter - before));
    }
    const auto reply = core_.feed(bytes, env_.clock);
    if (!reply.empty() && !silent) {
      answerEnds.push_back(written);
      const std::size_t n = answersSent_++;
      const std::optional<int> delay = n < replyDelaysMs.size() ? replyDelaysMs[n] : replyDelayMs;
      if (delay) queueReply(reply, *delay);
    }
    if (lostAfter && written >= *lostAfter) line_.dropAll(false);
  }

  VirtualEnv& env_;
  sim::ModuleCore core_;
  ReplyLine line_;
  bool open_ = false;
  std::size_t written = 0;
  std::size_t answersSent_ = 0;
};

}  // namespace kelmore::link::testkit
