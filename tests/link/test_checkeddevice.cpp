// The checked device on PX5000: a step counts as sent only when the device object kept no link error and
// raised no DeviceError for it, whichever command sequence it belongs to; a query only when the module
// answered it.
// Layer: tests of the link (plain C++, no Qt).
#include "link/checkeddevice.h"

#include <gtest/gtest.h>

#include <functional>

#include "rig.h"

namespace kelmore::link {
namespace {

using testkit::Rig;

struct StepCase {
  const char* name;
  std::function<bool(CheckedDevice&)> step;
  bool sent;  // the step reports sent, and bytes of it reached the module
};

const StepCase kSteps[] = {
    {"one_byte", [](CheckedDevice& d) { return d.ifOut(0x41); }, true},
    {"user_mode_in", [](CheckedDevice& d) { return d.userModeIn(); }, true},
    {"auto_start_switch", [](CheckedDevice& d) { return d.writeMemorySw(kAutoStartSwitch, macroNumber(2)); },
     true},
    {"macro_run", [](CheckedDevice& d) { return d.MacroGo(macroNumber(0), 0, 0); }, true},
    {"push_through", [](CheckedDevice& d) { return d.dummyWrite(kPushThroughBytes); }, true},
    // Refused arguments: nothing of the command goes out.
    {"switch_value_past_a_byte", [](CheckedDevice& d) { return d.writeMemorySw(kAutoStartSwitch, 256); },
     false},
    {"macro_number_past_a_byte", [](CheckedDevice& d) { return d.MacroGo(macroNumber(128), 0, 0); }, false},
    {"empty_text", [](CheckedDevice& d) { return d.printText(""); }, false},
};

class Step : public testing::TestWithParam<StepCase> {};

TEST_P(Step, counts_as_sent_only_without_an_error) {
  Rig rig;
  CheckedPx5000 device(*rig.px);
  ASSERT_TRUE(device.ifOpen());
  rig.sent();
  EXPECT_EQ(GetParam().step(device), GetParam().sent);
  EXPECT_EQ(!rig.sent().empty(), GetParam().sent);
  device.ifClose();
  EXPECT_FALSE(device.isOpen());
}

INSTANTIATE_TEST_SUITE_P(link, Step, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// A query counts only when the module answers it, in full, after it was sent and within its wait; the
// query that ends a transfer only with a dot-size answer. A module that took the bytes answers; one that
// went deaf, answers in part or late, did not take them, and neither an answer left from before nor one
// of another kind tells otherwise.
struct AnswerCase {
  const char* name;
  bool silent;
  std::string before;  // queued before the query goes out
  std::string after;   // queued once it went out, in place of the module's own answer
  int afterDelayMs;
  bool userModeTaken;
  bool confirmed;
};

const AnswerCase kAnswers[] = {
    {"answered", false, "", "", 0, true, true},
    {"answered_just_within_the_wait", true, "", "X: 256", 1850, true, true},
    {"silent", true, "", "", 0, false, false},
    {"part_of_the_answer", true, "", "X:", 0, false, false},
    {"past_the_short_wait", true, "", "X: 256", 2000, false, true},
    {"past_the_long_wait", true, "", "X: 256", 20000, false, false},
    {"an_answer_from_before", true, "X: 256", "", 0, false, false},
    {"no_dot_count", true, "", "USER!!", 0, true, false},
    {"a_zero_count_is_still_an_answer", true, "", "X: 000", 0, true, true},
};

class Answer : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, a_query_counts_only_when_answered) {
  const AnswerCase& c = GetParam();
  for (const bool confirming : {false, true}) {
    Rig rig;
    CheckedPx5000 device(*rig.px);
    ASSERT_TRUE(device.ifOpen());
    rig.device->silent = c.silent;
    rig.device->queueReply(std::vector<std::uint8_t>(c.before.begin(), c.before.end()));
    const auto after = std::vector<std::uint8_t>(c.after.begin(), c.after.end());
    // The first thing after the send: user mode in polls at once, the dot-size query pauses first.
    bool queued = false;
    auto queueAnswer = [&] {
      if (!queued) rig.device->queueReply(after, c.afterDelayMs);
      queued = true;
    };
    rig.env.onEvents = queueAnswer;
    rig.env.onSleep = [&](int) { queueAnswer(); };
    if (confirming)
      EXPECT_EQ(device.dummyRead(), c.confirmed) << "dummyRead";
    else
      EXPECT_EQ(device.userModeIn(), c.userModeTaken) << "userModeIn";
    device.ifClose();
  }
}

INSTANTIATE_TEST_SUITE_P(link, Answer, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedDevice, an_open_that_fails_is_no_open) {
  Rig rig;
  rig.px->commPort(5);  // no such port
  CheckedPx5000 device(*rig.px);
  EXPECT_FALSE(device.ifOpen());
  device.ifClose();
}

TEST(CheckedDevice, a_stalled_link_fails_the_step_and_every_later_one) {
  Rig rig;
  rig.device->stallAfter = 10;
  CheckedPx5000 device(*rig.px);
  ASSERT_TRUE(device.ifOpen());
  EXPECT_FALSE(device.dummyWrite(kPushThroughBytes));
  EXPECT_FALSE(device.userModeOut());
  EXPECT_FALSE(device.dummyRead());
  device.ifClose();
  EXPECT_LE(rig.sent().size(), 10u);
}

}  // namespace
}  // namespace kelmore::link
