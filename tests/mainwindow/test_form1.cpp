// The main window offscreen: start-up order, Config.dat, check marks, the port box, the compile command,
// the command guards and localisation.
// Layer: tests (Qt).
#include "mainwindow/compilerviews.h"
#include "mainwindow/form1.h"
#include "mainwindow/modulechoice.h"
#include "widgets/operationguard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

// The platform's accessibility, which a test switches on to hear what assistive technology is told.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "../common/tempfolder.h"
#include "../platform/pty.h"
#include "../widgets/qtprint.h"
#include "../widgets/rightclick.h"
#include "../widgets/scriptedprompter.h"
#include "common/codetext.h"
#include "common/numbers.h"
#include "link/px5000.h"
#include "mainwindow/clstooltip.h"
#include "mainwindow/helpwindow.h"
#include "mainwindow/progressform.h"
#include "mainwindow/toolbar.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::mainwindow {
namespace {

using widgets::test::ScriptedPrompter;
namespace fs = std::filesystem;

// Each test starts without this file: SetUp and TearDown both remove it, and start-up then uses
// its defaults.
fs::path configFile() {
  return platform::configDir() / "Config.dat";
}
// Holds lines such as "COM2=/path", which tie a port name to a device path; tests point ports at
// missing devices or at a pty with it.
fs::path portsMap() {
  return platform::configDir() / "ports.map";
}

void writeFile(const fs::path& path, const std::string& text) {
  // Binary and trunc: the CR LF pairs are written as given, and a shorter text leaves no tail of
  // an older file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads at most 1 << 20 bytes, enough for any Config.dat or export these tests make.
std::string readFile(const fs::path& path) {
  return platform::readRegularFile(path, 1 << 20).bytes;
}

// A point or a rectangle as Qt writes it, for failure messages.
template <typename T>
std::string shown(const T& value) {
  // QDebug writes the value into text through the QString* constructor; nospace drops the blanks
  // it would add between items.
  QString text;
  QDebug(&text).nospace() << value;
  return text.toStdString();
}

// Builds a Config.dat in the kelmor22 layout, each field quoted and ended with CR LF; only the
// port, target and model vary, and the sixth and seventh fields are what the LAN tooltip joins as
// "address:port".
std::string config22(const std::string& port, const std::string& target, const std::string& model = "PX-D") {
  return "\"kelmor22\"\r\n\"*** Interface ***\"\r\n\"" + port +
         "\"\r\n\"\"\r\n\"38400,n,8,1\"\r\n\"10.0.0.2\"\r\n" + "\"10000\"\r\n\"*** module ***\"\r\n\"" +
         target + "\"\r\n\"" + model + "\"\r\n";
}

class Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    // Removed before each test, so start-up reads neither file unless the test writes it first.
    fs::remove(configFile());
    fs::remove(portsMap());
  }
  // Removed again afterwards, since closing a window writes Config.dat and a test may leave a
  // ports.map.
  void TearDown() override {
    fs::remove(configFile());
    fs::remove(portsMap());
  }

  // Turns the splash off so no modal box blocks, sends every box to the scripted prompter, and
  // runs Form_Load before returning, so the window is set up when the test gets it.
  std::unique_ptr<Form1> start(QStringList arguments = {QStringLiteral("kelmore")}) {
    Form1::Options options;
    options.arguments = arguments;
    options.prompter = &prompter;
    options.splash = false;
    auto form = std::make_unique<Form1>(options);
    form->Form_Load();
    return form;
  }

  // The index of the only checked action, -1 when none is, -2 when more are.
  template <std::size_t N>
  static int checkedIndex(const std::array<QAction*, N>& actions) {
    // E.g. {off, on, off} gives 1; {on, on} gives -2, because the second checked action finds
    // found no longer -1, and once -2 it stays -2 for any later one.
    int found = -1;
    for (std::size_t i = 0; i < N; ++i)
      if (actions[i]->isChecked()) found = found == -1 ? static_cast<int>(i) : -2;
    return found;
  }

  // Shared by every window this fixture starts: it records each box and answers from its queues of
  // answers and file names.
  ScriptedPrompter prompter;
};

TEST_F(Form1Test, start_up_shows_the_about_box_first_then_the_window) {
  // The config names COM4 so the test can tell a window that has read it from one still on the
  // COM1 default.
  writeFile(configFile(), config22("COM4", "FROM Macro2"));
  Form1::Options options;
  options.prompter = &prompter;
  options.splashMs = 30;
  options.arguments = {QStringLiteral("kelmore")};
  Form1 form(options);
  bool sawSplash = false;
  // A zero timer runs inside the splash's modal loop, so it sees the splash up before the window
  // shows and before Config.dat is read.
  QTimer::singleShot(0, [&] {
    auto* splash = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(splash, nullptr);
    sawSplash = true;
    EXPECT_EQ(splash->Label1->text(), "Ver4.4.3");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(comboText(form.choice().commList), "COM1");  // Config.dat not read yet
  });
  // Form_Load returns once the splash has closed, after which the window is shown and the config
  // applied.
  form.Form_Load();
  EXPECT_TRUE(sawSplash);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(comboText(form.choice().commList), "COM4");
  EXPECT_EQ(form.windowTitle(), "Macro-EditorNew.tvr");
  EXPECT_EQ(form.source->toPlainText(), "Type souce code here.");
  EXPECT_FALSE(form.fileMenu->files().isChanged());
  EXPECT_EQ(form.compiledSource, "");
  EXPECT_EQ(form.memMacroMem, "MacroMem");
  EXPECT_EQ(form.memGPFRom2, "GPFRom2");
  EXPECT_EQ(form.memMemSw, "MemSw");
  EXPECT_EQ(form.views().ListViewLabel->headerItem()->text(2), "Add");
  EXPECT_EQ(form.views().ListViewRoutine->headerItem()->text(1), "Argument");
  EXPECT_EQ(form.helpFile(), "HELP.HLP");
}

TEST_F(Form1Test, the_about_box_closes_on_a_click) {
  // Its own timeout is 60 s, so accepting within the test can only come from the click.
  auto* box = new Dialog(nullptr, 60'000);  // deletes itself when it closes
  QTimer::singleShot(0, [box] {
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &click);
  });
  EXPECT_EQ(box->exec(), QDialog::Accepted);
}

TEST_F(Form1Test, help_about_shows_a_new_about_box_each_time) {
  auto form = start();
  QStringList versions;
  for (int i = 0; i < 2; ++i) {
    // Queued before each trigger, so it runs inside that box's modal loop; Timer1_Timer closes the
    // box as its timeout would and lets trigger return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      versions << box->Label1->text();
      box->Timer1_Timer();
    });
    form->menuVersion->trigger();
  }
  EXPECT_EQ(versions, QStringList({"Ver4.4.3", "Ver4.4.3"}));
  EXPECT_EQ(form->menuVersion->text(), "&About");
}

TEST_F(Form1Test, boxes_without_a_title_carry_the_application_title) {
  // A real QtPrompter, not the scripted one, so the box's title comes from the production code.
  widgets::QtPrompter real;
  QString title, text;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    // Clicks Ok so ask returns; without it exec would wait for a user.
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(real.ask(nullptr, QMessageBox::NoIcon, {}, "Code is not generated.", QMessageBox::Ok),
            QMessageBox::Ok);
  EXPECT_EQ(title, "Kelmore");
  EXPECT_EQ(text, "Code is not generated.");
}

// Works in a folder while it lives, then goes back where it was.
struct InFolder {
  // The member initialiser of before runs ahead of this body, so it holds the folder the test was
  // in before the change.
  explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  const fs::path before = fs::current_path();
};

TEST_F(Form1Test, a_tvr_argument_is_opened_made_absolute) {
  // The argument is relative to the current folder: for the test, a folder of its own.
  const testkit::TempFolder folder;
  const InFolder inside(folder.path());
  // A relative path, resolved against the temporary folder that InFolder made current.
  fs::create_directories("sub");
  writeFile("sub/Prog.TVR", "print 1\r\n");
  Form1::Options options;
  options.arguments = {QStringLiteral("kelmore"), QStringLiteral("sub/Prog.TVR")};
  options.prompter = &prompter;
  options.splash = false;
  Form1 form(options);
  form.Form_Load();
  // The title shows the absolute path, and the loader gives the text back as "Print 1\n" with LF
  // line ends.
  const QString expected = QString::fromStdString((fs::current_path() / "sub/Prog.TVR").string());
  EXPECT_EQ(form.windowTitle(), "Macro-Editor" + expected);
  EXPECT_EQ(form.source->toPlainText(), "Print 1\n");
}

TEST_F(Form1Test, close_asks_about_an_edited_text_then_writes_tmp_tvr) {
  auto form = start();
  // The text now differs from what was loaded, so close has to ask.
  form->source->setPlainText("x = 1");
  prompter.answers.push_back(QMessageBox::Cancel);
  // Cancel keeps the window open: close returns false.
  EXPECT_FALSE(form->close());
  prompter.answers.push_back(QMessageBox::No);
  // No closes without saving to a file of the user's, yet the text still goes to TMP.tvr in the
  // data folder, byte for byte.
  EXPECT_TRUE(form->close());
  std::ifstream in(platform::dataDir() / "TMP.tvr", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x = 1");
}

TEST_F(Form1Test, a_config_that_cannot_be_written_at_exit_is_reported) {
  auto form = start();
  fs::remove(configFile());
  // A folder at Config.dat's own path makes writing the file fail at exit.
  fs::create_directories(configFile() / "in-the-way");  // a folder where the file goes
  prompter.boxes.clear();
  EXPECT_TRUE(form->close());
  // Exactly one box, and it names Config.dat, so the user learns which file was not written.
  ASSERT_EQ(prompter.texts().size(), 1);
  EXPECT_TRUE(prompter.texts().front().contains("Config.dat")) << prompter.texts().front().toStdString();
  // remove_all, because the path is now a folder with a child.
  fs::remove_all(configFile());
}

TEST_F(Form1Test, a_config_that_is_no_regular_file_is_reported_and_read_as_absent) {
  // A FIFO blocks a plain open until a writer comes, and /dev/zero never ends; start-up must treat
  // both as not a file.
  const auto makeFifo = [] { ASSERT_EQ(::mkfifo(configFile().c_str(), 0600), 0); };
  const auto linkToZero = [] { fs::create_symlink("/dev/zero", configFile()); };
  // Each kind is made in turn, with the old entry removed first, and checked on a window of its
  // own.
  for (const auto& make : {std::function<void()>(makeFifo), std::function<void()>(linkToZero)}) {
    fs::remove(configFile());
    make();
    prompter.boxes.clear();
    auto form = start();  // neither blocks nor reads without end
    ASSERT_FALSE(prompter.texts().empty());
    // The first box names the full path; the rest of start-up then uses the defaults, as for a
    // missing file.
    EXPECT_EQ(prompter.texts().front().toStdString(), configFile().string() + ": not a regular file");
    EXPECT_EQ(comboText(form->choice().commList), "COM1");  // the defaults of a missing file
  }
  fs::remove(configFile());
}

TEST_F(Form1Test, loaded_config_moves_the_check_marks) {
  // COM12 is item index 11, since names count from 1 and indexes from 0; FROM Macro3 is index 3 of
  // the target list and of each of the three menus.
  writeFile(configFile(), config22("COM12", "FROM Macro3"));
  auto form = start();
  EXPECT_EQ(form->choice().commList->currentIndex(), 11);
  EXPECT_EQ(checkedIndex(form->choice().menuComm), 11);
  EXPECT_FALSE(form->choice().menuLan->isChecked());
  EXPECT_EQ(form->choice().targetList->currentIndex(), 3);
  EXPECT_EQ(checkedIndex(form->menuRewrite), 3);
  EXPECT_EQ(checkedIndex(form->menuStart), 3);
  EXPECT_EQ(checkedIndex(form->menuAuto), 3);
  // PX-D is item 5 of the model box.
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "PX-D");
  EXPECT_EQ(form->choice().cmbSeries->currentIndex(), 5);
}

TEST_F(Form1Test, a_value_that_names_no_item_is_shown_with_no_item_selected) {
  // Neither an empty port nor FROM Macro9 matches an item, so each box shows the text with no item
  // chosen.
  writeFile(configFile(), config22("", "FROM Macro9", "LN-B"));
  auto form = start();
  // An empty port is shown as COM0, with currentIndex -1 and no port mark.
  EXPECT_EQ(comboText(form->choice().commList), "COM0");
  EXPECT_EQ(form->choice().commList->currentIndex(), -1);
  EXPECT_EQ(checkedIndex(form->choice().menuComm), -1);
  EXPECT_FALSE(form->choice().menuLan->isChecked());
  EXPECT_EQ(comboText(form->choice().targetList), "FROM Macro9");
  EXPECT_EQ(checkedIndex(form->menuRewrite), -1);
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "LN-B");
}

TEST_F(Form1Test, kelmor10_keeps_the_design_model_and_resets_the_settings) {
  // A kelmor10 file, in a layout older than kelmor22, whose TCP field chooses the LAN.
  writeFile(configFile(), "\"kelmor10\"\r\n\"l\"\r\n\"TCP\"\r\n\"l\"\r\n\"RAM Macro\"\r\n");
  auto form = start();
  // The model box holds PX-5200, the communication settings are the default, and the LAN tooltip
  // shows the default address and port.
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "PX-5200");
  EXPECT_EQ(form->choice().commSettingText, "38400,n,8,1");
  EXPECT_TRUE(form->choice().menuLan->isChecked());
  EXPECT_EQ(form->choice().commList->toolTip(), "192.168.1.100:10000");
  EXPECT_EQ(checkedIndex(form->menuAuto), 0);  // "None"
}

TEST_F(Form1Test, no_config_file_starts_on_com1_and_exit_writes_it) {
  // No Config.dat: COM1, FROM Macro1 and PX-* are the start-up defaults.
  auto form = start();
  EXPECT_EQ(comboText(form->choice().commList), "COM1");
  EXPECT_EQ(comboText(form->choice().targetList), "FROM Macro1");
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "PX-*");
  // menuComm_Click takes the port number counted from 1, so 7 gives COM7.
  form->choice().menuComm_Click(7);
  form->choice().modAddList->setCurrentIndex(11);
  form->close();
  // Closing writes the kelmor22 layout that config22 builds, with COM7 and the address box's item
  // as its fourth field.
  EXPECT_EQ(readFile(configFile()),
            "\"kelmor22\"\r\n\"*** Interface "
            "***\"\r\n\"COM7\"\r\n\"0A\"\r\n\"38400,n,8,1\"\r\n\"192.168.1.100\"\r\n"
            "\"10000\"\r\n\"*** module ***\"\r\n\"FROM Macro1\"\r\n\"PX-*\"\r\n");
}

TEST_F(Form1Test, port_menu_and_port_box_agree) {
  auto form = start();
  // Port number 12 selects COM12 in the box and checks menu index 11.
  form->choice().menuComm_Click(12);
  EXPECT_EQ(form->choice().commList->currentText(), "COM12");
  EXPECT_EQ(checkedIndex(form->choice().menuComm), 11);
  // For a COM port the tooltip shows its communication settings.
  EXPECT_EQ(form->choice().commList->toolTip(), "38400,n,8,1");
  // Item 16 comes after COM1–COM16 at 0–15 and is the LAN, so the LAN mark goes on, every port
  // mark goes off and the tooltip becomes address:port.
  form->choice().commList->setCurrentIndex(16);
  EXPECT_TRUE(form->choice().menuLan->isChecked());
  EXPECT_EQ(checkedIndex(form->choice().menuComm), -1);
  EXPECT_EQ(form->choice().commList->toolTip(), "192.168.1.100:10000");
  // The menu works the other way too: index 2 selects COM3 and clears the LAN mark.
  form->choice().menuComm[2]->trigger();
  EXPECT_EQ(form->choice().commList->currentText(), "COM3");
  EXPECT_FALSE(form->choice().menuLan->isChecked());
}

TEST_F(Form1Test, port_items_show_the_device_behind_each_name) {
  // A pseudo-terminal gives a real device path for the ports.map line.
  const testkit::Pty pty;
  ASSERT_FALSE(pty.path.empty());
  writeFile(portsMap(), "COM2=" + pty.path + "\n");
  auto form = start();
  // Item 1 is COM2; its tooltip is the device that ports.map names for it.
  EXPECT_EQ(form->choice().commList->itemData(1, Qt::ToolTipRole).toString(),
            QString::fromStdString(pty.path));
}

TEST_F(Form1Test, the_source_pane_keeps_its_wider_left_margin) {
  auto form = start();
  // The viewport's left edge less the frame width is the space left of the text.
  const auto leftMargin = [&] {
    return form->source->viewport()->geometry().left() - form->source->frameWidth();
  };
  EXPECT_EQ(leftMargin(), 8);
  form->source->setPlainText("Sub Start()\nEnd Sub");
  // Still 8 once there is text, so the margin does not change with the contents.
  EXPECT_EQ(leftMargin(), 8);
}

TEST_F(Form1Test, target_box_moves_the_three_submenus) {
  auto form = start();
  // One target index moves the marks of all three menus together.
  form->choice().targetList->setCurrentIndex(0);
  EXPECT_EQ(checkedIndex(form->menuRewrite), 0);
  EXPECT_EQ(checkedIndex(form->menuStart), 0);
  EXPECT_EQ(checkedIndex(form->menuAuto), 0);
  EXPECT_EQ(form->menuAuto[0]->text(), "&None");
  // Index 4 is the last target, FROM Macro4.
  form->choice().targetList->setCurrentIndex(4);
  EXPECT_EQ(checkedIndex(form->menuRewrite), 4);
}

TEST_F(Form1Test, choosing_the_checked_area_again_keeps_its_marks) {
  // COM1 points to a device that does not exist, so any command a trigger starts stops without
  // reaching a device.
  writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
  auto form = start();
  form->choice().menuComm_Click(1);
  // Some code, so a rewrite is not refused for want of code before the target is chosen.
  form->views().setCodeText("41 ");
  // Pointers to members let one loop take each of the three menu arrays in turn.
  for (auto family : {&Form1::menuRewrite, &Form1::menuStart, &Form1::menuAuto}) {
    const std::array<QAction*, 5>& items = (*form).*family;
    items[2]->trigger();
    items[2]->trigger();  // already checked: the trigger itself takes the mark away first
    EXPECT_EQ(form->choice().targetList->currentIndex(), 2);
    EXPECT_EQ(checkedIndex(form->menuRewrite), 2);
    EXPECT_EQ(checkedIndex(form->menuStart), 2);
    EXPECT_EQ(checkedIndex(form->menuAuto), 2);
  }
}

TEST_F(Form1Test, a_port_that_does_not_exist_fails_the_check_with_the_port_message) {
  writeFile(portsMap(), "COM2=/nonexistent/tty-kelmore\n");
  auto form = start();
  form->choice().menuComm_Click(2);
  // Filled while the box is up, so it shows the port state during the failure and not after.
  std::vector<ModuleChoice::PortState> seen;
  // onBox runs as the box shows; it captures the port state at that moment.
  prompter.onBox = [&](const widgets::test::Box&) { seen.push_back(form->choice().portState()); };
  form->MenuPortCheck_Click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "Comm Error");
  EXPECT_EQ(prompter.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(prompter.boxes[0].text, "No avail port.\r\nor Another application using.");
  // The status bar keeps the outcome until the next command.
  EXPECT_TRUE(form->progress().isVisible());
  EXPECT_EQ(form->progress().text(), "Port Check: No avail port.");
  // The state is Failed only while the box is up, and back to Rest once the command returns.
  EXPECT_EQ(seen, std::vector<ModuleChoice::PortState>{ModuleChoice::PortState::Failed});
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
  // The port box's button colour is the application's usual one again, so no failure colour is
  // left behind.
  EXPECT_EQ(form->choice().commList->palette().color(QPalette::Button),
            QApplication::palette(form->choice().commList).color(QPalette::Button));
}

// ---------------------------------------------------------------------------------------------------------
// The status bar's outcome line

// A window on a port that does not exist, whose status bar holds the outcome of a failed Port Check.
class OutcomeLine : public Form1Test {
 protected:
  // A failed Port Check on a missing device leaves its outcome line; the boxes are cleared so the
  // test sees only what comes after.
  std::unique_ptr<Form1> startWithAnOutcome() {
    writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
    auto form = start();
    form->choice().menuComm_Click(1);
    form->MenuPortCheck_Click();
    EXPECT_EQ(form->progress().text(), "Port Check: No avail port.");
    prompter.boxes.clear();
    return form;
  }
};

// A command refused before it starts puts its own outcome in place of the last one, already while its box
// is up.
struct RefusalCase {
  // Used to name the test case and in failure output.
  const char* name;
  std::function<void(Form1&)> command;
  // The status line expected both while the box is up and afterwards.
  const char* line;
  const char* box;
};
// gtest calls this overload to print a parameter, so a failure names the case rather than dumping
// its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<RefusalCase>& refusals() {
  // Built once as a function-local static and returned by reference, so ValuesIn reads storage
  // that outlives the instantiation.
  static const std::vector<RefusalCase> cases = {
      {"rewrite_without_code", [](Form1& form) { form.menuRewrite_Click(0); },
       "ReWrite RAM Macro: Code is not generated.", "Code is not generated."},
      {"rewrite_beyond_the_capacity",
       [](Form1& form) {
         // The model, the first target and 257 groups of three characters: one group more than the
         // 256 bytes the message names.
         form.choice().cmbSeries->setCurrentText("PX-5200");
         form.choice().targetList->setCurrentIndex(0);
         form.views().setCodeText(std::string(257 * 3, '0'));
         form.Rewrite();
       },
       "ReWrite RAM Macro: The code cannot be executed.(Exceed RAM capacity:256Byte",
       "The code cannot be executed.(Exceed RAM capacity:256Byte"},
      {"rewrite_without_a_target",
       [](Form1& form) {
         // A target no item matches, so the command has no area to write to.
         setComboText(form.choice().targetList, "FROM Macro9");
         form.views().setCodeText("41 ");
         form.Rewrite();
       },
       "ReWrite FROM Macro9: Target is not selected.", "Target is not selected."},
      {"run_without_a_target",
       [](Form1& form) {
         setComboText(form.choice().targetList, "FROM Macro9");
         form.Start();
       },
       "Run FROM Macro9: Target is not selected.", "Target is not selected."},
      {"auto_execute_without_a_target",
       [](Form1& form) {
         setComboText(form.choice().targetList, "FROM Macro9");
         form.AutoExec();
       },
       "Auto Execute FROM Macro9: Target is not selected.", "Target is not selected."},
  };
  return cases;
}

class Refusal : public OutcomeLine, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, replaces_the_last_outcome) {
  auto form = startWithAnOutcome();
  // Holds the status line as it is when the box shows, proving the line is set before the box
  // rather than after.
  QString lineWhileAsked;
  prompter.onBox = [&](const widgets::test::Box&) { lineWhileAsked = form->progress().text(); };
  GetParam().command(*form);
  EXPECT_EQ(prompter.texts(), QStringList{GetParam().box});
  // The outcome line is already replaced while the box is up.
  EXPECT_EQ(lineWhileAsked, GetParam().line) << "while the box is up";
  EXPECT_TRUE(form->progress().isVisible());
  EXPECT_EQ(form->progress().text(), GetParam().line);
}

// The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(form1, Refusal, testing::ValuesIn(refusals()),
                         [](const auto& i) { return std::string(i.param.name); });

// What changes the source, the code or the boxes a command ran with takes its outcome line away.
struct ClearingCase {
  const char* name;
  // Gets the prompter as well, so the open case can queue a file name for its dialog.
  std::function<void(Form1&, ScriptedPrompter&)> action;
};
void PrintTo(const ClearingCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<ClearingCase>& clearings() {
  // Each case changes the source, the code or a box that a device command runs with.
  static const std::vector<ClearingCase> cases = {
      {"compile", [](Form1& form, ScriptedPrompter&) { form.menuCompilego_Click(); }},
      {"new", [](Form1& form, ScriptedPrompter&) { form.fileMenu->menuWhite->trigger(); }},
      {"template", [](Form1& form, ScriptedPrompter&) { form.fileMenu->menuTemplate2->trigger(); }},
      {"open",
       [](Form1& form, ScriptedPrompter& prompter) {
         // A file of its own in the data folder, removed at the end of the case.
         const fs::path file = platform::dataDir() / "outcome-open.tvr";
         writeFile(file, "Sub Start()\r\nEnd Sub\r\n");
         prompter.fileNames << QString::fromStdString(file.string());
         form.fileMenu->menuOpen->trigger();
         // The load turns the file's CR LF endings into LF, which shows the open really took
         // place.
         EXPECT_EQ(form.source->sourceText(), "Sub Start()\nEnd Sub\n");
         fs::remove(file);
       }},
      {"port_box", [](Form1& form, ScriptedPrompter&) { form.choice().menuComm_Click(2); }},
      {"model_box",
       [](Form1& form, ScriptedPrompter&) { form.choice().cmbSeries->setCurrentText("PX-5200"); }},
      {"target_box", [](Form1& form, ScriptedPrompter&) { form.choice().targetList->setCurrentIndex(2); }},
      {"address_box", [](Form1& form, ScriptedPrompter&) { form.choice().modAddList->setCurrentIndex(3); }},
  };
  return cases;
}

class Clearing : public OutcomeLine, public testing::WithParamInterface<ClearingCase> {};

TEST_P(Clearing, takes_the_outcome_line_away) {
  auto form = startWithAnOutcome();
  // Runs on a window that shows a failed Port Check's outcome.
  GetParam().action(*form, prompter);
  EXPECT_FALSE(form->progress().isVisible());
  // The line is hidden and also emptied, so no old text shows when the bar comes back.
  EXPECT_EQ(form->progress().text(), "");
}

INSTANTIATE_TEST_SUITE_P(form1, Clearing, testing::ValuesIn(clearings()),
                         [](const auto& i) { return std::string(i.param.name); });

// Empty, running, waiting with its bar, or holding an outcome: the status bar keeps one height and the
// panes above it stand still.
TEST_F(Form1Test, the_status_bar_keeps_its_height_through_a_command) {
  writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
  auto form = start();
  form->choice().menuComm_Click(1);
  // processEvents first, so the layout reflects any pending change before heights and geometry are
  // read.
  const auto layout = [&] {
    QApplication::processEvents();
    return std::pair(form->statusBar()->height(), form->centralWidget()->geometry());
  };
  const auto idle = layout();
  std::vector<std::pair<int, QRect>> during;
  // While the check's box is up, records the layout in the running state, then again with a wait
  // begun two seconds ahead so the bar shows, and ends the wait.
  prompter.onBox = [&](const widgets::test::Box&) {
    during.push_back(layout());
    form->operations().waitBegins(link::LinkWait::Reply,
                                  link::LinkEnv::Clock::now() + std::chrono::seconds(2));
    during.push_back(layout());
    // A positive maximum shows that the wait's bar was really put up.
    EXPECT_GT(form->progress().barMaximum(), 0);
    form->operations().waitEnds();
  };
  form->MenuPortCheck_Click();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0], idle) << "running";
  EXPECT_EQ(during[1], idle) << "waiting";
  // After the command the status bar holds the outcome line, and still the same height and panes.
  EXPECT_EQ(layout(), idle) << "outcome";
  EXPECT_EQ(form->progress().text(), "Port Check: No avail port.");
}

TEST_F(Form1Test, a_module_address_no_frame_can_carry_fails_the_check_and_leaves_the_link_closed) {
  const testkit::Pty pty;
  ASSERT_FALSE(pty.path.empty());
  writeFile(portsMap(), "COM1=" + pty.path + "\n");
  // The module address field is "999", which the test name says no frame can carry.
  writeFile(configFile(),
            "\"kelmor22\"\r\n\"*** Interface ***\"\r\n\"COM1\"\r\n\"999\"\r\n\"38400,n,8,1\"\r\n"
            "\"10.0.0.2\"\r\n\"10000\"\r\n\"*** module ***\"\r\n\"RAM Macro\"\r\n\"PX-5200\"\r\n");
  auto form = start();
  // The address box shows the value as read, though it is no item of the list.
  EXPECT_EQ(comboText(form->choice().modAddList), "999");
  form->Start();
  // Two Starts, one box each; the second gets the device's response error rather than a refusal as
  // busy.
  form->Start();  // not turned away by a link the first check left open
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_TRUE(prompter.boxes[1].text.startsWith("Responce Error!\r\n"));
  // The link is closed and the port state Rest after the failure.
  EXPECT_FALSE(form->PX().isOpen());
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
}

TEST_F(Form1Test, tcp_check_shows_the_lan_message) {
  auto form = start();
  // An address of blanks reaches nothing, and the check sends nothing off this machine.
  form->choice().ipAddressText = "   ";
  // Switches to the LAN, so Start uses the address above.
  form->choice().menuLan_Click();
  form->Start();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(
      prompter.boxes[0].text,
      "Address Not Available.\r\n Wrong Address\r\n LAN Cable disconnected\r\n No Power of LAN Adapter\r\n"
      "or other.");
  // The toolbar's Start button is up again after the failure.
  EXPECT_FALSE(form->tbStart->isChecked());
  EXPECT_FALSE(form->PX().isOpen());
}

TEST_F(Form1Test, device_commands_are_disabled_while_one_runs_and_close_waits_for_it) {
  writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
  auto form = start();
  form->choice().menuComm_Click(1);
  // Starts true, so the test fails unless the handler ran and set it.
  bool closedDuringCommand = true;
  // Inside AutoExec's failure box: the command is still running, so the handler checks what is
  // disabled and tries to close.
  prompter.onBox = [&](const widgets::test::Box&) {
    EXPECT_TRUE(form->deviceBusy());
    EXPECT_FALSE(form->menuRewrite[0]->isEnabled());
    EXPECT_FALSE(form->menuStart[2]->isEnabled());
    EXPECT_FALSE(form->menuAuto[4]->isEnabled());
    EXPECT_FALSE(form->MenuPortCheck->isEnabled());
    EXPECT_FALSE(form->tbAutoExec->isEnabled());
    form->close();
    // The close waits: the window is still visible while the command runs.
    closedDuringCommand = !form->isVisible();
  };
  form->AutoExec();
  EXPECT_FALSE(closedDuringCommand);
  // The close asked for during the command takes effect once it ends.
  EXPECT_FALSE(form->isVisible());  // closed once the command ended
  // The device commands are enabled again afterwards.
  EXPECT_TRUE(form->menuAuto[1]->isEnabled());
  EXPECT_FALSE(form->deviceBusy());
}

TEST_F(Form1Test, a_dropped_file_and_a_compile_wait_for_the_operation_to_end) {
  writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
  const fs::path dropped = platform::dataDir() / "dropped.tvr";
  writeFile(dropped, "Sub Dropped()\r\nEnd Sub\r\n");
  auto form = start();
  form->choice().menuComm_Click(1);
  const QString before = form->source->toPlainText();
  QMimeData files;
  // One file URL, as a file manager would send.
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.string()))});
  // A drop goes to the widget that took the drag as it entered.
  const auto enter = [&] {
    QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &event);
    return event.isAccepted();
  };
  const auto drop = [&] {
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &event);
  };
  // Accepted before the operation starts, which is the case where the widget has already taken the
  // drag.
  ASSERT_TRUE(enter());  // a drag that began before the operation
  bool enteredDuringOperation = true;
  QString duringOperation;
  bool acted = false;
  prompter.onBox = [&](const widgets::test::Box&) {
    // std::exchange returns the old flag and sets it, so only the first box (the check's) does
    // this; boxes the calls below might show do not run it again.
    if (std::exchange(acted, true)) return;  // the check's box only
    enteredDuringOperation = enter();
    // During the operation the drop, and the compile after it, must do nothing.
    drop();
    form->menuCompilego_Click();
    duringOperation = form->source->toPlainText();
  };
  form->Start();
  // Exactly one box: neither the drop nor the compile added one.
  ASSERT_EQ(prompter.boxes.size(), 1u) << prompter.texts().join("|").toStdString();
  EXPECT_FALSE(enteredDuringOperation);
  EXPECT_EQ(duringOperation, before);
  // An empty log shows the compile during the operation never ran.
  EXPECT_TRUE(form->logWindow()->logText().isEmpty()) << form->logWindow()->logText().toStdString();
  prompter.onBox = nullptr;
  // Once the operation has ended, a new drag is taken and the drop loads the file with LF endings.
  ASSERT_TRUE(enter());
  drop();
  EXPECT_EQ(form->source->toPlainText(), "Sub Dropped()\nEnd Sub\n")
      << prompter.texts().join("|").toStdString();
  fs::remove(dropped);
}

TEST_F(Form1Test, commands_return_at_once_while_the_link_is_open) {
  writeFile(portsMap(), "COM1=/nonexistent/tty-kelmore\n");
  auto form = start();
  form->choice().menuComm_Click(1);
  form->views().setCodeText("41 ");
  // The link flag set by hand, as if a transfer were under way.
  form->PX().ifOpenf = -1;  // a transfer is under way
  form->Rewrite();
  form->Start();
  form->AutoExec();
  form->MenuPortCheck_Click();
  // All four commands return at once with no box, no port state change and no pressed button.
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.texts().join("|").toStdString();
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
  EXPECT_FALSE(form->tbStart->isChecked());
  // Set back before the window is destroyed.
  form->PX().ifOpenf = 0;
}

TEST_F(Form1Test, no_target_area_sends_nothing) {
  // FROM Macro9 is no target area, so each command must refuse before using the port.
  writeFile(configFile(), config22("COM1", "FROM Macro9"));
  auto form = start();
  form->Start();
  form->AutoExec();
  // Code is set only before Rewrite, so its refusal is also for the target and not for missing
  // code.
  form->views().setCodeText("41 ");
  form->Rewrite();
  EXPECT_EQ(prompter.texts(),
            QStringList({"Target is not selected.", "Target is not selected.", "Target is not selected."}));
  // The port never left Rest, so nothing was sent.
  EXPECT_EQ(form->choice().portState(), ModuleChoice::PortState::Rest);
}

TEST_F(Form1Test, rewrite_without_code_and_with_too_much_code) {
  auto form = start();
  // No code: the box has an empty title and the log gets " error:" plus the text and CR LF.
  form->Rewrite();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Code is not generated.");
  EXPECT_EQ(prompter.boxes[0].title, "");
  EXPECT_EQ(form->logWindow()->logText(), " error:Code is not generated.\r\n");

  form->choice().cmbSeries->setCurrentText("PX-5200");
  form->choice().targetList->setCurrentIndex(0);
  // 257 groups of three characters on a PX-5200 with the first target exceed the 256-byte figure
  // in the message.
  form->views().setCodeText(std::string(257 * 3, '0'));
  form->Rewrite();
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[1].text, "The code cannot be executed.(Exceed RAM capacity:256Byte");
  EXPECT_TRUE(form->logWindow()->logText().endsWith(
      " error:The code cannot be executed.(Exceed RAM capacity:256Byte\r\n"));
  // The Rewrite button is up again after the refusal.
  EXPECT_FALSE(form->tbRewrite->isChecked());
}

TEST_F(Form1Test, model_directive_sets_the_model_or_complains) {
  auto form = start();
  // A PXSeries line with a quoted model name anywhere in the source sets the model box: QT-R500 is
  // item 6.
  form->source->setPlainText("Sub Start()\n  PXSeries = \"QT-R500\"\nEndSub");
  form->checkSeries();
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "QT-R500");
  EXPECT_EQ(form->choice().cmbSeries->currentIndex(), 6);
  EXPECT_TRUE(prompter.boxes.empty());
  // Without quotes the directive is an error: one box, and the model stays as it was.
  form->source->setPlainText("PXSeries = x");
  form->checkSeries();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "PX Series name Error");
  EXPECT_EQ(form->choice().cmbSeries->currentText(), "QT-R500");
}

TEST_F(Form1Test, compile_remembers_only_a_source_that_compiled) {
  auto form = start();
  const QString good = "Sub Start()\nSleep 10\nEnd Sub";
  form->source->setPlainText(good);
  form->menuCompilego_Click();
  EXPECT_EQ(form->logWindow()->windowTitle(), "Compile completed.")
      << form->logWindow()->logText().toStdString();
  EXPECT_FALSE(form->views().code->toPlainText().isEmpty());
  EXPECT_FALSE(form->views().mnemonic->toPlainText().isEmpty());
  // compiledSource holds the exact text that compiled, and the log window shows its close button.
  EXPECT_EQ(form->compiledSource, good);
  EXPECT_TRUE(form->logWindow()->CndClose->isVisible());
  EXPECT_FALSE(form->tbCompile->isChecked());

  prompter.boxes.clear();
  form->source->setPlainText("Sub Start()\nIf a = 1 Then\nEnd Sub");
  form->menuCompilego_Click();
  EXPECT_EQ(form->logWindow()->windowTitle(), "Compile failed.");
  EXPECT_TRUE(form->logWindow()->logText().contains(" error:"));
  // A failed compile leaves compiledSource at the last source that compiled.
  EXPECT_EQ(form->compiledSource, good);
}

// A failed compile leaves no address: the boxes read as an empty code pane leaves them.
TEST_F(Form1Test, a_failed_compile_leaves_the_address_boxes_without_an_address) {
  auto form = start();
  form->source->setPlainText("Sub Start()\nSleep 10\nEnd Sub");
  form->menuCompilego_Click();
  // Shift+End selects to the end of the code, which fills both address boxes.
  QTest::keyClick(form->views().code, Qt::Key_End, Qt::ShiftModifier);
  ASSERT_NE(form->views().addText->text(), "Add:");
  ASSERT_NE(form->views().raddText->text(), "RAdd:");
  form->source->setPlainText("Sub Start()\nIf a = 1 Then\nEnd Sub");
  form->menuCompilego_Click();
  ASSERT_EQ(form->logWindow()->windowTitle(), "Compile failed.");
  // After the failure the boxes show only their labels, as for an empty code pane.
  EXPECT_EQ(form->views().addText->text(), "Add:");
  EXPECT_EQ(form->views().raddText->text(), "RAdd:");
}

// The compile log counts the lines of a template as its load message does.
TEST_F(Form1Test, the_log_counts_the_lines_the_load_message_counts) {
  auto form = start();
  // Both templates, each compiled right after it loads.
  for (QAction* templ : {form->fileMenu->menuTemplate1, form->fileMenu->menuTemplate2}) {
    prompter.boxes.clear();
    templ->trigger();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    // E.g. "57 lines loaded." gives section 0 "57", and the log must then hold " Number of line of
    // source code.57\r\n".
    const QString loaded = prompter.boxes[0].text;
    ASSERT_TRUE(loaded.endsWith(" lines loaded.")) << loaded.toStdString();
    form->menuCompilego_Click();
    EXPECT_TRUE(form->logWindow()->logText().contains(" Number of line of source code." +
                                                      loaded.section(QLatin1Char(' '), 0, 0) + "\r\n"))
        << loaded.toStdString() << "\n"
        << form->logWindow()->logText().toStdString();
  }
}

TEST_F(Form1Test, the_row_box_follows_the_line_a_failed_compile_marks) {
  auto form = start();
  form->source->setPlainText("Sub Start()\nSleep 10\nIf a = 1 Then\nEnd Sub");
  // A click near the top left puts the caret on the first line, so Row starts at 1.
  QTest::mouseClick(form->source->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_EQ(form->rowText->text(), "Row:1");
  form->menuCompilego_Click();
  ASSERT_EQ(form->logWindow()->windowTitle(), "Compile failed.");
  // The failure moves the caret and selects the line it marks.
  const QTextCursor marked = form->source->textCursor();
  ASSERT_TRUE(marked.hasSelection());
  EXPECT_GT(marked.blockNumber(), 0);
  // Row counts from 1: block number 2 shows "Row:3".
  EXPECT_EQ(form->rowText->text(), "Row:" + QString::number(marked.blockNumber() + 1));
}

// A failed compile names its line as the editor counts it: the log's number is the line marked red, which
// the Row box shows.
struct FailedCompileCase {
  const char* name;
  const char* source;
  const char* lastLog;  // the log's last line, without the leading blank
  // Counts from 1 and includes blank lines, as the editor counts them.
  int row;              // the line the log names, as the Row box counts
};

const FailedCompileCase kFailedCompiles[] = {
    {"unexpected_error", "PXSeries = \"PX-5200\"\nSub Start()\n    Blink 300\nEnd Sub",
     "3: This line cause unexpected error. Compile is disturbed.", 3},
    {"expression_error", "PXSeries = \"PX-5200\"\nSub Start()\n\n    x =5\nEnd Sub",
     "error:Expression error Line: 4", 4},
    {"undefined_image", "PXSeries = \"PX-5200\"\nSub Start()\n    CopyBmp LOGO\nEnd Sub",
     "3Row has undefiened Image Label. Compile is aborted.", 3},
    {"first_line", "Blink 300\nSub Start()\nEnd Sub",
     "1: This line cause unexpected error. Compile is disturbed.", 1},
};

void PrintTo(const FailedCompileCase& c, std::ostream* out) {
  *out << c.name;
}

class FailedCompile : public Form1Test, public testing::WithParamInterface<FailedCompileCase> {};

TEST_P(FailedCompile, names_the_marked_line_as_the_row_box_counts) {
  const FailedCompileCase& c = GetParam();
  auto form = start();
  // PX-5200 is set in the box as well as in each source's PXSeries line.
  form->choice().cmbSeries->setCurrentText(QStringLiteral("PX-5200"));
  form->source->setPlainText(QString::fromUtf8(c.source));
  form->menuCompilego_Click();
  ASSERT_EQ(form->logWindow()->windowTitle(), "Compile failed.");
  // The log ends with the case's line, after the blank that addlog puts before every entry.
  EXPECT_TRUE(form->logWindow()->logText().endsWith(QStringLiteral("\r\n ") + c.lastLog + "\r\n"))
      << form->logWindow()->logText().toStdString();

  // Exactly one marked line.
  const QList<QTextEdit::ExtraSelection> marks = form->source->extraSelections();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].cursor.blockNumber() + 1, c.row);
  // The mark covers the whole text of the named line.
  EXPECT_EQ(marks[0].cursor.selectedText(), form->source->document()->findBlockByNumber(c.row - 1).text());
  EXPECT_EQ(form->source->textCursor().blockNumber() + 1, c.row);
  EXPECT_EQ(form->rowText->text(), QStringLiteral("Row:%1").arg(c.row));
}

INSTANTIATE_TEST_SUITE_P(form1, FailedCompile, testing::ValuesIn(kFailedCompiles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Form1Test, addlog_writes_a_blank_the_text_and_cr_lf) {
  // A log window of its own, apart from any main window.
  progressform log;
  log.addlog("abc");
  EXPECT_EQ(log.logText(), " abc\r\n");
  log.addlog("error:x");
  EXPECT_EQ(log.logText(), " abc\r\n error:x\r\n");
  // The pane shows LF where logText keeps CR LF.
  EXPECT_EQ(log.compilelog->toPlainText(), " abc\n error:x\n");
  log.CndClose->click();
  EXPECT_FALSE(log.isVisible());
  // Closing hides the window and keeps the text.
  EXPECT_EQ(log.logText(), " abc\r\n error:x\r\n");
}

TEST_F(Form1Test, the_bar_follows_the_value_a_few_times_a_second_and_always_shows_the_end) {
  progressform log;
  // A hand-driven clock: now moves only when the test adds to it.
  progressform::Clock::time_point now{};
  log.setClock([&] { return now; });
  log.setProgressMax(1000);
  // With a maximum of 1000: 10 shows at once; half a period later 500 is stored but the bar stays
  // at 10; a full period after 10 the bar shows 600.
  log.setProgressValue(10);  // the first value after a new maximum shows at once
  EXPECT_EQ(log.ProgressBar1->value(), 10);
  now += progressform::kBarPeriod / 2;
  log.setProgressValue(500);
  EXPECT_EQ(log.ProgressBar1->value(), 10);
  EXPECT_EQ(log.progressValue(), 500);
  now += progressform::kBarPeriod / 2;
  log.setProgressValue(600);
  EXPECT_EQ(log.ProgressBar1->value(), 600);
  // 2000 is clamped to 1000, both stored and shown, however soon after 600 it comes.
  log.setProgressValue(2000);  // past the maximum: the end, shown however soon it comes
  EXPECT_EQ(log.ProgressBar1->value(), 1000);
  EXPECT_EQ(log.progressValue(), 1000);
  // A new maximum makes the next value show at once again.
  log.setProgressMax(40);
  log.setProgressValue(3);
  EXPECT_EQ(log.ProgressBar1->value(), 3);
}

TEST_F(Form1Test, menus_and_tips_come_from_the_string_table) {
  auto form = start();
  EXPECT_EQ(form->menuCompile->title(), "&Compile");
  EXPECT_EQ(form->menuCompilego->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(form->menuRewrite[2]->text(), "FROM MACRO2 (&2)");
  EXPECT_EQ(form->choice().menuComm[9]->text(), "COMM 10");
  EXPECT_EQ(form->choice().menuLan->text(), "TCP(LAN)");
  EXPECT_EQ(form->MenuPortCheck->text(), "Port Check");
  // Tooltips come from the same string table as the menu captions, spelling included.
  EXPECT_EQ(form->tbRewrite->toolTip(), "Write object code to target");
  EXPECT_EQ(form->views().raddText->toolTip(),
            "Distanse between Start and End of selected area. Reverse direction with 'Atl' key down.");
  // The window font is OCR A Extended at 9 points.
  EXPECT_EQ(form->font().family(), "OCR A Extended");
  EXPECT_EQ(form->font().pointSize(), 9);
}

TEST_F(Form1Test, file_export_writes_the_compiled_code_and_the_code_pane_fills_the_address_boxes) {
  auto form = start();
  // A QAction's associated objects include the menus it sits in; the first is taken as the File
  // menu.
  const QObjectList holders = form->fileMenu->menuAdd->associatedObjects();
  QMenu* file = holders.isEmpty() ? nullptr : qobject_cast<QMenu*>(holders.front());
  ASSERT_NE(file, nullptr);
  const QList<QAction*> entries = file->actions();
  // Export is the entry right after menuAdd; value() returns null past the end, so a missing entry
  // fails the comparison rather than crashing.
  ASSERT_EQ(entries.value(entries.indexOf(form->fileMenu->menuAdd) + 1), form->menuExport);
  EXPECT_EQ(form->menuExport->text(), "Exp&ort");

  form->source->setPlainText("Sub Start()\nSleep 10\nEnd Sub");
  form->menuCompilego_Click();
  const QString code = form->views().code->toPlainText();
  ASSERT_FALSE(code.isEmpty());
  // The first target, so the export writes for it.
  form->choice().targetList->setCurrentIndex(0);
  const fs::path target = platform::dataDir() / "form1-export.mot";
  fs::remove(target);
  prompter.boxes.clear();
  prompter.fileNames << QString::fromStdString(target.string());
  form->menuExport->trigger();
  EXPECT_EQ(prompter.texts(), QStringList{"A file is saved."});
  const std::string records = readFile(target);
  // n is the byte count of the code pane's text.
  const std::size_t n = codeByteCount(code.toStdString());
  const std::string header =
      "\r\nS1070000" + std::string("1F3A") + hexUpper(n % 256, 2) + hexUpper(n / 256, 2);
  EXPECT_NE(records.find(header), std::string::npos) << records;

  // Shift+End selects the whole code, so Add shows the last byte's address n - 1 in four hex
  // digits.
  QTest::keyClick(form->views().code, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(form->views().addText->text().toStdString(), "Add: " + hexUpper(n - 1, 4));
  EXPECT_EQ(form->views().raddText->text(), "RAdd: FFFF");
}

// ---------------------------------------------------------------------------------------------------------
// Toolbar, view and help

class Form1Commands : public Form1Test {
 protected:
  std::unique_ptr<Form1> startActive() {
    // Activates the window and waits for it, then focuses the source and processes events, so keys
    // sent next go to the editor.
    auto form = start();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->source->setFocus();
    QApplication::processEvents();
    return form;
  }
  static QString shownHelp(Form1& form) {
    // The help page's file name, plus "#" and the fragment when there is one, e.g.
    // "controlflow.html#sleep".
    const QUrl url = form.help().browser()->source();
    return url.fileName() + (url.hasFragment() ? QStringLiteral("#") + url.fragment() : QString());
  }
  static void caretAfter(Form1& form, const QString& text) {
    // Puts the caret just after the first occurrence of text, e.g. after "Slee" inside "Sleep".
    QTextCursor caret = form.source->textCursor();
    caret.setPosition(form.source->toPlainText().indexOf(text) + static_cast<int>(text.size()));
    form.source->setTextCursor(caret);
  }
  // A key up shows the hint of the word at the caret.
  static void showHintAfter(Form1& form, const QString& text) {
    // A Shift press and release changes no text, but its key up shows the hint at the caret.
    caretAfter(form, text);
    QTest::keyClick(form.source, Qt::Key_Shift);
  }
  static void refreshTip(Form1& form) {
    // Emits the timer's timeout at once, so the tip refresh runs without waiting for the timer.
    QMetaObject::invokeMethod(form.source->tipTimer(), "timeout", Qt::DirectConnection);
  }
  // Where the tip belongs: at the caret's bottom left, on the screen.
  static QPoint caretTipPoint(const Form1& form) {
    // The tip's place on the screen: the caret rectangle's bottom left, mapped from the viewport.
    return form.source->viewport()->mapToGlobal(form.source->cursorRect().bottomLeft());
  }
  static QRect caretOnScreen(const Form1& form) {
    // The caret rectangle itself, moved to screen coordinates.
    const QRect caret = form.source->cursorRect();
    return {form.source->viewport()->mapToGlobal(caret.topLeft()), caret.size()};
  }
  // A window with a hint up on its fourth line.
  std::unique_ptr<Form1> startWithAHint() {
    auto form = startActive();
    // "Pri" is found only on the fourth line, so the hint is for Print.
    form->source->setPlainText("Sub Start()\n    a = 1\n    b = 2\n    Print \"a\"\nEnd Sub");
    showHintAfter(*form, "Pri");
    EXPECT_TRUE(form->hintTip().tipWindow()->isVisible());
    return form;
  }
};

TEST_F(Form1Commands, menus_stand_in_their_order_with_their_captions) {
  auto form = start();
  QStringList titles;
  // The top-level menus in order, read from the menu bar's actions.
  for (QAction* menu : form->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "Tool", "&Compile", "&Port", "&Help"}));
  QStringList help;
  for (QAction* entry : form->menuHelp->actions()) help << entry->text();
  EXPECT_EQ(help, (QStringList{"&Manual", "&Topics", "&Keyword", "&Pop-up Help", "", "&File Association",
                               "&About"}));
  // F1 is the Keyword entry's shortcut.
  EXPECT_EQ(form->toolBar().menuKeyword->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(form->toolBar().menuViewN->isChecked());
  EXPECT_FALSE(form->toolBar().menuViewD->isChecked());
}

// Each menu's entries as "caption", "caption [shortcut]" or "caption *" (checked after start-up without a
// Config.dat: COM1 and FROM Macro1); "-" a separator.
struct MenuCase {
  // Used for the test name.
  const char* name;
  const char* title;
  // Each as the test formats it: caption, " [shortcut]" when there is one, " *" when checked, and
  // "-" for a separator.
  QStringList entries;
};

// file_new has the title "&New", as File's own New entry does; the test takes whichever menu of
// that title matches.
const MenuCase kMenus[] = {
    {"file", "&File", {"&New", "&Open", "&Save", "Save &As", "Exp&ort", "-", "&Close"}},
    {"file_new", "&New", {"&New", "Template &1", "Template &2"}},
    {"edit",
     "&Edit",
     {"&Undo [Ctrl+Z]", "&Redo [Ctrl+Y]", "-", "Cu&t [Ctrl+X]", "&Copy [Ctrl+C]", "&Paste [Ctrl+V]",
      "Select &All [Ctrl+A]"}},
    {"view", "&View", {"&Normal screen *", "&Detailed Screen"}},
    {"tool", "Tool", {"BMP Image List"}},
    {"compile", "&Compile", {"&Compile [F5]", "Re&Write", "&Run", "&Auto Execute"}},
    {"rewrite",
     "Re&Write",
     {"RAM MACRO (&A)", "FROM MACRO1 (&1) *", "FROM MACRO2 (&2)", "FROM MACRO3 (&3)", "FROM MACRO4 (&4)"}},
    {"auto",
     "&Auto Execute",
     {"&None", "FROM MACRO1 (&1) *", "FROM MACRO2 (&2)", "FROM MACRO3 (&3)", "FROM MACRO4 (&4)"}},
    {"port", "&Port", {"COMM &1 *",      "COMM &2",  "COMM &3",   "COMM &4", "COMM &5",  "COMM &6",
                       "COMM &7",        "COMM &8",  "COMM &9",   "COMM 10", "COMM 11",  "COMM 12",
                       "COMM 13",        "COMM 14",  "COMM 15",   "COMM 16", "TCP(LAN)", "-",
                       "ComPort Search", "Advanced", "Port Check"}},
    {"help",
     "&Help",
     {"&Manual", "&Topics", "&Keyword [F1]", "&Pop-up Help *", "-", "&File Association", "&About"}},
};

class MenuEntries : public Form1Commands, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuEntries, stand_with_their_captions_shortcuts_and_marks) {
  auto form = start();
  // Two menus may share a title (File's New and its New entry): one of them holds the entries.
  QStringList shown;
  bool found = false;
  // Every QMenu below the menu bar with the title is checked; one match is enough.
  for (QMenu* menu : form->menuBar()->findChildren<QMenu*>()) {
    if (menu->title() != QString::fromUtf8(GetParam().title)) continue;
    QStringList entries;
    for (QAction* action : menu->actions()) {
      QString entry = action->isSeparator() ? QStringLiteral("-") : action->text();
      if (!action->shortcut().isEmpty()) entry += " [" + action->shortcut().toString() + "]";
      if (action->isChecked()) entry += QStringLiteral(" *");
      entries << entry;
    }
    // The entries must match in order, count and formatting.
    if (entries == GetParam().entries) found = true;
    // Every menu with that title is collected for the failure message.
    shown << "(" + entries.join(", ") + ")";
  }
  EXPECT_TRUE(found) << shown.join(" ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(form1, MenuEntries, testing::ValuesIn(kMenus),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Form1Commands, f5_and_the_compile_button_both_compile) {
  auto form = startActive();
  const QString good = "Sub Start()\nSleep 10\nEnd Sub";
  form->source->setPlainText(good);
  // F5 sent to the window, not the editor, so the shortcut works window-wide.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_EQ(form->compiledSource, good);
  EXPECT_EQ(form->logWindow()->windowTitle(), "Compile completed.");

  const QString other = "Sub Start()\nSleep 20\nEnd Sub";
  form->source->setPlainText(other);
  // The button then compiles the new text.
  form->toolBar().button("compile")->trigger();
  EXPECT_EQ(form->compiledSource, other);
  EXPECT_FALSE(form->tbCompile->isChecked());
}

TEST_F(Form1Commands, ctrl_z_and_the_undo_button_both_undo_and_redo_comes_back) {
  auto form = startActive();
  form->source->setDocumentText(QString());
  // Typed one key at a time; Ctrl+Z then takes back only the last one, leaving "a".
  QTest::keyClicks(form->source, "ab");
  QTest::keyClick(form->source, Qt::Key_Z, Qt::ControlModifier);
  const QString once = form->source->toPlainText();
  EXPECT_EQ(once, "a");
  form->toolBar().button("undo")->trigger();
  // The undo button goes one step further, to empty; redo brings "a" back, and Ctrl+Y brings "ab".
  EXPECT_EQ(form->source->toPlainText(), "");
  form->toolBar().button("redo")->trigger();
  EXPECT_EQ(form->source->toPlainText(), "a");
  QTest::keyClick(form->source, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(form->source->toPlainText(), "ab");
}

TEST_F(Form1Commands, f1_opens_the_entry_of_the_word_at_the_caret) {
  auto form = startActive();
  form->source->setPlainText("Sub Start()\n    Sleep 10\nEnd Sub");
  caretAfter(*form, "Slee");
  // dispHint shows the hint for the word at the caret, whose keyword goes to the keyword box.
  form->source->dispHint();
  EXPECT_EQ(form->keywordText->text(), "Sleep");
  // F1 opens the help on that keyword's anchor.
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_TRUE(form->help().isVisible());
  EXPECT_EQ(shownHelp(*form), "controlflow.html#sleep");
}

TEST_F(Form1Commands, topics_opens_the_entry_of_the_hint_last_shown_and_contents_without_one) {
  auto form = startActive();
  // No hint shown yet: Topics opens the contents.
  form->toolBar().button("topics")->trigger();
  EXPECT_EQ(shownHelp(*form), "index.html");

  form->source->setPlainText("Sub Start()\n    Print \"a\"\nEnd Sub");
  caretAfter(*form, "Pri");
  form->source->dispHint();
  // dispHint sets the help context that Topics uses.
  ASSERT_EQ(form->source->helpContext(), 68);
  form->toolBar().menuTopics->trigger();
  EXPECT_EQ(shownHelp(*form), "text.html#print");
  // Manual always opens the contents, whatever the last hint.
  form->toolBar().menuMan->trigger();
  EXPECT_EQ(shownHelp(*form), "index.html");
}

TEST_F(Form1Commands, the_detailed_screen_widens_the_compile_panes) {
  auto form = start();
  // The splitter's first pane is the source, the second the compile panes.
  auto* split = qobject_cast<QSplitter*>(form->centralWidget());
  ASSERT_NE(split, nullptr);
  form->toolBar().button("view")->trigger();
  // The view button switches to the detailed screen, which gives the compile panes the larger
  // share.
  EXPECT_TRUE(form->toolBar().menuViewD->isChecked());
  EXPECT_LT(split->sizes().at(0), split->sizes().at(1));
  // The Normal entry sets it back, and the button comes up.
  form->toolBar().menuViewN->trigger();
  EXPECT_FALSE(form->toolBar().button("view")->isChecked());
  EXPECT_GT(split->sizes().at(0), split->sizes().at(1));
}

TEST_F(Form1Commands, start_up_and_every_resize_lay_the_panes_out_by_the_view_button) {
  auto form = start();
  auto* split = qobject_cast<QSplitter*>(form->centralWidget());
  ASSERT_NE(split, nullptr);
  const QList<int> atStart = split->sizes();
  QAction* view = form->toolBar().button("view");
  view->trigger();
  const QList<int> detailed = split->sizes();
  view->trigger();
  // Two switches restore the start-up sizes exactly.
  EXPECT_EQ(split->sizes(), atStart);
  EXPECT_NE(detailed, atStart);

  // A resize keeps the shares of the view shown: the same sizes the view switch gives at that width.
  for (const char* mode : {"detail", "normal"}) {
    // Each mode is set, then the window resized, then the same mode set again: a resize must give
    // the sizes that switch gives at the new width.
    form->toolBar().viewSet(QString::fromLatin1(mode));
    form->resize(form->width() + 180, form->height());
    const QList<int> resized = split->sizes();
    form->toolBar().viewSet(QString::fromLatin1(mode));
    EXPECT_EQ(resized, split->sizes()) << mode;
  }
}

// Every key and box of the toolbar stands inside the window, none in the toolbar's overflow, in its order:
// at the start size and at the width of a window maximised on a 1280-pixel screen.
TEST_F(Form1Commands, every_toolbar_key_and_box_is_in_view) {
  auto form = start();
  const std::vector<QWidget*> boxes{
      form->rowText,           form->choice().cmbSeries,  form->choice().targetList,
      form->choice().commList, form->choice().modAddList, form->views().addText,
      form->views().raddText,  form->keywordText};
  // Visible, and its whole rectangle inside the window.
  const auto inView = [&](QWidget* control) {
    return control && control->isVisible() &&
           form->rect().contains(QRect(control->mapTo(form.get(), QPoint(0, 0)), control->size()));
  };
  const auto placeOf = [&](QWidget* control) { return control->mapTo(form.get(), QPoint(0, 0)); };
  // The start size and 1280 by 984.
  for (const QSize size : {form->size(), QSize(1280, 984)}) {
    form->resize(size);
    QApplication::processEvents();
    for (QToolBar* bar : form->findChildren<QToolBar*>()) {
      // Qt's toolbar extension button; shown, it would mean some keys had moved into the overflow.
      const auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
      EXPECT_FALSE(more && more->isVisible()) << bar->objectName().toStdString() << " at " << size.width();
    }
    QPoint last(-1, -1);
    // Separators and keys with no object name are skipped; each named key must stand right of the
    // one before it.
    for (QAction* key : form->tbX->actions()) {
      if (key->isSeparator() || key->objectName().isEmpty()) continue;
      QWidget* button = form->tbX->widgetForAction(key);
      EXPECT_TRUE(inView(button)) << key->objectName().toStdString() << " at " << size.width();
      if (button) {
        EXPECT_GT(placeOf(button).x(), last.x()) << key->objectName().toStdString();
        last = placeOf(button);
      }
    }
    last = QPoint(-1, -1);
    // The boxes must stand left to right in the order listed.
    for (QWidget* box : boxes) {
      EXPECT_TRUE(inView(box)) << box->toolTip().toStdString() << " at " << size.width();
      EXPECT_GT(placeOf(box).x(), last.x()) << box->toolTip().toStdString();
      last = placeOf(box);
    }
  }
}

// The toolbars are fixed: a right-click on them or on the menu bar opens no menu that could hide them,
// and they can be neither moved nor floated.
TEST_F(Form1Commands, the_toolbars_are_fixed_and_open_no_menu) {
  auto form = start();
  // Both toolbars and the menu bar.
  for (QWidget* place : std::initializer_list<QWidget*>{form->tbX, form->tbBoxes, form->menuBar()}) {
    EXPECT_FALSE(widgets::test::rightClickOpensMenu(place)) << place->objectName().toStdString();
  }
  // Each toolbar is visible and can be neither moved nor floated.
  for (QToolBar* bar : form->findChildren<QToolBar*>()) {
    EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
    EXPECT_FALSE(bar->isMovable()) << bar->objectName().toStdString();
    EXPECT_FALSE(bar->isFloatable()) << bar->objectName().toStdString();
  }
}

// The hint tip belongs to the editor's window: it shows while that window is visible and active, and the
// refresh never brings it back over another window, a hidden or a minimised one.
TEST_F(Form1Commands, the_hint_tip_shows_only_while_the_editor_s_window_is_in_use) {
  auto form = startActive();
  const QString hint = "Print \"String\", or Print";
  form->source->setPlainText("Sub Start()\n    Print \"a\"\nEnd Sub");
  // The tip's label stays the same object, so its visibility can be read after each step.
  const QLabel* tip = form->hintTip().tipWindow();
  ASSERT_NE(tip, nullptr);
  const auto showHint = [&] { showHintAfter(*form, "Pri"); };
  const auto refresh = [&] { refreshTip(*form); };
  showHint();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), hint);
  refresh();
  EXPECT_TRUE(tip->isVisible());

  QWidget other;
  // Another top-level window takes the focus away from the editor's window.
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // The refresh hides the tip and stops the timer, so it cannot show the tip again over the other
  // window.
  refresh();
  EXPECT_FALSE(tip->isVisible());
  EXPECT_FALSE(form->source->tipTimer()->isActive());

  // Back in the editor, the next key shows it again.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  showHint();
  EXPECT_TRUE(tip->isVisible());

  // A minimised window hides the tip too, and so does a hidden one.
  form->showMinimized();
  refresh();
  EXPECT_FALSE(tip->isVisible());
  form->showNormal();
  form->activateWindow();
  // qWaitFor, since going back from minimised may take more than one event round.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }));
  showHint();
  ASSERT_TRUE(tip->isVisible());

  form->hide();
  refresh();
  EXPECT_FALSE(tip->isVisible());
}

// Whatever carries the caret across the screen, the tip follows as soon as that has settled, not only at the
// next refresh.
struct TipMoveCase {
  const char* name;
  // Something that moves the caret on the screen.
  std::function<void(Form1&)> change;
};
void PrintTo(const TipMoveCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<TipMoveCase>& tipMoves() {
  static const std::vector<TipMoveCase> cases = {
      {"window_moved", [](Form1& form) { form.move(form.pos() + QPoint(140, 90)); }},
      {"window_resized_at_its_left_edge",
       [](Form1& form) { form.setGeometry(form.geometry().adjusted(120, 0, 0, 0)); }},
      {"window_maximised", [](Form1& form) { form.showMaximized(); }},
      {"box_row_hidden", [](Form1& form) { form.tbBoxes->hide(); }},
      {"text_scrolled", [](Form1& form) { form.source->verticalScrollBar()->setValue(4); }},
  };
  return cases;
}

class TipFollows : public Form1Commands, public testing::WithParamInterface<TipMoveCase> {};

TEST_P(TipFollows, the_caret) {
  auto form = startActive();
  QString text;
  // Eight short lines first, so Print is on the ninth, with 40 more lines after it for the view to
  // scroll.
  for (int i = 0; i < 8; ++i) text += QStringLiteral("a = %1\n").arg(i);
  form->source->setPlainText(text + "Print \"a\"\n" + QStringLiteral("b = 1\n").repeated(40));
  // Away from the screen's corner, where a maximised window stands.
  form->move(60, 40);
  QApplication::processEvents();
  showHintAfter(*form, "Pri");
  const QLabel* tip = form->hintTip().tipWindow();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->pos(), caretTipPoint(*form));

  // No refresh comes: what places the tip now is the change itself.
  form->source->tipTimer()->stop();
  const QPoint before = caretTipPoint(*form);
  GetParam().change(*form);
  // Checks that the change really moved the caret; otherwise the following check would prove
  // nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caretTipPoint(*form) != before; }))
      << "the change left the caret where it was";
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible() && tip->pos() == caretTipPoint(*form); }))
      << "the tip " << (tip->isVisible() ? "at " : "hidden at ") << shown(tip->pos()) << ", the caret at "
      << shown(caretTipPoint(*form));
}

INSTANTIATE_TEST_SUITE_P(hint, TipFollows, testing::ValuesIn(tipMoves()),
                         [](const auto& i) { return std::string(i.param.name); });

// Calls `seen` for each event of `type` that reaches `target`, after the program's own filters had it.
class ArrivalProbe : public QObject {
 public:
  // Installed on the target itself, not on the application.
  ArrivalProbe(QObject* target, QEvent::Type type, std::function<void()> seen)
      : type_(type), seen_(std::move(seen)) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Returns false so every event still goes on to the target.
    if (event->type() == type_) seen_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> seen_;
};

// The user dragging the editor's window: the tip is gone as the first step of the move arrives, and no
// refresh brings it back while the window moves; once it keeps still, the tip stands at the caret again.
TEST_F(Form1Commands, the_hint_tip_goes_while_its_window_is_dragged) {
  auto form = startWithAHint();
  const QLabel* tip = form->hintTip().tipWindow();
  // Updated each time a Move event arrives, with the position it took the window to.
  QPoint movedTo = form->pos();
  bool upAtAMove = false;
  const ArrivalProbe probe(form.get(), QEvent::Move, [&] {
    movedTo = form->pos();  // where the move that arrives took it
    upAtAMove = upAtAMove || tip->isVisible();
  });
  const QPoint start = form->pos();
  for (int step = 1; step <= 3; ++step) {
    // Three steps of (14, 9) each, as a drag would make.
    const QPoint to = start + QPoint(14, 9) * step;
    form->move(to);
    // Waits for that step's Move to arrive before checking the tip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return movedTo == to; })) << "step " << step;
    EXPECT_FALSE(upAtAMove) << "step " << step;
    // A refresh during the drag must not bring the tip back.
    refreshTip(*form);
    EXPECT_FALSE(tip->isVisible()) << "step " << step;
  }
  // After the last step, the tip comes back once the window stays still, at the caret's new place.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
  EXPECT_EQ(tip->pos(), caretTipPoint(*form));
}

// A caret that leaves the pane's visible area takes the tip with it; back in view, the tip stands at it
// again.
struct TipAwayCase {
  const char* name;
  // Carries the caret out of the pane's visible area.
  std::function<void(Form1&)> away;
  std::function<void(Form1&)> back;
};
void PrintTo(const TipAwayCase& c, std::ostream* os) {
  *os << c.name;
}

void setSourceWidth(Form1& form, int width) {
  // The source pane gets width and the compile panes the rest.
  auto* split = qobject_cast<QSplitter*>(form.centralWidget());
  split->setSizes({width, split->width() - width});
}

const std::vector<TipAwayCase>& tipAways() {
  static const std::vector<TipAwayCase> cases = {
      {"text_scrolled",
       [](Form1& form) {
         QScrollBar* bar = form.source->verticalScrollBar();
         bar->setValue(bar->maximum());
       },
       [](Form1& form) { form.source->verticalScrollBar()->setValue(0); }},
      {"pane_narrowed_past_the_caret", [](Form1& form) { setSourceWidth(form, 120); },
       [](Form1& form) { setSourceWidth(form, 600); }},
  };
  return cases;
}

class TipAway : public Form1Commands, public testing::WithParamInterface<TipAwayCase> {};

TEST_P(TipAway, hides_and_comes_back) {
  auto form = startActive();
  setSourceWidth(*form, 600);
  // Thirty blanks before Print put the caret far enough right that a 120-pixel pane hides it; 200
  // lines let the view scroll it out.
  form->source->setPlainText(QString(30, QLatin1Char(' ')) + "Print \"a\"\n" +
                             QStringLiteral("b = 1\n").repeated(200));
  showHintAfter(*form, "Pri");
  const QLabel* tip = form->hintTip().tipWindow();
  ASSERT_TRUE(tip->isVisible());
  GetParam().away(*form);
  QApplication::processEvents();
  refreshTip(*form);
  EXPECT_FALSE(tip->isVisible());
  // The timer keeps running while the caret is out of view, so the tip can come back without a
  // key.
  EXPECT_TRUE(form->source->tipTimer()->isActive());
  GetParam().back(*form);
  QApplication::processEvents();
  refreshTip(*form);
  EXPECT_TRUE(tip->isVisible());
  // Back in view, the tip stands at the caret again.
  EXPECT_EQ(tip->pos(), caretTipPoint(*form));
}

INSTANTIATE_TEST_SUITE_P(hint, TipAway, testing::ValuesIn(tipAways()),
                         [](const auto& i) { return std::string(i.param.name); });

// Calls `seen` for each event of `type` that reaches `target`.
class EventProbe : public QObject {
 public:
  // Installed on the application, so it sees events for the target from anywhere; the pointer is
  // only compared, never followed.
  EventProbe(const QObject* target, QEvent::Type type, std::function<void()> seen)
      : target_(target), type_(type), seen_(std::move(seen)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returns false so every event goes on as before.
    if (watched == target_ && event->type() == type_) seen_();
    return false;
  }

 private:
  const QObject* target_;
  QEvent::Type type_;
  std::function<void()> seen_;
};

// The window destroyed with a tip up: QWidget's destructor hides the pane once the window's own members are
// gone, and nothing the pane then calls reaches them (the tip's hide would go through one).
TEST_F(Form1Commands, a_window_destroyed_with_the_tip_up_reaches_none_of_its_members_that_are_gone) {
  auto form = startWithAHint();
  // Kept only as pointers, so the probe can tell the window's type while it is being destroyed.
  const QObject* window = form.get();
  const QObject* pane = form->source;
  bool reachedLate = false;
  const EventProbe probe(form->hintTip().tipWindow(), QEvent::Hide, [&] {
    // A window no longer a Form1 around a pane still whole: the window's members are gone.
    if (!qobject_cast<const Form1*>(window) && qobject_cast<const editor::SourceEditor*>(pane))
      reachedLate = true;
  });
  // Destroying the window hides the tip while its members are gone.
  form.reset();
  EXPECT_FALSE(reachedLate);
}

// What assistive technology is told of one object while this lives. Qt tells it nothing while none listens,
// so this listens as a screen reader would, through the platform's accessibility (a private interface).
class AccessibleNews {
 public:
  // Listens from construction until destruction and records only events about one object.
  explicit AccessibleNews(const QObject* about)
      : bus_(QGuiApplicationPrivate::platformIntegration()->accessibility()), wasActive_(bus_->isActive()) {
    // Static fields, because the update handler is a plain function pointer that carries no
    // object.
    about_ = about;
    told_.clear();
    // Keeps the handler it replaces, to put back later.
    previous_ = QAccessible::installUpdateHandler(&record);
    // Switches the platform's accessibility on, so Qt sends its events at all.
    bus_->setActive(true);
  }
  ~AccessibleNews() {
    // Restores the old active state and the old handler in the reverse order of the constructor.
    bus_->setActive(wasActive_);
    QAccessible::installUpdateHandler(previous_);
    about_ = nullptr;
  }
  AccessibleNews(const AccessibleNews&) = delete;
  AccessibleNews& operator=(const AccessibleNews&) = delete;
  // Counts how often one event type was told for the object.
  long count(QAccessible::Event type) const { return std::count(told_.begin(), told_.end(), type); }

 private:
  static void record(QAccessibleEvent* event) {
    // Keeps only events about the watched object; others pass unrecorded.
    if (event->object() == about_) told_.push_back(event->type());
  }
  static inline const QObject* about_ = nullptr;
  static inline std::vector<QAccessible::Event> told_;
  QPlatformAccessibility* bus_;
  bool wasActive_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// Assistive technology is told each time the tip shows and each time it goes, as for Qt's own tool tip; a
// refresh that shows it again where it stands is no news.
TEST_F(Form1Commands, the_hint_tip_is_announced_as_a_tool_tip) {
  auto form = startActive();
  form->source->setPlainText("Sub Start()\n    Print \"a\"\nEnd Sub");
  QLabel* tip = form->hintTip().tipWindow();
  // Listens from before the first show, so the first announcement is counted.
  const AccessibleNews news(tip);
  showHintAfter(*form, "Pri");
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(news.count(QAccessible::ObjectShow), 1);
  refreshTip(*form);
  // A refresh that leaves the tip where it stands announces nothing new.
  EXPECT_EQ(news.count(QAccessible::ObjectShow), 1);
  QAccessibleInterface* told = QAccessible::queryAccessibleInterface(tip);
  ASSERT_NE(told, nullptr);
  // The tip is presented as a tool tip, and its name is the hint text.
  EXPECT_EQ(told->role(), QAccessible::ToolTip);
  EXPECT_EQ(told->text(QAccessible::Name), "Print \"String\", or Print");

  // A click on the status bar hides the tip, which is announced once.
  QTest::mouseClick(form->statusBar(), Qt::LeftButton);
  ASSERT_FALSE(tip->isVisible());
  EXPECT_EQ(news.count(QAccessible::ObjectHide), 1);
  showHintAfter(*form, "Pri");
  ASSERT_TRUE(tip->isVisible());
  // Showing it again is announced a second time.
  EXPECT_EQ(news.count(QAccessible::ObjectShow), 2);
}

// A click anywhere in the program, the tip itself included, and a key typed outside the pane take the tip
// away; no refresh brings it back.
struct TipGoesCase {
  const char* name;
  // An action that should take the tip away.
  std::function<void(Form1&)> action;
};
void PrintTo(const TipGoesCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<TipGoesCase>& tipGoes() {
  static const std::vector<TipGoesCase> cases = {
      {"click_in_the_code_pane",
       [](Form1& form) { QTest::mouseClick(form.views().code->viewport(), Qt::LeftButton); }},
      {"click_on_the_status_bar", [](Form1& form) { QTest::mouseClick(form.statusBar(), Qt::LeftButton); }},
      {"click_on_the_tip",
       [](Form1& form) {
         // A click on the tip's own window.
         QTest::mouseClick(form.hintTip().tipWindow()->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
       }},
      {"key_in_the_code_pane",
       [](Form1& form) {
         form.views().code->setFocus();
         QTest::keyClick(form.views().code, Qt::Key_Down);
       }},
      {"key_in_the_address_box",
       [](Form1& form) {
         form.choice().modAddList->setFocus();
         // A key in the address box, outside the source pane.
         QTest::keyClick(form.choice().modAddList, Qt::Key_0);
       }},
  };
  return cases;
}

class TipGoes : public Form1Commands, public testing::WithParamInterface<TipGoesCase> {};

TEST_P(TipGoes, away) {
  auto form = startWithAHint();
  const QLabel* tip = form->hintTip().tipWindow();
  GetParam().action(*form);
  EXPECT_FALSE(tip->isVisible());
  // The timer is stopped too, so a refresh has nothing to bring back.
  EXPECT_FALSE(form->source->tipTimer()->isActive());
  refreshTip(*form);
  EXPECT_FALSE(tip->isVisible());
}

INSTANTIATE_TEST_SUITE_P(hint, TipGoes, testing::ValuesIn(tipGoes()),
                         [](const auto& i) { return std::string(i.param.name); });

// A caret near an edge of the screen: the tip stays inside the screen's available area and leaves the
// caret's line free, standing above it where there is no room below.
struct TipEdgeCase {
  const char* name;
  // From the screen's available area, the screen point where the caret's tip point should land.
  std::function<QPoint(const QRect& room)> caret;  // where the window is moved to put the caret
  // Whether the tip must stand above the caret's line, for lack of room below it.
  bool above;
};
void PrintTo(const TipEdgeCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<TipEdgeCase>& tipEdges() {
  // "bottom" puts the caret 2 pixels above the area's bottom; "left_beyond" puts it 20 pixels left
  // of the area.
  static const std::vector<TipEdgeCase> cases = {
      {"right", [](const QRect& room) { return QPoint(room.right() - 10, room.center().y()); }, false},
      {"bottom", [](const QRect& room) { return QPoint(room.center().x(), room.bottom() - 2); }, true},
      {"bottom_right", [](const QRect& room) { return QPoint(room.right() - 10, room.bottom() - 2); }, true},
      {"left_beyond", [](const QRect& room) { return QPoint(room.left() - 20, room.center().y()); }, false},
  };
  return cases;
}

class TipEdge : public Form1Commands, public testing::WithParamInterface<TipEdgeCase> {};

TEST_P(TipEdge, keeps_it_on_the_screen) {
  auto form = startWithAHint();
  const QLabel* tip = form->hintTip().tipWindow();
  const QRect room = form->screen()->availableGeometry();
  const QPoint before = tip->pos();
  // Moves the window by the gap between the wanted point and the caret's present tip point, which
  // puts the caret there.
  form->move(form->pos() + GetParam().caret(room) - caretTipPoint(*form));
  // The tip at the caret must not fit, or the case would test nothing.
  ASSERT_FALSE(room.contains(QRect(caretTipPoint(*form), tip->frameSize())))
      << "the tip would fit there anyway";
  // Waits until the tip has moved from its first place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible() && tip->pos() != before; }));
  const QRect at = tip->frameGeometry();
  const QRect caret = caretOnScreen(*form);
  // The tip must lie inside the available area.
  EXPECT_TRUE(room.contains(at)) << shown(at) << " on " << shown(room);
  // Above: its bottom is one pixel above the caret's top. Otherwise its top is the caret's bottom,
  // leaving the caret's line free either way.
  if (GetParam().above)
    EXPECT_EQ(at.bottom(), caret.top() - 1) << shown(at) << " for the caret " << shown(caret);
  else
    EXPECT_EQ(at.top(), caret.bottom()) << shown(at) << " for the caret " << shown(caret);
}

INSTANTIATE_TEST_SUITE_P(hint, TipEdge, testing::ValuesIn(tipEdges()),
                         [](const auto& i) { return std::string(i.param.name); });

// A window of the program that stays above the editor's and covers the caret hides the tip; moved off the
// caret, it lets the tip back.
struct TipUnderCase {
  const char* name;
  // Opens a window of the program and returns it.
  std::function<QWidget*(Form1&)> open;
};
void PrintTo(const TipUnderCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<TipUnderCase>& tipUnders() {
  static const std::vector<TipUnderCase> cases = {
      {"find_window",
       [](Form1& form) -> QWidget* {
         form.toolBar().button("search")->trigger();
         // Triggering search opens the find window as a child of the main window.
         return form.findChild<frmSearch*>();
       }},
      {"compile_log",
       [](Form1& form) -> QWidget* {
         form.logWindow()->show();
         return form.logWindow();
       }},
  };
  return cases;
}

class TipUnder : public Form1Commands, public testing::WithParamInterface<TipUnderCase> {};

TEST_P(TipUnder, another_window_of_the_program) {
  auto form = startActive();
  form->source->setPlainText("Sub Start()\n    Print \"a\"\nEnd Sub");
  caretAfter(*form, "Pri");
  const QPoint caret = caretTipPoint(*form);
  QWidget* other = GetParam().open(*form);
  ASSERT_NE(other, nullptr);
  // Put so that its frame covers the caret's tip point.
  other->move(caret - QPoint(20, 20));
  // The editor is active again, so only the other window stands in the tip's way.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ASSERT_TRUE(other->isVisible());
  ASSERT_TRUE(other->frameGeometry().contains(caret));

  showHintAfter(*form, "Pri");
  const QLabel* tip = form->hintTip().tipWindow();
  // Covered, the tip stays hidden, but the timer runs on.
  EXPECT_FALSE(tip->isVisible());
  EXPECT_TRUE(form->source->tipTimer()->isActive());

  // Moved right of the caret, it no longer covers it; the next refresh shows the tip at the caret.
  other->move(caret + QPoint(20, 0));
  QApplication::processEvents();
  refreshTip(*form);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->pos(), caret);
}

INSTANTIATE_TEST_SUITE_P(hint, TipUnder, testing::ValuesIn(tipUnders()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Form1Commands, search_opens_one_find_window_and_check_respells_the_source_while_pressed) {
  auto form = start();
  form->toolBar().button("search")->trigger();
  // A second trigger brings up the same find window rather than a new one.
  form->toolBar().button("search")->trigger();
  const QList<frmSearch*> finds = form->findChildren<frmSearch*>();
  ASSERT_EQ(finds.size(), 1);
  EXPECT_TRUE(finds.front()->isVisible());

  form->source->setDocumentText("a=1\nprint a");
  // check respells the source: blanks round "=" and "print" as "Print".
  form->toolBar().button("check")->trigger();
  EXPECT_EQ(form->source->sourceText(), "a = 1\nPrint a");
  EXPECT_FALSE(form->toolBar().button("check")->isChecked());

  // Cancelled with Esc: pressed while it ran, the text as it was, the button up again.
  QString text;
  // 2000 lines give the check time enough to handle the events queued below.
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("b=%1\n").arg(i);
  form->source->setDocumentText(text);
  bool pressedWhileRunning = false;
  // Runs during the check and reads whether its button is pressed then.
  QTimer::singleShot(0, form.get(),
                     [&] { pressedWhileRunning = form->toolBar().button("check")->isChecked(); });
  // Esc is posted before the check starts, so the check sees it while running and cancels it.
  QCoreApplication::postEvent(form->source, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  form->toolBar().button("check")->trigger();
  EXPECT_TRUE(pressedWhileRunning);
  // Cancelled, the check leaves the text as it was and lets its button come back up.
  EXPECT_EQ(form->source->sourceText(), text);
  EXPECT_FALSE(form->toolBar().button("check")->isChecked());
}

TEST_F(Form1Commands, closing_the_program_closes_the_help_and_find_windows) {
  auto form = start();
  // Opens the help and the find window, so that closing can be seen to close both.
  form->toolBar().menuMan->trigger();
  form->toolBar().button("search")->trigger();
  ASSERT_TRUE(form->help().isVisible());
  form->close();
  EXPECT_FALSE(form->help().isVisible());
  EXPECT_FALSE(form->findChild<frmSearch*>()->isVisible());
}

}  // namespace
}  // namespace kelmore::mainwindow
