// What the device commands report against modules that answer late or drop the line: ReWrite to RAM and
// flash, Auto Execute, Port Check and the image tool's Write, each after the presence check, over the serial
// link and TCP, on virtual time. None says it completed unless the module took the whole transfer and
// answered the command's last query; a healthy module, and one answering just within the waits, complete.
// Layer: tests (plain C++).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "../link/rig.h"
#include "common/framing.h"
#include "common/prtline.h"
#include "imagetool/imagedownload.h"
#include "mainwindow/deviceadapter.h"
#include "mainwindow/macrocommands.h"
#include "mainwindow/portcheck.h"

namespace kelmore::mainwindow {
namespace {

using Bytes = std::vector<std::uint8_t>;
using link::testkit::ReplyLine;
using link::testkit::Rig;

enum class Command { PortCheck, RewriteRam, RewriteFrom, AutoExec, ImageWrite };

const char* commandName(Command command) {
  switch (command) {
    case Command::PortCheck:
      return "Port Check";
    case Command::RewriteRam:
      return "ReWrite RAM";
    case Command::RewriteFrom:
      return "ReWrite FROM";
    case Command::AutoExec:
      return "Auto Execute";
    case Command::ImageWrite:
      return "image Write";
  }
  return "";
}

struct Flow {
  Command command = Command::PortCheck;
  bool tcp = false;
  int area = 0;  // ReWrite FROM and Auto Execute
  std::string model = "PX-5200";
  Bytes code{0x41};  // ReWrite
};

// The module's answers in a flow, in order: the check's two, then the command's. The wait in seconds the
// flow reads each within; 0 for the answer to the user-mode command the image file carries, never read.
std::vector<int> answerWaitsSec(Command command) {
  switch (command) {
    case Command::PortCheck:
      return {2, 2};
    case Command::ImageWrite:
      return {2, 2, 0, 20};
    default:
      return {2, 2, 2, 20};
  }
}

// A flash image list as the image tool exports it: user mode, one image into flash, user mode off.
std::string imageFile() {
  Bytes image{0x1F, 0x28, 0x65, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00};
  for (int i = 0; i < 0x20; ++i) image.push_back(static_cast<std::uint8_t>(i * 7));
  return prtLine(kUserModeIn, true) + "\r\n" + prtLine(image, true) + "\r\n" + prtLine(kUserModeOut, true) +
         "\r\n";
}

struct Faults {
  std::vector<std::optional<int>> delaysMs;  // the n-th answer's delay; nothing: never sent
  std::optional<std::size_t> dropAt;         // wire bytes the module takes before the line goes
  bool hangUpSeen = false;                   // serial: the port reports the drop (else it goes unnoticed)
};

struct Trace {
  bool completed = false;
  std::string message;
  Bytes moduleWire;  // what the module took
  Bytes linkBytes;   // what the link sent
  std::vector<ReplyLine::Answer> answers;
  std::vector<std::size_t> answerEnds;
};

const std::string kNoAnswerText = checkFailureText(CheckOutcome::NoAnswer);

// The window's way: the presence check, then the command on the checked device.
Trace run(const Flow& flow, const Faults& faults) {
  sim::ModuleConfig module;
  module.blockDownload = flow.model == "WMR-STD";
  Rig rig(module);
  Px5000Device device(*rig.px);
  configureLink(device, flow.tcp ? PortChoice{"TCP", "", "38400,n,8,1", "127.0.0.1", "10000"}
                                 : PortChoice{"COM1", "", "38400,n,8,1", "", ""});
  if (flow.tcp) {
    rig.socket->replyDelaysMs = faults.delaysMs;
    rig.socket->lostAfter = faults.dropAt;
  } else {
    rig.device->replyDelaysMs = faults.delaysMs;
    (faults.hangUpSeen ? rig.device->hangUpAfter : rig.device->lostAfter) = faults.dropAt;
  }

  Trace r;
  const ModuleCheck check = probeModule(device, flow.tcp);
  if (check.outcome != CheckOutcome::Ok) {
    r.message = checkFailureText(check.outcome);
  } else if (flow.command == Command::PortCheck) {
    r.completed = true;
  } else if (flow.command == Command::ImageWrite) {
    const std::string file = imageFile();
    const imagetool::DownloadResult result = imagetool::sendCommandFile(file, file.size(), device);
    r.completed = result.completed;
    r.message = result.message;
  } else {
    const CommandResult result = flow.command == Command::AutoExec
                                     ? autoExecSequence(device, flow.area)
                                     : rewriteSequence(device, flow.area, flow.model, flow.code);
    r.completed = result.ok;
    r.message = result.error;
  }
  EXPECT_FALSE(rig.px->isOpen());
  if (flow.tcp) {
    r.moduleWire = rig.socket->wire();
    r.linkBytes = rig.socket->linkBytes;
    r.answers = rig.socket->line().answers();
    r.answerEnds = rig.socket->answerEnds;
  } else {
    r.moduleWire = rig.device->wire();
    r.linkBytes = rig.device->linkBytes;
    r.answers = rig.device->line().answers();
    r.answerEnds = rig.device->answerEnds;
  }
  return r;
}

bool startsWith(const Bytes& whole, const Bytes& head) {
  return head.size() <= whole.size() && std::equal(head.begin(), head.end(), whole.begin());
}

// What a flow must report, from the faults alone: it completes only when every answer it reads comes
// within its wait and the line holds. Without a drop, nothing is sent after the first answer that did not
// come (the check asks both its queries first); `stopAt` is where the bytes sent end.
struct Expected {
  bool completed;
  std::optional<std::size_t> stopAt;
};

Expected model(const Flow& flow, const Faults& faults, const std::vector<std::size_t>& ends) {
  const std::vector<int> waits = answerWaitsSec(flow.command);
  std::optional<std::size_t> firstMissing;
  for (std::size_t k = 0; k < waits.size() && !firstMissing; ++k) {
    const std::optional<int> delay = k < faults.delaysMs.size() ? faults.delaysMs[k] : 0;
    if (waits[k] > 0 && (!delay || *delay >= waits[k] * 1000)) firstMissing = k;
  }
  const std::size_t checkEnd = ends[1];
  bool dropped = faults.dropAt.has_value();
  // On TCP the check has a connection of its own: one closed just after it took the second query loses
  // only an answer still on its way.
  if (flow.tcp && faults.dropAt == checkEnd) dropped = faults.delaysMs.size() > 1 && faults.delaysMs[1] != 0;
  Expected e{!firstMissing && !dropped, std::nullopt};
  if (!faults.dropAt)
    e.stopAt = !firstMissing ? ends.back() : *firstMissing < 2 ? checkEnd : ends[*firstMissing];
  return e;
}

std::string describe(const Flow& flow, const Faults& faults) {
  std::ostringstream text;
  text << commandName(flow.command) << (flow.tcp ? " over TCP" : " over serial") << ", area " << flow.area
       << ", model " << flow.model << ", " << flow.code.size() << " code bytes; answer delays";
  for (const auto& delay : faults.delaysMs) {
    if (delay)
      text << " " << *delay;
    else
      text << " never";
  }
  if (faults.dropAt)
    text << "; the line " << (faults.hangUpSeen && !flow.tcp ? "hangs up" : "goes") << " after "
         << *faults.dropAt << " bytes";
  return text.str();
}

// The outcome against the model, and against what the module and the link did.
void checkRun(const Flow& flow, const Faults& faults, const Trace& healthy) {
  SCOPED_TRACE(describe(flow, faults));
  const Trace r = run(flow, faults);
  const Expected expected = model(flow, faults, healthy.answerEnds);
  EXPECT_EQ(r.completed, expected.completed) << r.message;
  if (r.completed) {
    // The module took the whole transfer and the link read its answer to the last query whole.
    EXPECT_EQ(r.moduleWire, healthy.moduleWire);
    ASSERT_EQ(r.answers.size(), healthy.answers.size());
    EXPECT_TRUE(r.answers.back().readWhole.has_value());
  } else {
    EXPECT_TRUE(r.message == kNoAnswerText || r.message == link::kTransferFailed) << r.message;
    if (r.message == kNoAnswerText) {
      EXPECT_LE(r.linkBytes.size(), healthy.answerEnds[1]);
    }
  }
  EXPECT_TRUE(startsWith(healthy.linkBytes, r.linkBytes)) << "sent what the command never sends";
  if (expected.stopAt) {
    EXPECT_EQ(r.linkBytes.size(), *expected.stopAt) << "bytes sent";
  }
}

Trace healthyRun(const Flow& flow) {
  const Trace r = run(flow, {});
  EXPECT_TRUE(r.completed) << r.message;
  EXPECT_EQ(r.answerEnds.size(), answerWaitsSec(flow.command).size());
  return r;
}

// --- generated cases ---

constexpr std::uint32_t kSeed = 20251212;
constexpr int kCases = 600;

// A delay of one of the kinds that matter for an answer read within `waitMs`: at once, somewhere within,
// just within (the last polls of the wait), at or just past its end, long past, or never.
std::optional<int> pickDelay(std::mt19937& rng, int waitMs) {
  const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  auto within = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  switch (kind) {
    case 0:
    case 1:
    case 2:
      return 0;
    case 3:
    case 4:
      return within(1, waitMs - 200);
    case 5:
    case 6:
      return waitMs - 150;
    case 7:
      return within(waitMs, waitMs + 500);
    case 8:
      return within(waitMs, 3 * waitMs);
    default:
      return std::nullopt;
  }
}

Flow pickFlow(std::mt19937& rng) {
  Flow flow;
  flow.command = static_cast<Command>(std::uniform_int_distribution<int>(0, 4)(rng));
  flow.tcp = std::bernoulli_distribution(0.5)(rng);
  static const char* const kModels[] = {"PX-5200", "PX-*", "WMR-STD"};
  flow.model = kModels[std::uniform_int_distribution<int>(0, 2)(rng)];
  if (flow.command == Command::RewriteRam) flow.area = 0;
  if (flow.command == Command::RewriteFrom) flow.area = std::uniform_int_distribution<int>(1, 4)(rng);
  if (flow.command == Command::AutoExec) flow.area = std::uniform_int_distribution<int>(0, 4)(rng);
  flow.code.resize(std::uniform_int_distribution<std::size_t>(1, 200)(rng));
  for (auto& byte : flow.code) byte = static_cast<std::uint8_t>(rng());
  return flow;
}

Faults pickFaults(std::mt19937& rng, const Flow& flow, const Trace& healthy) {
  Faults faults;
  const std::vector<int> waits = answerWaitsSec(flow.command);
  if (std::bernoulli_distribution(0.3)(rng)) {
    // A module as slow for every answer, measured against the check's waits, the shortest.
    const std::optional<int> delay = pickDelay(rng, 2000);
    faults.delaysMs.assign(waits.size(), delay);
  } else {
    for (int waitSec : waits) faults.delaysMs.push_back(waitSec > 0 ? pickDelay(rng, waitSec * 1000) : 0);
  }
  if (std::bernoulli_distribution(0.5)(rng)) {
    const std::size_t total = healthy.moduleWire.size();
    faults.dropAt = std::uniform_int_distribution<std::size_t>(0, total - 1)(rng);
    faults.hangUpSeen = !flow.tcp && std::bernoulli_distribution(0.5)(rng);
  }
  return faults;
}

TEST(Outcomes, generated_slow_modules_and_dropped_lines_never_read_as_completed) {
  std::mt19937 rng(kSeed);
  int completed = 0;
  for (int i = 0; i < kCases; ++i) {
    const Flow flow = pickFlow(rng);
    const Trace healthy = healthyRun(flow);
    const Faults faults = pickFaults(rng, flow, healthy);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", case " << i);
    checkRun(flow, faults, healthy);
    completed += model(flow, faults, healthy.answerEnds).completed ? 1 : 0;
    if (HasFailure()) break;  // the first failing case, with its seed and step, is the one to read
  }
  // The sweep reaches both sides of the line.
  if (!HasFailure()) {
    EXPECT_GT(completed, kCases / 20);
    EXPECT_LT(completed, kCases - kCases / 20);
  }
}

// --- named cases ---

struct NamedCase {
  const char* name;
  Flow flow;
  Faults faults;
};

Flow flowOf(Command command, bool tcp, int area = 0, std::string model = "PX-5200") {
  Flow flow;
  flow.command = command;
  flow.tcp = tcp;
  flow.area = area;
  flow.model = std::move(model);
  flow.code.assign(121, 0x30);
  return flow;
}

Faults everyAnswer(std::optional<int> delayMs, std::optional<std::size_t> dropAt = std::nullopt) {
  Faults faults;
  faults.delaysMs.assign(4, delayMs);
  faults.dropAt = dropAt;
  faults.hangUpSeen = true;
  return faults;
}

const NamedCase kNamed[] = {
    // A module 2.5 s late: the check's first answer came while the second query waited.
    {"port_check_of_a_module_past_the_wait", flowOf(Command::PortCheck, false), everyAnswer(2500)},
    {"rewrite_ram_of_a_module_past_the_wait", flowOf(Command::RewriteRam, false), everyAnswer(2500)},
    // The same module hanging up part-way.
    {"rewrite_ram_slow_and_hanging_up", flowOf(Command::RewriteRam, false), everyAnswer(2500, 100)},
    {"rewrite_from1_slow_and_hanging_up", flowOf(Command::RewriteFrom, false, 1, "PX-*"),
     everyAnswer(2500, 600)},
    {"auto_execute_from1_slow_and_hanging_up", flowOf(Command::AutoExec, false, 1), everyAnswer(2500, 25)},
    {"image_write_slow_and_hanging_up", flowOf(Command::ImageWrite, false), everyAnswer(2500, 200)},
    // Over TCP, a module that closes during the check's second query.
    {"tcp_port_check_closed_in_the_second_query", flowOf(Command::PortCheck, true), everyAnswer(0, 8)},
    {"tcp_rewrite_ram_closed_in_the_second_query", flowOf(Command::RewriteRam, true), everyAnswer(0, 8)},
    {"tcp_rewrite_from_closed_in_the_second_query", flowOf(Command::RewriteFrom, true, 2, "PX-*"),
     everyAnswer(0, 9)},
    {"tcp_auto_execute_closed_in_the_second_query", flowOf(Command::AutoExec, true, 3), everyAnswer(0, 9)},
    {"tcp_image_write_closed_in_the_second_query", flowOf(Command::ImageWrite, true), everyAnswer(0, 8)},
    // Healthy, and just within the waits: these complete.
    {"serial_healthy", flowOf(Command::RewriteRam, false), everyAnswer(0)},
    {"serial_just_within", flowOf(Command::ImageWrite, false), everyAnswer(1850)},
    {"tcp_just_within", flowOf(Command::RewriteFrom, true, 4, "WMR-STD"), everyAnswer(1850)},
};

class Named : public testing::TestWithParam<NamedCase> {};

TEST_P(Named, reports_only_what_the_module_did) {
  const NamedCase& c = GetParam();
  const Trace healthy = healthyRun(c.flow);
  checkRun(c.flow, c.faults, healthy);
}

INSTANTIATE_TEST_SUITE_P(outcomes, Named, testing::ValuesIn(kNamed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Outcomes, a_check_that_fails_on_an_answer_shows_the_no_module_box) {
  // A half name (the second answer missing) fails the check as no answer at all does.
  for (const bool tcp : {false, true}) {
    Faults halfName;
    halfName.delaysMs = {0, std::nullopt};
    const Trace half = run(flowOf(Command::PortCheck, tcp), halfName);
    EXPECT_FALSE(half.completed);
    EXPECT_EQ(half.message, kNoAnswerText);
    const Trace silent = run(flowOf(Command::PortCheck, tcp), everyAnswer(std::nullopt));
    EXPECT_EQ(silent.message, kNoAnswerText);
  }
}

}  // namespace
}  // namespace kelmore::mainwindow
