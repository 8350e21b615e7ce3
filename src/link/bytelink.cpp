// Sends, drains and countdown reads shared by the serial and the TCP link.
// Layer: link (plain C++, no Qt).
#include "link/bytelink.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "link/framebcc.h"

namespace kelmore::link {

using platform::PortError;

namespace {

// An empty poll asks the port for about a millisecond before the 100 ms wait.
constexpr std::chrono::milliseconds kPollRead{1};
// A write or a drain waits on the port in slices this long, the window taking its events between them;
// slices without progress add up to the stall limit.
constexpr std::chrono::milliseconds kStallSlice{100};
// What a read of no fixed length asks of each poll: as much as the port gives.
constexpr std::ptrdiff_t kUntilTimeOut = PTRDIFF_MAX;

}  // namespace

void checkTimeoutSec(int timeoutSec) {
  if (timeoutSec > kMaxTimeoutSec || timeoutSec < -kMaxTimeoutSec)
    throw DeviceError(DeviceError::Kind::Overflow);
}

LinkError linkErrorOf(PortError error) {
  switch (error) {
    case PortError::None:
      return LinkError::None;
    case PortError::Stalled:
      return LinkError::Stalled;
    case PortError::HungUp:
      return LinkError::HungUp;
    default:
      return LinkError::Io;
  }
}

void ByteLink::fail(LinkError error) {
  if (error_ == LinkError::None) error_ = error;
  if (portOpen()) portDrop();
  pending_ = false;
}

bool ByteLink::ready() {
  if (portOpen()) return true;
  fail(LinkError::NotOpen);
  return false;
}

bool ByteLink::out(std::string_view moduleAdd, std::span<const std::uint8_t> data) {
  const auto address = frameAddress(moduleAdd);
  return address ? writeFramed(*address, data) : writeRaw(data);
}

bool ByteLink::writeAll(std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  std::chrono::milliseconds stalled{0};  // since the last byte that left
  std::optional<ShownWait> shown;
  while (written < bytes.size()) {
    const auto slice = std::min(kStallSlice, stallLimit_ - stalled);
    const platform::IoResult result = portWrite(bytes.subspan(written), slice);
    written += result.count;
    env_.doEvents();
    if (result.error == PortError::Stalled) {
      // The port gave up `slice` after its last byte; the stall clock restarts on every byte that leaves.
      stalled = (result.count > 0 ? std::chrono::milliseconds(0) : stalled) + slice;
      if (stalled >= stallLimit_) {
        fail(LinkError::Stalled);
        return false;
      }
      if (shown)
        shown->moveOn(stallLimit_ - stalled);
      else
        shown.emplace(env_, LinkWait::Send, stallLimit_ - stalled);
    } else if (result.error != PortError::None) {
      fail(linkErrorOf(result.error));
      return false;
    } else {
      stalled = std::chrono::milliseconds(0);
      shown.reset();
    }
    // A handler run by the events may have closed the link.
    if (!ready()) return false;
  }
  pending_ = true;
  return true;
}

bool ByteLink::writeRaw(std::span<const std::uint8_t> data) {
  if (!ready()) return false;
  const std::size_t piece = rawPiece();
  for (std::size_t at = 0; at < data.size(); at += piece) {
    if (!writeAll(data.subspan(at, std::min(piece, data.size() - at)))) return false;
  }
  return true;
}

bool ByteLink::writeFramed(std::uint8_t address, std::span<const std::uint8_t> data) {
  if (!ready()) return false;
  for (const auto& frame : FrameBcc(address, data)) {
    if (!beforeFrame() || !writeAll(frame)) return false;
  }
  return true;
}

bool ByteLink::flush() {
  if (!pending_) return true;
  pending_ = false;
  if (!ready()) return false;
  std::chrono::milliseconds waited{0};
  std::optional<ShownWait> shown;
  for (;;) {
    const auto slice = std::min(kStallSlice, stallLimit_ - waited);
    const PortError drained = portDrain(slice);
    if (drained == PortError::None) return true;
    waited += slice;
    if (drained != PortError::Stalled || waited >= stallLimit_) {
      fail(linkErrorOf(drained));
      return false;
    }
    if (shown)
      shown->moveOn(stallLimit_ - waited);
    else
      shown.emplace(env_, LinkWait::Send, stallLimit_ - waited);
    env_.doEvents();
    // A handler run by the events may have closed the link.
    if (!ready()) return false;
  }
}

bool ByteLink::dropInput() {
  if (!ready()) return false;
  const PortError dropped = portDropInput();
  if (dropped != PortError::None) {
    fail(linkErrorOf(dropped));
    return false;
  }
  return true;
}

template <typename Want, typename Store>
bool ByteLink::poll(int timeoutSec, Want want, Store store) {
  checkTimeoutSec(timeoutSec);
  if (!ready() || !flush()) return false;
  int counter = timeoutSec * 10;
  ShownWait shown(env_, LinkWait::Reply, std::max(counter, 0) * kPollWait);
  std::uint8_t chunk[256];
  const std::size_t most = std::min(pollChunk(), sizeof chunk);
  std::ptrdiff_t wanted = want();
  while (wanted > 0) {
    env_.doEvents();
    if (!ready()) return false;
    // Never more than the reply still wanted: a surplus stays with the port for the next read.
    const std::size_t ask = std::min(most, static_cast<std::size_t>(wanted));
    const platform::IoResult result = portRead({chunk, ask}, kPollRead);
    if (result.error != PortError::None) {
      fail(linkErrorOf(result.error));
      return false;
    }
    if (result.count == 0) {
      // Arriving bytes never restart the countdown: only empty polls count, 100 ms each.
      env_.sleepMs(static_cast<int>(kPollWait.count()));
      if (--counter <= 0) return false;
      shown.moveOn(counter * kPollWait);
      continue;
    }
    for (std::size_t i = 0; i < result.count; ++i) store(chunk[i]);
    wanted = want();
  }
  return wanted == 0;
}

bool ByteLink::readStr(std::string& s, int wanted, int timeoutSec) {
  std::string got;
  const bool ok = poll(
      timeoutSec,
      [&]() -> std::ptrdiff_t {
        return wanted == 0 ? kUntilTimeOut : wanted - static_cast<std::ptrdiff_t>(got.size());
      },
      [&](std::uint8_t byte) { got.push_back(static_cast<char>(byte)); });
  s = ok ? std::move(got) : std::string();
  return ok;
}

bool ByteLink::readBytes(std::span<std::uint8_t> data, int wanted, int timeoutSec) {
  std::ptrdiff_t count = 0;
  return poll(
      timeoutSec, [&]() -> std::ptrdiff_t { return wanted == 0 ? kUntilTimeOut : wanted - count; },
      [&](std::uint8_t byte) {
        if (static_cast<std::size_t>(count) < data.size()) data[static_cast<std::size_t>(count)] = byte;
        ++count;
      });
}

bool ByteLink::readAnswer(std::string& s, std::size_t size, int timeoutSec, const AnswerTest& isAnswer) {
  std::string window;  // the last `size` bytes taken
  std::optional<LinkEnv::Clock::time_point> deadline;
  const bool ok = poll(
      timeoutSec,
      [&]() -> std::ptrdiff_t {
        if (!deadline) deadline = env_.now() + std::chrono::seconds(std::max(timeoutSec, 0));
        if (window.size() < size) return static_cast<std::ptrdiff_t>(size - window.size());
        if (isAnswer(window)) return 0;
        // Bytes that keep coming hold the countdown up; the clock still ends the wait.
        return env_.now() < *deadline ? 1 : -1;
      },
      [&](std::uint8_t byte) {
        if (window.size() == size) window.erase(0, 1);
        window.push_back(static_cast<char>(byte));
      });
  s = ok ? std::move(window) : std::string();
  return ok;
}

}  // namespace kelmore::link
