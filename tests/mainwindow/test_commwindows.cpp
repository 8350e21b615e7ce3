// The port scan window over ports mapped to pseudo-terminals, the comm settings window, and the find
// window.
// Layer: tests (Qt).
#include "mainwindow/commwindows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../platform/pty.h"
#include "../widgets/qtprint.h"
#include "../widgets/scriptedprompter.h"
#include "mainwindow/clstooltip.h"
#include "mainwindow/form1.h"
#include "mainwindow/modulechoice.h"
#include "platform/paths.h"
#include "platform/serialport.h"

namespace kelmore::mainwindow {
namespace {

namespace fs = std::filesystem;

using testkit::Pty;

// Fixture with two pseudo-terminals: one stays free and the other is held open, so the scan can
// report all three states from a single ports.map that names COM1 free, COM2 a path that does not
// exist, and COM3 busy.
class CommScanTest : public testing::Test {
 protected:
  void SetUp() override {
    // An empty path means the pseudo-terminal could not be made, so the test stops here before
    // writing a map that points nowhere.
    ASSERT_FALSE(free.path.empty());
    // Holding this port open is what makes the scan report COM3 as in use.
    held.open(busy.path, platform::SerialSettings{});
    // Each ports.map line maps a COM name to a device path; the scan reads this file to decide
    // each port's state.
    std::ofstream(platform::configDir() / "ports.map")
        << "COM1=" << free.path << "\nCOM2=/nonexistent/tty-kelmore\nCOM3=" << busy.path << "\n";
  }
  // Removing the map keeps one test's ports out of the next test.
  void TearDown() override { fs::remove(platform::configDir() / "ports.map"); }

  // Declared before held, so held is destroyed first and closes COM3 before its pseudo-terminal
  // goes away.
  Pty free, busy;
  platform::SerialPort held;  // keeps COM3 in use
};

TEST_F(CommScanTest, shows_each_port_state_and_its_path) {
  CommScan scan;
  scan.scanPorts();
  // The expected texts must match the window's labels character for character, spelling included.
  EXPECT_EQ(scan.optCOM[0]->text(), "COM1 : avilable.");
  EXPECT_TRUE(scan.optCOM[0]->isEnabled());
  EXPECT_EQ(scan.pathLabel[0]->text(), QString::fromStdString(free.path));
  EXPECT_EQ(scan.optCOM[1]->text(), "COM2 : NOT exist.");
  EXPECT_FALSE(scan.optCOM[1]->isEnabled());
  EXPECT_EQ(scan.optCOM[2]->text(), "COM3 : in use.");
  EXPECT_FALSE(scan.optCOM[2]->isEnabled());
  // A finished scan leaves the progress bar at 16.
  EXPECT_EQ(scan.Bar1->value(), 16);
  // The first available port is checked without user action, which is why Set starts enabled.
  EXPECT_TRUE(scan.optCOM[0]->isChecked());  // preselected
  EXPECT_TRUE(scan.cmdSet->isEnabled());
  // The scan frame is hidden again once the scan ends.
  EXPECT_FALSE(scan.frmScan->isVisible());
}

TEST_F(CommScanTest, set_is_disabled_while_no_port_is_selected) {
  // Replaces the fixture's map with one whose only port cannot be opened, so nothing can be
  // preselected.
  fs::remove(platform::configDir() / "ports.map");
  std::ofstream(platform::configDir() / "ports.map") << "COM1=/nonexistent/tty-kelmore\n";
  CommScan scan;
  scan.scanPorts();
  EXPECT_FALSE(scan.optCOM[0]->isChecked());
  // Set must be enabled exactly when some option is checked, whichever button that is.
  bool anyChecked = false;
  for (auto* button : scan.optCOM) anyChecked = anyChecked || button->isChecked();
  EXPECT_EQ(scan.cmdSet->isEnabled(), anyChecked);
}

TEST_F(CommScanTest, scans_when_shown_not_on_activation) {
  CommScan scan;
  QString afterShow, afterActivate, afterSearch;
  // A zero-delay shot runs inside exec's modal loop, so everything in it happens after the dialog
  // is shown.
  QTimer::singleShot(0, [&] {
    afterShow = scan.optCOM[1]->text();
    // The map now points COM2 at the free pseudo-terminal; only a new scan can notice the change.
    std::ofstream(platform::configDir() / "ports.map", std::ios::trunc) << "COM2=" << free.path << "\n";
    // Activation alone must not rescan, so COM2 should still read NOT exist afterwards.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&scan, &activate);
    afterActivate = scan.optCOM[1]->text();
    // Search rescans, and COM2 should now read available.
    scan.cmdSearch->click();
    afterSearch = scan.optCOM[1]->text();
    scan.optCOM[1]->setChecked(true);
    // Set accepts the dialog, ending exec with Accepted and recording the checked port in
    // selectedPort.
    scan.cmdSet->click();
  });
  EXPECT_EQ(scan.exec(), QDialog::Accepted);
  EXPECT_EQ(afterShow, "COM2 : NOT exist.");
  EXPECT_EQ(afterActivate, "COM2 : NOT exist.");
  EXPECT_EQ(afterSearch, "COM2 : avilable.");
  EXPECT_EQ(scan.selectedPort, "COM2");
}

TEST_F(CommScanTest, search_port_menu_selects_the_chosen_port_and_close_keeps_it) {
  widgets::test::ScriptedPrompter prompter;
  Form1::Options options;
  options.prompter = &prompter;
  options.splash = false;
  Form1 form(options);
  // Queues a click on the modal scan window that the next menu call opens: Set when set is true,
  // Close otherwise.
  const auto chooseIn = [](bool set) {
    QTimer::singleShot(0, [set] {
      auto* scan = qobject_cast<CommScan*>(QApplication::activeModalWidget());
      ASSERT_NE(scan, nullptr);
      (set ? scan->cmdSet : scan->cmdClose)->click();
    });
  };
  // Choosing COM5 first lets the Close case show that the current port survives.
  form.choice().menuComm_Click(5);
  chooseIn(false);
  // Close must leave COM5 selected.
  form.choice().MenuSearchPort_Click();
  EXPECT_EQ(form.choice().commList->currentText(), "COM5");
  // Set takes the preselected port, COM1, which maps to the free pseudo-terminal.
  chooseIn(true);
  form.choice().MenuSearchPort_Click();
  EXPECT_EQ(form.choice().commList->currentText(), "COM1");
  // The port menu checks follow the choice: item 0 is COM1, item 4 is COM5.
  EXPECT_TRUE(form.choice().menuComm[0]->isChecked());
  EXPECT_FALSE(form.choice().menuComm[4]->isChecked());
}

struct SettingsRun {
  const char* name;
  const char* setting;
  const char* ip;
  const char* port;
  const char* message;  // "" when accepted
};

// One accepted row, then three rows that each break exactly one field: the settings text, the
// address, or the port.
const SettingsRun kSettingsRuns[] = {
    {"good", "9600,e,7,2", "10.0.0.8", "2000", ""},
    {"bad_settings", "9600,e,7", "10.0.0.8", "2000", "Wrong Comm setting. (baud,parity,data,stop)"},
    {"quote_in_address", "9600,e,7,2", "10.0.0.8\"", "2000", "Wrong IP address."},
    {"port_out_of_range", "9600,e,7,2", "10.0.0.8", "70000", "Wrong TCP port. (1-65535)"},
};

class SettingsWindow : public testing::TestWithParam<SettingsRun> {};

TEST_P(SettingsWindow, ok_keeps_only_valid_texts) {
  const auto& run = GetParam();
  widgets::test::ScriptedPrompter prompter;
  Form1::Options options;
  options.prompter = &prompter;
  options.splash = false;
  Form1 form(options);
  // Index 16 puts TCP in the port box before the settings window opens.
  form.choice().commList->setCurrentIndex(16);
  form.choice().commListToolTip();
  bool stayedOpen = false;
  // Runs inside the settings window's modal loop, started by MenuCommSetting_Click below.
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<CommSettingForm*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    // The window opens with the default settings text.
    EXPECT_EQ(window->commSetting->text(), "38400,n,8,1");
    window->commSetting->setText(run.setting);
    window->ipAddress->setText(run.ip);
    window->tcpPort->setText(run.port);
    window->OkCommandButton->click();
    // If the window is still visible after OK, it refused the input; reject closes it so
    // MenuCommSetting_Click can return.
    stayedOpen = window->isVisible();
    if (stayedOpen) window->reject();
  });
  form.choice().MenuCommSetting_Click();
  // An empty message marks the row that must be accepted.
  if (std::string_view(run.message).empty()) {
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(form.choice().commSettingText, run.setting);
    EXPECT_EQ(form.choice().commList->toolTip(), QString(run.ip) + ":" + run.port);
  } else {
    EXPECT_TRUE(stayedOpen);
    // A refused row gives exactly one message box, holding its own error text.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, run.message);
    // A refused OK keeps all three stored defaults, even the fields that were valid.
    EXPECT_EQ(form.choice().commSettingText, "38400,n,8,1");
    EXPECT_EQ(form.choice().ipAddressText, "192.168.1.100");
    EXPECT_EQ(form.choice().tcpPortText, "10000");
  }
}

// Each row's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(comm, SettingsWindow, testing::ValuesIn(kSettingsRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindWindow, find_and_find_next_select_each_hit_in_turn) {
  QPlainTextEdit source;
  // "Print a\n" is 8 characters, so the second hit starts at 8.
  source.setPlainText("Print a\nPrint b\nCls");
  frmSearch find(&source);
  find.txtFind->setText("Print");
  EXPECT_TRUE(find.cmdFind_Click());
  EXPECT_EQ(source.textCursor().selectionStart(), 0);
  EXPECT_TRUE(find.cmdFindNext_Click());
  EXPECT_EQ(source.textCursor().selectionStart(), 8);
  EXPECT_EQ(source.textCursor().selectedText(), "Print");
  // After the last hit, Find Next wraps back to offset 0.
  EXPECT_TRUE(find.cmdFindNext_Click());  // starts over at the top
  EXPECT_EQ(source.textCursor().selectionStart(), 0);
  find.txtFind->setText("Line");
  // With no match, Find returns false and leaves the previous selection at 0.
  EXPECT_FALSE(find.cmdFind_Click());
  EXPECT_EQ(source.textCursor().selectionStart(), 0);
}

TEST(Tooltip, shows_only_between_create_and_destroy) {
  QWidget control;
  clsTooltip tip;
  // Parameters set before CreateToolTip are dropped, so the text stays empty.
  tip.SetToolTipParam("before", {1, 1, 4, 12});
  EXPECT_EQ(tip.text(), "");
  tip.CreateToolTip(&control);
  tip.SetToolTipParam("Cursor x,y", {3, 4, 4, 12});
  EXPECT_EQ(tip.text(), "Cursor x,y");
  tip.DestroyToolTip();
  // After destroy the tip is no longer created, and later parameters are dropped again.
  EXPECT_FALSE(tip.created());
  tip.SetToolTipParam("after", {1, 1, 4, 12});
  EXPECT_EQ(tip.text(), "");
}

}  // namespace
}  // namespace kelmore::mainwindow
