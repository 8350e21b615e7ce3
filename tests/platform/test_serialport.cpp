// Serial port tests against real pseudo-terminals: exclusive open, settings, bounded reads, writes and waits.
// Layer: tests (plain C++).
#include "platform/serialport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../common/tempfolder.h"

namespace kelmore::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// These tests measure real time on a real pseudo-terminal, and run alone. A wait for bytes ends as soon
// as they are in, so its limit is generous; a call may overrun its own deadline on a busy machine by
// this much, which still tells a bounded wait from one of seconds or none at all.
constexpr std::chrono::milliseconds kArrival = 10s;
// Two seconds of slack is added to every upper bound below, so a 150 ms wait passes if it takes
// from 150 ms up to just under 2150 ms.
constexpr std::chrono::milliseconds kOverrun = 2s;

// The master end of a pseudo-terminal; the port under test opens its slave path.
class Pty {
 public:
  Pty() {
    // The master is non-blocking, so receive reads only what poll has reported and never parks the
    // test. O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
    // terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    // The slave path is filled only when opening, granting and unlocking all succeed; every test
    // asserts on it before use.
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) slave_ = ::ptsname(master_);
  }
  ~Pty() { closeMaster(); }
  // Copying is refused because two copies would close the same master descriptor.
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& slavePath() const { return slave_; }
  int master() const { return master_; }
  // Closing the master is how a test hangs up the line. Resetting to -1 keeps the destructor from
  // closing the number a second time.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  void send(const std::string& text) {
    // ASSERT_* needs a function returning void, which is why send reports nothing back.
    ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // What arrives within `wait`, returning early once `want` bytes are in.
  std::string receive(std::size_t want, std::chrono::milliseconds wait = kArrival) {
    std::string got;
    const auto end = Clock::now() + wait;
    // The loop ends on whichever comes first. At the end of interrupted_waits_carry_on, receive(3)
    // gets only the two bytes of "ok", so it polls on until the full kArrival deadline.
    while (Clock::now() < end && got.size() < want) {
      pollfd pfd{master_, POLLIN, 0};
      // Polling in 10 ms slices keeps the deadline checked often. A poll that times out or is
      // interrupted just goes round again.
      if (::poll(&pfd, 1, 10) <= 0) continue;
      char buffer[4096];
      // One read takes up to 4096 bytes, so the result can be longer than want if more was already
      // queued.
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

class SerialPortTest : public testing::Test {
 protected:
  // Stops the test before any port call when no pseudo-terminal could be made.
  void SetUp() override { ASSERT_FALSE(pty.slavePath().empty()) << "no pseudo-terminal"; }
  // Default-constructed settings are the 38400 8N1 with CTS flow case that kApplied checks on the
  // device.
  void openDefault() { ASSERT_EQ(port.open(pty.slavePath(), SerialSettings{}), PortError::None); }

  // pty is declared before port, so port is destroyed first and releases the slave while the
  // master is still open.
  Pty pty;
  SerialPort port;
};

// The span views the string's bytes without copying and is valid only while the string lives.
// bytesOf("ok") builds a temporary that lasts until the end of the full expression, which covers
// the write call.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct RefusedCase {
  const char* name;
  SerialSettings settings;
};

// Each case breaks one field of an otherwise valid setting; the fields are baud, parity letter,
// data bits, stop bits and CTS flow. The upper-case 'N' case shows that parity letters are
// case-sensitive.
const RefusedCase kRefused[] = {
    {"baud_not_a_standard_rate", {12345, 'n', 8, 1, true}}, {"nine_data_bits", {38400, 'n', 9, 1, true}},
    {"four_data_bits", {38400, 'n', 4, 1, true}},           {"unknown_parity", {38400, 'x', 8, 1, true}},
    {"upper_case_parity", {38400, 'N', 8, 1, true}},        {"three_stop_bits", {38400, 'n', 8, 3, true}},
};

class RefusedSettings : public testing::TestWithParam<RefusedCase> {};

// A refused setting must not leave the exclusive hold behind.
TEST_P(RefusedSettings, give_setup_and_leave_the_port_closed_and_free) {
  Pty pty;
  ASSERT_FALSE(pty.slavePath().empty());
  SerialPort port;
  EXPECT_EQ(port.open(pty.slavePath(), GetParam().settings), PortError::Setup);
  EXPECT_FALSE(port.isOpen());
  SerialPort other;
  // A second port opening without error proves that the failed open released the device.
  EXPECT_EQ(other.open(pty.slavePath(), SerialSettings{}), PortError::None);
}

// The generator turns each case name into the test name, so names must be unique valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(open, RefusedSettings, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Missing and busy are reported before the settings are examined: even settings that are refused
// yield NotFound or Busy here.
TEST(SerialPortOpen, a_missing_or_busy_port_reads_as_such_whatever_the_settings) {
  const SerialSettings refused{12345, 'n', 8, 1, true};
  SerialPort port;
  EXPECT_EQ(port.open("/dev/kelmore-no-such-port", refused), PortError::NotFound);
  Pty pty;
  ASSERT_FALSE(pty.slavePath().empty());
  SerialPort holder;
  ASSERT_EQ(holder.open(pty.slavePath(), SerialSettings{}), PortError::None);
  // Busy, because holder still has the device open exclusively.
  EXPECT_EQ(port.open(pty.slavePath(), refused), PortError::Busy);
  EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortOpen, tells_missing_and_non_terminal_devices_apart) {
  SerialPort port;
  EXPECT_EQ(port.open("/dev/kelmore-no-such-port", SerialSettings{}), PortError::NotFound);
  const testkit::TempFolder folder("kelmore-serial");
  const auto file = folder / "plain-file";
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  // A regular file is not a terminal and reads as NotFound, like a path that does not exist.
  EXPECT_EQ(port.open(file.string(), SerialSettings{}), PortError::NotFound);
  EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, second_open_is_busy_until_the_first_closes) {
  openDefault();
  SerialPort second;
  EXPECT_EQ(second.open(pty.slavePath(), SerialSettings{}), PortError::Busy);
  EXPECT_FALSE(second.isOpen());
  port.close();
  EXPECT_FALSE(port.isOpen());
  // After the first port closes, the same path opens without error.
  EXPECT_EQ(second.open(pty.slavePath(), SerialSettings{}), PortError::None);
}

TEST_F(SerialPortTest, exclusive_mode_is_set_while_open_and_cleared_by_close) {
  openDefault();
  // If exclusive mode refuses even this open, the flag cannot be read, so the test skips instead
  // of failing.
  const int probe = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);  // root passes TIOCEXCL
  if (probe < 0) GTEST_SKIP() << "exclusive mode keeps even the probe out";
  int exclusive = 0;
  // TIOCGEXCL writes 1 into the int while another descriptor holds exclusive mode.
  ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  port.close();
  // The probe stays open across close, so the same descriptor sees the flag go back to 0.
  ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(probe);
}

TEST(SerialPortOpen, tells_no_permission_apart) {
  Pty pty;
  ASSERT_FALSE(pty.slavePath().empty());
  if (::geteuid() != 0) {
    // An ordinary user is refused a file without rights; root is not, so root tests as nobody below.
    const testkit::TempFolder folder("kelmore-serial");
    const auto file = folder / "no-rights";
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    ::chmod(file.c_str(), 0);
    SerialPort port;
    EXPECT_EQ(port.open(file.string(), SerialSettings{}), PortError::NoPermission);
    return;
  }
  // Mode 0600 leaves rights with the owner alone, which grantpt made the calling root user, so
  // nobody gets none.
  ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user";
  // Privileges are dropped in a child, because setuid cannot be undone and would cripple the rest
  // of the test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is set first, since after setuid the process may no longer change it. Exit code 2
    // marks a failed drop, apart from exit code 1 for a wrong open result.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    SerialPort port;
    ::_exit(port.open(pty.slavePath(), SerialSettings{}) == PortError::NoPermission ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child exits 0 only when open reported NoPermission.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct SettingsCase {
  const char* name;
  SerialSettings settings;
  speed_t speed;
  tcflag_t frame;  // stop bits and CRTSCTS as they must stand (a pty pins size and parity to 8N)
};

// The second case expects only CSTOPB among the checked bits, since it asks for two stop bits and
// no flow control. Its 7 data bits and even parity cannot be checked on a pty.
const SettingsCase kApplied[] = {
    {"default_38400_8n1_cts", {}, B38400, CRTSCTS},
    {"9600_7e2_no_flow", {9600, 'e', 7, 2, false}, B9600, CSTOPB},
    {"115200_8o1_cts", {115200, 'o', 8, 1, true}, B115200, CRTSCTS},
};

class AppliedSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(AppliedSettings, reach_the_device_raw) {
  Pty pty;
  ASSERT_FALSE(pty.slavePath().empty());
  SerialPort port;
  ASSERT_EQ(port.open(pty.slavePath(), GetParam().settings), PortError::None);
  // Attributes are read through a separate descriptor, so they show what reached the device.
  const int probe = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(probe, &tio), 0);
  ::close(probe);
  EXPECT_EQ(cfgetospeed(&tio), GetParam().speed);
  // Only the stop-bit and hardware-flow bits are compared; the default case expects CRTSCTS alone.
  EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), GetParam().frame);
  // Raw input: no line editing, no echo and no signal characters.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  // With software flow control and CR translation off, control bytes and carriage returns pass
  // unchanged, as the next test checks.
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
}

INSTANTIATE_TEST_SUITE_P(open, AppliedSettings, testing::ValuesIn(kApplied),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortTest, bytes_pass_both_ways_unchanged) {
  openDefault();
  // The length is given explicitly because the text holds a zero byte; without it the constructor
  // would stop at that byte.
  const std::string out("\x1f\x28\x65\x01\x49\x4e\r\n\x03\x11\x13\x00\xff", 13);
  const IoResult sent = port.write(bytesOf(out));
  EXPECT_EQ(sent.error, PortError::None);
  EXPECT_EQ(sent.count, out.size());
  EXPECT_EQ(pty.receive(out.size()), out);

  const std::string in("\r\n\x00\x7f\x11", 5);
  pty.send(in);
  std::vector<std::uint8_t> buffer(in.size());
  // The peer's bytes are written before the read starts, so the read must return all five well
  // before kArrival.
  const IoResult got = port.read(buffer, kArrival);
  EXPECT_EQ(got.error, PortError::None);
  ASSERT_EQ(got.count, in.size());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), in);
}

TEST_F(SerialPortTest, read_time_out_is_a_short_count_after_the_time_out) {
  openDefault();
  pty.send("ab");
  std::vector<std::uint8_t> buffer(6);
  const auto start = Clock::now();
  // Fewer bytes than asked by the deadline is no error, just a short count: 2 of 6, after at least
  // 150 ms.
  const IoResult got = port.read(buffer, 150ms);
  const auto took = Clock::now() - start;
  EXPECT_EQ(got.error, PortError::None);
  EXPECT_EQ(got.count, 2u);
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 150ms + kOverrun);

  // A zero time-out with nothing pending returns at once, with a count of 0 and no error.
  const IoResult none = port.read(buffer, 0ms);
  EXPECT_EQ(none.error, PortError::None);
  EXPECT_EQ(none.count, 0u);
}

TEST_F(SerialPortTest, read_gathers_bytes_that_arrive_in_pieces) {
  openDefault();
  // The three pieces arrive about 30 ms apart, about 90 ms in all, so the read must keep gathering
  // until it has 6 bytes or its 2000 ms pass.
  std::thread peer([&] {
    for (const char* piece : {"12", "345", "6"}) {
      std::this_thread::sleep_for(30ms);
      pty.send(piece);
    }
  });
  std::vector<std::uint8_t> buffer(6);
  const IoResult got = port.read(buffer, 2000ms);
  // The thread must be joined before it is destroyed, or std::terminate runs.
  peer.join();
  EXPECT_EQ(got.error, PortError::None);
  ASSERT_EQ(got.count, 6u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "123456");
}

// A timer signal without SA_RESTART breaks every blocking call; the port must carry on regardless.
class SignalStorm {
 public:
  SignalStorm() {
    // The zeroed sa_flags leave out SA_RESTART, so each signal makes a blocking call fail with
    // EINTR.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &previous_);
    // The first signal comes after 3000 µs, then one every 3 ms.
    itimerval every{{0, 3000}, {0, 3000}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
  }
  // The timer is stopped before the old action is restored, so no SIGALRM can arrive under that
  // action.
  ~SignalStorm() {
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
};

TEST_F(SerialPortTest, interrupted_waits_carry_on) {
  openDefault();
  std::vector<std::uint8_t> buffer(3);
  {
    SignalStorm storm;
    std::thread peer([&] {
      std::this_thread::sleep_for(100ms);
      pty.send("xyz");
    });
    const IoResult got = port.read(buffer, 2000ms);
    peer.join();
    EXPECT_EQ(got.error, PortError::None);
    EXPECT_EQ(got.count, 3u);

    const auto start = Clock::now();
    const IoResult idle = port.read(buffer, 100ms);
    EXPECT_EQ(idle.error, PortError::None);
    EXPECT_EQ(idle.count, 0u);
    EXPECT_GE(Clock::now() - start, 100ms);

    // With CTS forced low the write must wait. The raise thread lifts CTS after 60 ms, well inside
    // the write's 2000 ms.
    port.injectCts(false);
    std::thread raise([&] {
      std::this_thread::sleep_for(60ms);
      port.injectCts(true);
    });
    const IoResult sent = port.write(bytesOf("ok"), 2000ms);
    raise.join();
    EXPECT_EQ(sent.error, PortError::None);
    EXPECT_EQ(sent.count, 2u);
  }
  // Asks for 3 but only the two bytes of "ok" come, so this waits out kArrival before comparing.
  EXPECT_EQ(pty.receive(3), "ok");

  // Signals while the queue is full must not stretch the stall limit.
  SignalStorm storm;
  // 4 << 20 is 4194304 bytes, far more than the pseudo-terminal queue holds while nobody reads the
  // master.
  const std::vector<std::uint8_t> block(4 << 20, 0x55);
  const auto start = Clock::now();
  const IoResult stalled = port.write(block, 150ms);
  EXPECT_EQ(stalled.error, PortError::Stalled);
  EXPECT_LT(Clock::now() - start, 150ms + kOverrun);
}

TEST_F(SerialPortTest, write_to_a_peer_that_never_reads_stalls_within_the_limit) {
  openDefault();
  const std::vector<std::uint8_t> block(4 << 20, 0x55);
  const auto start = Clock::now();
  const IoResult sent = port.write(block, 150ms);
  const auto took = Clock::now() - start;
  EXPECT_EQ(sent.error, PortError::Stalled);
  // Some bytes went in before the queue filled, but not all of them.
  EXPECT_GT(sent.count, 0u);
  EXPECT_LT(sent.count, block.size());
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 150ms + kOverrun);
}

// The pseudo-terminal reads as CTS high. An injected value overrides it, and nullopt goes back to
// the device's own reading.
TEST_F(SerialPortTest, pseudo_terminal_reports_cts_and_injection_overrides_it) {
  openDefault();
  EXPECT_TRUE(port.cts());
  port.injectCts(false);
  EXPECT_FALSE(port.cts());
  port.injectCts(std::nullopt);
  EXPECT_TRUE(port.cts());
}

TEST_F(SerialPortTest, cts_held_low_stalls_a_write_with_nothing_sent) {
  openDefault();
  port.injectCts(false);
  const auto start = Clock::now();
  const IoResult sent = port.write(bytesOf("abc"), 100ms);
  const auto took = Clock::now() - start;
  EXPECT_EQ(sent.error, PortError::Stalled);
  EXPECT_EQ(sent.count, 0u);
  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, 100ms + kOverrun);
  // A short 50 ms look confirms that nothing reached the master.
  EXPECT_EQ(pty.receive(1, 50ms), "");
}

TEST(SerialPortCts, low_cts_does_not_hold_a_port_without_flow_control) {
  Pty pty;
  ASSERT_FALSE(pty.slavePath().empty());
  SerialPort port;
  SerialSettings settings;
  // With CTS flow off, an injected low CTS must be ignored and all three bytes sent.
  settings.ctsFlow = false;
  ASSERT_EQ(port.open(pty.slavePath(), settings), PortError::None);
  port.injectCts(false);
  const IoResult sent = port.write(bytesOf("abc"), 100ms);
  EXPECT_EQ(sent.error, PortError::None);
  EXPECT_EQ(sent.count, 3u);
  EXPECT_EQ(pty.receive(3), "abc");
}

TEST_F(SerialPortTest, hang_up_is_reported_by_write_and_read) {
  openDefault();
  // Closing the master hangs up the line the port holds.
  pty.closeMaster();
  const IoResult sent = port.write(bytesOf("abc"), 200ms);
  EXPECT_EQ(sent.error, PortError::HungUp);
  std::vector<std::uint8_t> buffer(4);
  const auto start = Clock::now();
  // The read must see the hang-up and return at once, not after its kStallLimit time-out.
  const IoResult got = port.read(buffer, kStallLimit);
  EXPECT_EQ(got.error, PortError::HungUp);
  EXPECT_LT(Clock::now() - start, kOverrun);  // at once, not at the end of its time-out
}

TEST_F(SerialPortTest, drain_returns_once_the_bytes_have_left) {
  openDefault();
  ASSERT_EQ(port.write(bytesOf("drained")).error, PortError::None);
  const auto start = Clock::now();
  EXPECT_EQ(port.drain(kStallLimit), PortError::None);
  EXPECT_LT(Clock::now() - start, kOverrun);  // once the bytes have left, not at the limit
  EXPECT_EQ(pty.receive(7), "drained");
}

TEST_F(SerialPortTest, purge_drops_pending_input) {
  openDefault();
  pty.send("stale");
  std::this_thread::sleep_for(200ms);  // for "stale" to reach the port's side
  port.purge();
  pty.send("new");
  std::vector<std::uint8_t> buffer(3);
  const IoResult got = port.read(buffer, kArrival);
  // The cast to long allows the iterator arithmetic; only the got.count bytes actually read are
  // compared.
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(got.count)), "new");
}

TEST_F(SerialPortTest, purge_input_drops_what_came_in_and_keeps_what_goes_out) {
  openDefault();
  // Written before the purge, not yet read by the peer.
  ASSERT_EQ(port.write(bytesOf("keep")).count, 4u);
  pty.send("stale");
  std::this_thread::sleep_for(200ms);  // for "stale" to reach the port's side
  // Only the input side is dropped here: "keep", written earlier, still has to reach the peer.
  port.purgeInput();
  pty.send("new");
  std::vector<std::uint8_t> buffer(3);
  const IoResult got = port.read(buffer, kArrival);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(got.count)), "new");
  EXPECT_EQ(pty.receive(4), "keep");
}

// On a port that was never opened, write, read and drain fail with Io, cts reads false, and purge,
// purgeInput and close do nothing.
TEST(SerialPortClosed, calls_on_a_closed_port_fail_at_once) {
  SerialPort port;
  std::vector<std::uint8_t> buffer(2);
  EXPECT_EQ(port.write(bytesOf("a")).error, PortError::Io);
  EXPECT_EQ(port.read(buffer, 1000ms).error, PortError::Io);
  EXPECT_EQ(port.drain(), PortError::Io);
  EXPECT_FALSE(port.cts());
  port.purge();
  port.purgeInput();
  port.close();
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace kelmore::platform
