// End to end: the real main window and device object against the simulated module on a pseudo-terminal
// mapped to COM1. Compile, ReWrite to RAM and flash, Run, Auto Execute, Port Check, the failure paths, and
// what the window does while an operation waits.
// Layer: tests (Qt).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "../widgets/qtprint.h"
#include "../widgets/scriptedprompter.h"
#include "common/codetext.h"
#include "link/px5000.h"
#include "mainwindow/compilerviews.h"
#include "mainwindow/form1.h"
#include "mainwindow/modulechoice.h"
#include "mainwindow/progressform.h"
#include "mainwindow/toolbar.h"
#include "platform/paths.h"
#include "sim/simmodule.h"
#include "typing.h"
#include "widgets/operationguard.h"

namespace kelmore::mainwindow {
namespace {

namespace fs = std::filesystem;

// Default program for compile: a Start sub with two Sleep lines.
const QString kProgram = "Sub Start()\nSleep 10\nSleep 20\nEnd Sub";

class EndToEnd : public testing::Test {
 protected:
  // Starts the simulated module from config, maps COM1 to its pseudo-terminal, builds and loads
  // the main window with the scripted prompter and no splash, then selects COM1 from the port
  // menu.
  void startWith(sim::ModuleConfig config) {
    sim = std::make_unique<sim::SimModule>(config);
    // An empty path means the simulated module has no pseudo-terminal, so nothing below could
    // connect.
    ASSERT_FALSE(sim->path().empty());
    // trunc replaces any earlier mapping, so COM1 always points at this test's module.
    std::ofstream(platform::configDir() / "ports.map", std::ios::trunc) << "COM1=" << sim->path() << "\n";
    Form1::Options options;
    options.prompter = &prompter;
    options.splash = false;
    options.arguments = {QStringLiteral("kelmore")};
    form = std::make_unique<Form1>(options);
    form->Form_Load();
    // Port menu item 1 selects COM1.
    form->choice().menuComm_Click(1);
  }
  // Removes the port map and Config.dat so the next test starts from neither.
  void TearDown() override {
    fs::remove(platform::configDir() / "ports.map");
    fs::remove(platform::configDir() / "Config.dat");
  }

  // Picks the model, sets the source, compiles, then reads the code view's text back as bytes; the
  // tests compare these bytes with what the module stored.
  std::vector<std::uint8_t> compile(const QString& model, const QString& program = kProgram) {
    form->choice().cmbSeries->setCurrentText(model);
    form->source->setPlainText(program);
    form->menuCompilego_Click();
    EXPECT_EQ(form->logWindow()->windowTitle(), "Compile completed.");
    const std::string code = form->views().code->toPlainText().toStdString();
    EXPECT_FALSE(code.empty());
    return codeTextToBytes(code);
  }

  // The module takes what arrived on its own thread; give it a moment to catch up with the last bytes.
  // The limit only ends a wait that would never end: a busy machine may take its time.
  bool eventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // Polls every 5 ms until done() holds or the limit passes.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // True once text appears anywhere in what the module has received as text so far.
  bool textArrived(const std::string& text) {
    return eventually([&] { return textSent().find(text) != std::string::npos; });
  }

  // Joins the bytes of every received record named "text", in arrival order, so a message split
  // over records can still be found.
  std::string textSent() {
    std::string text;
    for (const auto& r : sim->received())
      if (r.name == "text") text.append(r.bytes.begin(), r.bytes.end());
    return text;
  }

  // Records message boxes instead of showing them, so tests can check titles, texts and icons.
  widgets::test::ScriptedPrompter prompter;
  std::unique_ptr<sim::SimModule> sim;
  // Declared after sim, so the window is destroyed before the module it talks to.
  std::unique_ptr<Form1> form;
};

TEST_F(EndToEnd, rewrite_to_ram_leaves_exactly_the_compiled_bytes) {
  startWith({});
  const auto bytes = compile("PX-5200");
  // The download pauses a second between user mode out and the macro definition; the window goes on
  // processing its timers meanwhile, many times over, not only once the pause is over.
  QTimer tick;
  // Counts the ticks that land while the last record is userModeOut, that is, during the pause.
  int ticksInPause = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto received = sim->received();
    if (!received.empty() && received.back().name == "userModeOut") ++ticksInPause;
  });
  // At 20 ms a one-second pause allows about 50 ticks; needing only 3 proves the event loop runs
  // during the pause without relying on exact timing.
  tick.start(20);
  // Item 0 is ReWrite to RAM; the call returns only when the download has finished.
  form->menuRewrite_Click(0);
  tick.stop();
  EXPECT_GE(ticksInPause, 3);
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.texts().join("|").toStdString();
  EXPECT_TRUE(textArrived("Completed. [RAM Macro] "));
  const sim::ModuleMemory memory = sim->memory();
  EXPECT_EQ(memory.ramMacro, bytes);
  // memorySwitch[19] is what Auto Execute sets, and a RAM rewrite leaves it at 0.
  EXPECT_EQ(memory.memorySwitch[19], 0);
  // The address box's tooltip shows the module name the module reported.
  EXPECT_EQ(form->choice().modAddList->toolTip(), "PX256X64");
  EXPECT_FALSE(form->PX().isOpen());
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
  EXPECT_FALSE(form->tbRewrite->isChecked());
  // The status text ends with the compiled size, for example "completed, 20 bytes" for 20 bytes.
  EXPECT_EQ(form->progress().text(), QString("ReWrite RAM Macro: completed, %1 bytes").arg(bytes.size()));
}

TEST_F(EndToEnd, rewrite_to_from_macro2_then_run_and_auto_execute) {
  startWith({});
  const auto bytes = compile("PX-*");
  // Item 2 is FROM Macro 2, stored in flashMacro[1] because the array is zero-based.
  form->menuRewrite_Click(2);
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.texts().join("|").toStdString();
  EXPECT_TRUE(textArrived("Completed. [FROM Macro 2] "));
  EXPECT_EQ(sim->memory().flashMacro[1], bytes);
  EXPECT_EQ(form->progress().text(), QString("ReWrite FROM Macro2: completed, %1 bytes").arg(bytes.size()));

  // Each command's outcome replaces the one before.
  form->menuStart_Click(2);
  // The values here are 128 plus the macro number: Run of macro 2 gives 130, Auto Execute of macro
  // 3 gives 131, and the cut case for macro 1 expects 129.
  EXPECT_TRUE(eventually([&] { return sim->memory().lastStarted == 130; }));
  // The macro now running may leave the module deaf to a query: Run tells only that its command went out.
  EXPECT_EQ(form->progress().text(), "Run FROM Macro2: start command sent");
  form->menuAuto_Click(3);
  EXPECT_TRUE(eventually([&] { return sim->memory().memorySwitch[19] == 131; }));
  EXPECT_EQ(form->progress().text(), "Auto Execute FROM Macro3: completed");
  form->menuAuto_Click(0);
  // Auto Execute None clears the switch and leaves user mode.
  EXPECT_TRUE(eventually([&] { return sim->memory().memorySwitch[19] == 0 && !sim->memory().userMode; }));
  EXPECT_EQ(form->progress().text(), "Auto Execute None: completed");
  // The status display stays visible after the last command.
  EXPECT_TRUE(form->progress().isVisible());
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_TRUE(form->menuAuto[0]->isChecked());
}

TEST_F(EndToEnd, wmr_flash_download_uses_blocks_and_prints_nothing) {
  sim::ModuleConfig config;
  // The module accepts the block download used for this model.
  config.blockDownload = true;
  startWith(config);
  const auto bytes = compile("WMR-STD");
  form->menuRewrite_Click(3);
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.texts().join("|").toStdString();
  // The block writer's header always names the module's one flash macro.
  EXPECT_TRUE(eventually([&] { return sim->memory().flashMacro[0] == bytes; }));
  // This path sends no Completed text to the module.
  EXPECT_EQ(textSent().find("Completed."), std::string::npos);
}

TEST_F(EndToEnd, hexadecimal_module_address_reaches_the_module) {
  sim::ModuleConfig config;
  // The module answers only at address 10, which the box gives as hex "0A".
  config.address = 10;
  startWith(config);
  form->choice().modAddList->setCurrentText("0A");
  const auto bytes = compile("PX-5200");
  form->menuRewrite_Click(1);
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.texts().join("|").toStdString();
  EXPECT_TRUE(eventually([&] { return sim->memory().flashMacro[0] == bytes; }));
  // No frame errors shows every frame carried the address the module expects.
  EXPECT_TRUE(sim->frameErrors().empty());
}

TEST_F(EndToEnd, port_check_reports_port_settings_address_and_name) {
  startWith({});
  form->MenuPortCheck_Click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "CommCheck");
  EXPECT_EQ(prompter.boxes[0].icon, QMessageBox::Information);
  // The address field is empty here, while the name is the one the module reported.
  EXPECT_EQ(prompter.boxes[0].text,
            "OK.\r\n Port:COM1\r\n Advanced:38400,n,8,1\r\n ModuleAddress:\r\n ModuleName:PX256X64");
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
  EXPECT_EQ(form->progress().text(), "Port Check: completed");
}

TEST_F(EndToEnd, a_silent_module_gives_the_response_error_and_a_red_box_until_the_end) {
  startWith({});
  sim->setSilent(true);
  // A stale name lets the test show that a failed check clears the tooltip.
  form->choice().modAddList->setToolTip("old name");
  std::vector<ModuleChoice::PortState> seen;
  // Records the port state at the moment each box appears: Failed while the error box shows, Rest
  // once it is gone.
  prompter.onBox = [&](const widgets::test::Box&) { seen.push_back(form->choice().portState()); };
  // Start runs FROM Macro 1, as the final status text shows.
  form->Start();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "Comm Error");
  EXPECT_EQ(
      prompter.boxes[0].text,
      "Responce Error!\r\n Please check if the displayModule is  disconnected,\r\n DisplayModule Power is "
      "OFF\r\n or Wrong Module Address.\r\n Unable to program macro.");
  EXPECT_EQ(seen, std::vector<ModuleChoice::PortState>{ModuleChoice::PortState::Failed});
  EXPECT_EQ(form->choice().modAddList->toolTip(), "");
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
  // The start command never reached the module.
  EXPECT_FALSE(sim->memory().lastStarted.has_value());
  EXPECT_EQ(form->progress().text(), "Run FROM Macro1: Responce Error!");
}

// What must wait for a device operation, and what stays usable meanwhile.
struct Guarded {
  const char* name;
  std::function<bool(Form1&)> enabled;
  bool duringOperation;
};

// Built once. A false duringOperation means the control must be disabled while an operation waits;
// entries joined with || fail if any of their controls stays enabled. A true value means it must
// stay enabled; entries joined with && need all of them.
const std::vector<Guarded>& guardedControls() {
  static const std::vector<Guarded> controls = {
      {"run_menu", [](Form1& f) { return f.menuStart[0]->isEnabled(); }, false},
      {"rewrite_button", [](Form1& f) { return f.tbRewrite->isEnabled(); }, false},
      {"port_check", [](Form1& f) { return f.MenuPortCheck->isEnabled(); }, false},
      {"compile", [](Form1& f) { return f.menuCompilego->isEnabled() || f.tbCompile->isEnabled(); }, false},
      {"port_box", [](Form1& f) { return f.choice().commList->isEnabled(); }, false},
      {"model_box", [](Form1& f) { return f.choice().cmbSeries->isEnabled(); }, false},
      {"target_box", [](Form1& f) { return f.choice().targetList->isEnabled(); }, false},
      {"port_items",
       [](Form1& f) { return f.choice().menuComm[3]->isEnabled() || f.choice().menuLan->isEnabled(); },
       false},
      {"port_search", [](Form1& f) { return f.choice().MenuSearchPort->isEnabled(); }, false},
      {"open", [](Form1& f) { return f.fileMenu->menuOpen->isEnabled(); }, false},
      {"new", [](Form1& f) { return f.fileMenu->menuWhite->isEnabled(); }, false},
      {"close", [](Form1& f) { return f.fileMenu->menuClose->isEnabled(); }, false},
      {"templates",
       [](Form1& f) {
         return f.fileMenu->menuTemplate1->isEnabled() || f.fileMenu->menuTemplate2->isEnabled();
       },
       false},
      {"new_and_open_buttons",
       [](Form1& f) {
         return f.toolBar().button("new")->isEnabled() || f.toolBar().button("open")->isEnabled();
       },
       false},
      {"start_and_auto_buttons", [](Form1& f) { return f.tbStart->isEnabled() || f.tbAutoExec->isEnabled(); },
       false},
      {"rewrite_and_auto_menus",
       [](Form1& f) { return f.menuRewrite[2]->isEnabled() || f.menuAuto[0]->isEnabled(); }, false},
      {"address_box", [](Form1& f) { return f.choice().modAddList->isEnabled(); }, false},
      {"port_settings", [](Form1& f) { return f.choice().MenuCommSetting->isEnabled(); }, false},
      {"save_as_and_export",
       [](Form1& f) { return f.fileMenu->menuAdd->isEnabled() && f.menuExport->isEnabled(); }, true},
      {"search_check_and_help",
       [](Form1& f) {
         return f.toolBar().button("search")->isEnabled() && f.toolBar().button("check")->isEnabled() &&
                f.toolBar().menuMan->isEnabled() && f.toolBar().menuKeyword->isEnabled();
       },
       true},
      {"view",
       [](Form1& f) { return f.toolBar().button("view")->isEnabled() && f.toolBar().menuViewD->isEnabled(); },
       true},
      {"editor", [](Form1& f) { return f.source->isEnabled() && !f.source->isReadOnly(); }, true},
      {"save", [](Form1& f) { return f.fileMenu->menuSave->isEnabled(); }, true},
      {"about", [](Form1& f) { return f.menuVersion->isEnabled(); }, true},
  };
  return controls;
}

TEST_F(EndToEnd, a_silent_module_check_shows_its_progress_takes_typing_and_refuses_a_second_command) {
  startWith({});
  sim->setSilent(true);
  // An empty editor makes its final text equal to exactly what was typed.
  form->source->setPlainText("");
  form->activateWindow();
  // Synthetic key presses reach the editor only while the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->choice().commList->setFocus();  // the port box, disabled for the operation, gives the focus back
  QString typed;
  std::vector<QString> shown;
  std::vector<int> bars;
  std::vector<std::string> stillEnabled, disabled;
  int ticks = 0;
  bool lagging = false;
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    ++ticks;
    // Every letter typed before the last tick has landed by now.
    if (!form->source->toPlainText().startsWith(typed.left(typed.size() - 1))) lagging = true;
    // Letters cycle through the alphabet: tick 1 types 'b' and tick 26 types 'a'.
    const QChar letter = QChar('a' + ticks % 26);
    test::typeLetter(form->source, letter);
    typed += letter;
    shown.push_back(form->progress().text());
    bars.push_back(form->progress().barValue());
    // On the third tick, while the first Run still waits, the test checks every guarded control
    // and tries three more commands.
    if (ticks == 3) {
      for (const Guarded& control : guardedControls())
        if (control.enabled(*form) != control.duringOperation)
          (control.duringOperation ? disabled : stillEnabled).push_back(control.name);
      form->menuStart[0]->trigger();
      form->Start();
      form->MenuPortCheck_Click();
    }
  });
  // A 200 ms interval with at least 10 ticks means the time-out wait lasted at least two seconds.
  typist.start(200);
  form->Start();
  typist.stop();
  // Delivers any keystrokes still queued before the editor text is compared.
  QCoreApplication::processEvents();

  EXPECT_GE(ticks, 10);
  EXPECT_FALSE(lagging) << "typed " << typed.toStdString() << ", editor "
                        << form->source->toPlainText().toStdString();
  EXPECT_EQ(form->source->toPlainText(), typed);
  EXPECT_TRUE(stillEnabled.empty()) << testing::PrintToString(stillEnabled);
  EXPECT_TRUE(disabled.empty()) << testing::PrintToString(disabled);
  // The second commands were turned away: one check, one box.
  ASSERT_EQ(prompter.boxes.size(), 1u) << prompter.texts().join("|").toStdString();
  EXPECT_TRUE(prompter.boxes[0].text.startsWith("Responce Error!"));
  // Only the first command's two check queries reached the module.
  EXPECT_EQ(sim->received().size(), 2u);
  // The display names the command and the wait, and counts the time-out down.
  ASSERT_GE(shown.size(), 4u);
  // The part before '(' is fixed text; the countdown sits inside the parentheses.
  EXPECT_EQ(shown[1].left(shown[1].indexOf('(')), "Run: Waiting for the module's answer ");
  bool countedDown = false;
  // Counts down when two neighbouring texts share the prefix, the later one compares lower, and
  // the bar has grown.
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i - 1].left(shown[i - 1].indexOf('(')) == shown[i].left(shown[i].indexOf('(')) &&
        shown[i] < shown[i - 1] && bars[i] > bars[i - 1])
      countedDown = true;
  EXPECT_TRUE(countedDown) << qPrintable(QStringList(shown.begin(), shown.end()).join("|"));
  // Afterwards everything is back and the status bar holds the outcome of the one command that ran.
  for (const Guarded& control : guardedControls()) EXPECT_TRUE(control.enabled(*form)) << control.name;
  EXPECT_EQ(form->progress().text(), "Run FROM Macro1: Responce Error!");
  // No operation is left marked busy once the wait ends.
  EXPECT_FALSE(form->deviceBusy());
}

TEST_F(EndToEnd, a_transfer_that_fails_is_reported_and_never_completed) {
  startWith({});
  const auto bytes = compile("PX-*");
  // The module goes away in the middle of the macro definition.
  const std::size_t checkBytes = 10;
  // The hang-up point is the check's 10 bytes, then 6, then 9, then half the code; for 100 code
  // bytes that is 10 + 6 + 9 + 50 = 75.
  sim->setHangUpAfter(checkBytes + 6 + 9 + bytes.size() / 2);
  form->menuRewrite_Click(1);
  ASSERT_FALSE(prompter.boxes.empty());
  EXPECT_EQ(prompter.boxes.back().text, "Transfer failed.");
  // The log's last line carries the same error.
  EXPECT_TRUE(form->logWindow()->logText().endsWith(" error:Transfer failed.\r\n"));
  EXPECT_EQ(textSent().find("Completed."), std::string::npos);
  EXPECT_FALSE(form->PX().isOpen());
  EXPECT_FALSE(form->tbRewrite->isChecked());
  EXPECT_EQ(form->progress().text(), "ReWrite FROM Macro1: Transfer failed.");
}

// A module that hangs up part-way through a command that waits for no answer of its own: the bytes went
// into the line's buffers, so only the closing query finds the line gone.
struct CutCase {
  const char* name;
  std::size_t wireBytes;  // the module hangs up once this many have arrived, the check's 10 included
  std::function<void(Form1&)> command;
  QString outcome;
  // True if the module kept the command's effect; every cut must leave it false.
  std::function<bool(const sim::ModuleMemory&, const std::vector<std::uint8_t>& code)> tookIt;
};

// Taken only if the stored RAM macro equals the compiled bytes exactly.
bool ramMacroTaken(const sim::ModuleMemory& memory, const std::vector<std::uint8_t>& code) {
  return memory.ramMacro == code;
}
void rewriteRam(Form1& form) {
  form.menuRewrite_Click(0);
}

// RAM cuts fall inside the definition's bytes 30 to 170, 153 near its end; Auto Execute is cut at
// 20 and would have set the switch to 129.
const CutCase kCuts[] = {
    {"rewrite_ram_at_40", 40, rewriteRam, "ReWrite RAM Macro", ramMacroTaken},
    {"rewrite_ram_at_60", 60, rewriteRam, "ReWrite RAM Macro", ramMacroTaken},
    {"rewrite_ram_at_100", 100, rewriteRam, "ReWrite RAM Macro", ramMacroTaken},
    {"rewrite_ram_at_153", 153, rewriteRam, "ReWrite RAM Macro", ramMacroTaken},
    {"auto_execute_at_20", 20, [](Form1& form) { form.menuAuto_Click(1); }, "Auto Execute FROM Macro1",
     [](const sim::ModuleMemory& memory, const auto&) { return memory.memorySwitch[19] == 129; }},
};

// Reuses the end-to-end fixture with one cut case per run.
class CutLine : public EndToEnd, public testing::WithParamInterface<CutCase> {};

TEST_P(CutLine, is_a_failed_transfer_never_completed) {
  startWith({});
  // 132 bytes of code: the RAM macro's definition takes the line's bytes 30 to 170.
  const auto code = compile("PX-5200", "Sub Start()\nSleep 1\nSleep 2\nSleep 3\nSleep 4\nSleep 5\nEnd Sub");
  // The cut points rely on this exact size; a compiler change that alters it would move them.
  ASSERT_EQ(code.size(), 132u);
  sim->setHangUpAfter(GetParam().wireBytes);
  GetParam().command(*form);
  // No cut may leave the module holding what the command would have given it.
  EXPECT_FALSE(GetParam().tookIt(sim->memory(), code));
  // Exactly one box, and it reports the failed transfer.
  EXPECT_EQ(prompter.texts(), QStringList{"Transfer failed."});
  EXPECT_EQ(form->progress().text(), GetParam().outcome + ": Transfer failed.");
  EXPECT_FALSE(form->PX().isOpen());
}

INSTANTIATE_TEST_SUITE_P(e2e, CutLine, testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelmore::mainwindow
