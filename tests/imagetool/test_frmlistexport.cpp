// The export window: its boxes, Export and Write against the simulated module, and what ends a Write.
// Layer: tests (Qt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>

#include "../link/rig.h"
#include "../widgets/qtprint.h"
#include "../widgets/scriptedprompter.h"
#include "imagetool/frmlistexport.h"
#include "listfixture.h"
#include "platform/fileread.h"
#include "widgets/operationguard.h"

namespace kelmore::imagetool {
namespace {

// Stands in for the host's device side. It hands the window the rig's simulated PX5000, one guard
// and a three-port combo box. It counts calls to commCheck and commCoda, so a test can tell how
// far a Write went, and checkAnswer decides what commCheck returns.
class FakeHostDevice : public widgets::ImageToolDevice {
 public:
  link::testkit::Rig rig;
  widgets::OperationGuard guard{nullptr, nullptr};
  QComboBox box;
  // Set to false to make commCheck refuse; the refused-check test does this and then expects
  // nothing sent and the window hidden.
  bool checkAnswer = true;
  int checks = 0;
  int codas = 0;

  // The box starts on COM1, the first item added, and the boxes test expects the window's comList
  // to show the same port.
  FakeHostDevice() { box.addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")}); }
  link::PX5000& device() override { return *rig.px; }
  // Every call returns this one guard, so the window and the test share one operation state.
  widgets::OperationGuard& operations() override { return guard; }
  QString portText() const override { return box.currentText(); }
  void choosePort(const QString& port) override { box.setCurrentText(port); }
  bool commCheck() override {
    ++checks;
    return checkAnswer;
  }
  void commCoda() override { ++codas; }
  // Ignores the port it is given and always reports COM3; after Search, both the window's comList
  // and this box are expected to read COM3.
  QString scanPorts(const QString&) override { return QStringLiteral("COM3"); }
};

// Builds everything the window's constructor takes, in order. The list, then the capacities of the
// model, then the allocation of that list against them, then the host pointing at the prompter and
// the fake device. Only after that is the window made.
struct Window {
  explicit Window(std::vector<ImageRecord> records, std::string_view model = "PX-5200") {
    list.assign(std::move(records));
    capacities = capacitiesOf(modelInfo(model));
    allocation = allocateMemory(list, capacities);
    host.prompter = &prompter;
    host.device = &device;
    window = std::make_unique<frmListExport>(nullptr, host, list, allocation, capacities,
                                             [] { return ExportTime{2026, 1, 2, 3, 4, 5}; });
    window->setModel(modelInfo(model));
    window->show();
  }
  QStringList texts() const { return prompter.texts(); }
  // True only when Close, Export and Write are all enabled; tests use it to see that the buttons
  // came back after an Export or a Write ended.
  bool buttonsEnabled() const {
    return window->cmdClose->isEnabled() && window->cmdExport2File->isEnabled() &&
           window->cmdWrite->isEnabled();
  }

  // The members the window refers to are declared before it, so they are built first and still
  // exist while it runs.
  widgets::test::ScriptedPrompter prompter;
  FakeHostDevice device;
  widgets::ImageToolHost host;
  ImageList list;
  Capacities capacities;
  Allocation allocation;
  // Declared last, so it is destroyed first, while the prompter, device and host it was given
  // still exist.
  std::unique_ptr<frmListExport> window;
};

// A 24x16 RAM image and a 16x8 image on page 0, each with a real bitmap in dir. At one bit a dot
// they take 24*16/8 = 48 and 16*8/8 = 16 bytes, the sizes the boxes test reads on the labels.
std::vector<ImageRecord> twoImages(const testkit::BitmapFolder& dir) {
  ImageRecord ram = testkit::record("R", "RAM", 24, 16);
  ram.imgPath = dir.bmp("r.bmp", 24, 16);
  ImageRecord flash = testkit::record("F", "F 0", 16, 8);
  flash.imgPath = dir.bmp("f.bmp", 16, 8);
  return {ram, flash};
}

TEST(ExportWindow, boxes_show_the_use_and_refuse_what_overflows) {
  testkit::BitmapFolder dir("frmlistexport");
  auto records = twoImages(dir);
  records.push_back(testkit::record("Five", "F 5", 8, 8));  // PX-5200 has no page 5
  Window w(records);
  // The byte count on the label is padded to a fixed width.
  EXPECT_EQ(w.window->chkRAM->text(), "RAM :    48 Byte");
  EXPECT_EQ(w.window->chkFROM[0]->text(), "ROM: 0-      16 Byte");
  EXPECT_TRUE(w.window->chkRAM->isEnabled());
  EXPECT_FALSE(w.window->chkFROM[1]->isEnabled());  // empty
  EXPECT_FALSE(w.window->chkFROM[5]->isEnabled());  // over its capacity of 0
  // Check All checks only the enabled boxes, so page 5, which is disabled for overflowing, stays
  // unchecked.
  w.window->cmdChkAll_Click();
  EXPECT_TRUE(w.window->chkRAM->isChecked());
  EXPECT_TRUE(w.window->chkFROM[0]->isChecked());
  EXPECT_FALSE(w.window->chkFROM[5]->isChecked());
  // Remove clears the checks again.
  w.window->cmdRemove_Click();
  EXPECT_FALSE(w.window->chkFROM[0]->isChecked());
  EXPECT_EQ(w.window->comList->currentText(), "COM1");
}

// With no box checked, Export and Write both stop with the same message before any link work.
// commCheck is never reached, and the buttons stay enabled.
TEST(ExportWindow, nothing_checked_gives_the_same_message_for_export_and_write) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdExport2File_Click();
  w.window->cmdWrite_Click();
  EXPECT_EQ(w.texts(), (QStringList{"No Image to be exported.", "No Image to be exported."}));
  EXPECT_EQ(w.device.checks, 0);
  EXPECT_TRUE(w.buttonsEnabled());
}

// A full Write checks the link once and calls commCoda once. It hides the window, leaves the
// second bar at 100, sends bytes to the simulated module and leaves the command file at
// commandFilePath.
TEST(ExportWindow, write_sends_to_the_module_and_says_completed) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  w.window->cmdWrite_Click();
  EXPECT_EQ(w.texts(), QStringList{"Completed."});
  EXPECT_EQ(w.prompter.boxes.back().title, "Export");
  EXPECT_EQ(w.prompter.boxes.back().icon, QMessageBox::Information);
  EXPECT_EQ(w.device.checks, 1);
  EXPECT_EQ(w.device.codas, 1);
  EXPECT_FALSE(w.window->isVisible());
  EXPECT_TRUE(w.buttonsEnabled());
  EXPECT_EQ(w.window->ProgressBar2->value(), 100);
  EXPECT_FALSE(w.device.rig.sent().empty());
  EXPECT_TRUE(std::filesystem::exists(frmListExport::commandFilePath()));
}

TEST(ExportWindow, a_busy_link_sends_nothing_and_gives_the_buttons_back) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  // With ifOpenf at -1 the link cannot be opened. The Write then stops before commCheck, shows no
  // message, sends nothing and gives the buttons back.
  w.device.rig.px->ifOpenf = -1;
  w.window->cmdWrite_Click();
  EXPECT_TRUE(w.texts().isEmpty());
  EXPECT_EQ(w.device.checks, 0);
  EXPECT_TRUE(w.device.rig.sent().empty());
  EXPECT_TRUE(w.buttonsEnabled());
}

TEST(ExportWindow, a_refused_check_sends_nothing_and_hides) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  // A refused commCheck still gets its commCoda, but nothing is sent and the window hides without
  // a message.
  w.device.checkAnswer = false;
  w.window->cmdWrite_Click();
  EXPECT_TRUE(w.texts().isEmpty());
  EXPECT_EQ(w.device.codas, 1);
  EXPECT_TRUE(w.device.rig.sent().empty());
  EXPECT_FALSE(w.window->isVisible());
}

TEST(ExportWindow, a_link_failure_mid_way_is_told_and_never_completed) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  // The simulated device stalls part way through the transfer. The window must report the failure,
  // call commCoda once, stay shown with its buttons back, and leave the link closed.
  w.device.rig.device->stallAfter = 10;
  w.window->cmdWrite_Click();
  EXPECT_EQ(w.texts(), QStringList{"Transfer failed."});
  EXPECT_EQ(w.device.codas, 1);
  EXPECT_TRUE(w.window->isVisible());
  EXPECT_TRUE(w.buttonsEnabled());
  EXPECT_FALSE(w.device.rig.px->isOpen());
}

// onEvents runs each time the send lets events through. Only its first run checks that both
// buttons are disabled, that close() leaves the window shown, and that a second Write press
// changes nothing.
TEST(ExportWindow, closing_and_a_second_write_wait_for_the_send) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  int tries = 0;
  w.device.rig.env.onEvents = [&] {
    // tries++ > 0 makes every later call return at once, so the checks and the nested click happen
    // only once.
    if (tries++ > 0) return;
    EXPECT_FALSE(w.window->cmdWrite->isEnabled());
    EXPECT_FALSE(w.window->cmdClose->isEnabled());
    w.window->close();
    EXPECT_TRUE(w.window->isVisible());
    w.window->cmdWrite_Click();  // as a second press would: the running operation keeps it out
    EXPECT_FALSE(w.window->cmdWrite->isEnabled());
  };
  w.window->cmdWrite_Click();
  EXPECT_GT(tries, 0);
  EXPECT_EQ(w.texts(), QStringList{"Completed."});
  // Still one check: the nested Write press never reached commCheck.
  EXPECT_EQ(w.device.checks, 1);
}

TEST(ExportWindow, a_failed_export_sends_nothing) {
  testkit::BitmapFolder dir("frmlistexport");
  auto records = twoImages(dir);
  // With the RAM bitmap deleted, the export fails before the link is touched. Two boxes appear,
  // the second text starting with a space, and the window stays shown with its buttons.
  std::filesystem::remove(records[0].imgPath);
  Window w(records);
  w.window->cmdChkAll_Click();
  w.window->cmdWrite_Click();
  EXPECT_EQ(w.texts(), (QStringList{"Image No.1 is not accecible.", " File convert error."}));
  EXPECT_EQ(w.device.checks, 0);
  EXPECT_TRUE(w.window->isVisible());
  EXPECT_TRUE(w.buttonsEnabled());
}

TEST(ExportWindow, export_writes_the_chosen_file_and_search_sets_both_port_boxes) {
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  const auto path = dir.root() / "out.dat";
  // The scripted save dialog returns this path once; the export writes it with no question, since
  // no file is there, and hides the window.
  w.prompter.fileNames = {QString::fromStdString(path.string())};
  w.window->cmdExport2File_Click();
  EXPECT_TRUE(w.texts().isEmpty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(w.window->isVisible());
  w.window->cmdSearch_Click();
  EXPECT_EQ(w.window->comList->currentText(), "COM3");
  EXPECT_EQ(w.device.box.currentText(), "COM3");
}

// The dialog asks nothing by itself: the question names the very file the export writes, and No goes back
// to the dialog.
TEST(ExportWindow, an_existing_file_is_replaced_only_after_a_question_naming_it) {
  // First press: the dialog gives the existing path and the answer is No. The dialog is then shown
  // again, with no names left, which counts as cancelled. That makes two save dialogs, and the old
  // bytes are kept.
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  const std::string path = dir.text("out.dat", "old");
  const QString question = QString::fromStdString(path) + " already exists.\nDo you want to replace it?";
  w.prompter.fileNames = {QString::fromStdString(path)};  // then the dialog again, cancelled
  w.prompter.answers = {QMessageBox::No};
  w.window->cmdExport2File_Click();
  EXPECT_EQ(w.texts(), QStringList{question});
  EXPECT_EQ(w.prompter.saveDialogs.size(), 2u);
  EXPECT_EQ(platform::readRegularFile(path, 1 << 16).bytes, "old");
  EXPECT_TRUE(w.window->isVisible());
  // Second press: Yes replaces the file with an export that starts with the image-file header
  // line.
  w.prompter.fileNames = {QString::fromStdString(path)};
  w.prompter.answers = {QMessageBox::Yes};
  w.window->cmdExport2File_Click();
  EXPECT_EQ(w.texts(), (QStringList{question, question}));
  EXPECT_TRUE(
      platform::readRegularFile(path, 1 << 16).bytes.starts_with("*** PX display module Image file ***"));
  EXPECT_FALSE(w.window->isVisible());
}

// The name typed gets the ending of the export's format when it has none, as every other save adds its
// ending, and the question before a file is replaced names the very file written.
struct ExportNameCase {
  // The test's name suffix, built by the instantiation's name generator.
  const char* name;
  // The name the save dialog returns, relative to the bitmap folder.
  const char* typed;
  const char* existing;  // a file there before; "" for none
  bool replace;          // the answer to the question about it
  const char* written;   // the file the export writes; "" when none
};
// Only imgout.dat, the name written for "imgout", leads to a question. A file named plain imgout
// is never asked about.
const ExportNameCase kExportNames[] = {
    {"typed_without_ending_gets_dat", "imgout", "", false, "imgout.dat"},
    {"other_ending_kept", "imgout.txt", "", false, "imgout.txt"},
    {"a_file_of_the_bare_name_is_no_concern", "imgout", "imgout", false, "imgout.dat"},
    {"typed_without_ending_replaces_on_yes", "imgout", "imgout.dat", true, "imgout.dat"},
    {"typed_without_ending_kept_on_no", "imgout", "imgout.dat", false, ""},
};

class ExportName : public testing::TestWithParam<ExportNameCase> {};

TEST_P(ExportName, asks_about_the_very_file_it_writes) {
  const ExportNameCase& c = GetParam();
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  const std::string older = "old";
  // An empty existing means no file is made beforehand.
  if (*c.existing) dir.text(c.existing, older);
  // Only one name is scripted; when No sends the window back to the dialog, the second dialog gets
  // none and is cancelled.
  w.prompter.fileNames = {QString::fromStdString((dir.root() / c.typed).string())};  // then cancelled
  w.prompter.answers = {c.replace ? QMessageBox::Yes : QMessageBox::No};
  w.window->cmdExport2File_Click();

  const std::string dat = (dir.root() / "imgout.dat").string();
  // The question is expected exactly when the file already there is the one the export would
  // write.
  const bool asked = std::string_view(c.existing) == "imgout.dat";
  EXPECT_EQ(w.texts(),
            asked ? QStringList{QString::fromStdString(dat) + " already exists.\nDo you want to replace it?"}
                  : QStringList{});
  // Something written means one dialog and a file that starts with the header. Nothing written
  // means the old text is kept and a second, cancelled dialog was shown.
  if (*c.written) {
    EXPECT_TRUE(platform::readRegularFile(dir.root() / c.written, 1 << 16)
                    .bytes.starts_with("*** PX display module Image file ***"));
    EXPECT_EQ(w.prompter.saveDialogs.size(), 1u);
  } else {
    EXPECT_EQ(platform::readRegularFile(dat, 1 << 16).bytes, older);
    EXPECT_EQ(w.prompter.saveDialogs.size(), 2u);
  }
  // A file of the bare name is not the one written: it stays, and where there is none, none is made.
  if (std::string_view(c.existing) == "imgout") {
    EXPECT_EQ(platform::readRegularFile(dir.root() / "imgout", 1 << 16).bytes, older);
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir.root() / "imgout"));
  }
}

INSTANTIATE_TEST_SUITE_P(export_file, ExportName, testing::ValuesIn(kExportNames),
                         [](const auto& i) { return std::string(i.param.name); });

// The second bar stood at 96 % when "Completed." showed, the first short of its end when not every area
// was sent, and the progress line widened the window while the transfer ran.
TEST(ExportWindow, write_keeps_the_window_size_and_ends_with_full_bars) {
  // The RAM image becomes 128x64, 128*64/8 = 1024 bytes, so the transfer runs long enough for
  // onEvents to fire.
  testkit::BitmapFolder dir("frmlistexport");
  auto records = twoImages(dir);
  records[0] = testkit::record("R", "RAM", 128, 64);
  records[0].imgPath = dir.bmp("big.bmp", 128, 64);
  Window w(records);
  // Events are processed first so the window's layout settles before its size is taken as the
  // baseline.
  QApplication::processEvents();
  const QSize before = w.window->size();
  // Only RAM is checked, yet the first bar, whose maximum is 2, must still reach 2 when Completed
  // shows.
  w.window->chkRAM->setChecked(true);  // the FROM image stays behind
  QSize widest = before;
  int sizeChanges = 0;
  // On every event round the progress is given its longest text, a five-second reply countdown.
  // Any change of window size is counted, and the widest size is kept for the failure message.
  w.device.rig.env.onEvents = [&] {
    // The longest line the progress shows: a wait for the module's reply with its countdown.
    w.window->progress->waitBegins(link::LinkWait::Reply,
                                   widgets::OperationProgress::Clock::now() + std::chrono::seconds(5));
    QApplication::processEvents();
    if (w.window->size() != before) ++sizeChanges;
    widest = widest.expandedTo(w.window->size());
  };
  int bar1 = -1;
  int bar2 = -1;
  // The bars are read at the moment the Completed box shows, not after the Write returns.
  w.prompter.onBox = [&](const widgets::test::Box& box) {
    if (box.text != "Completed.") return;
    EXPECT_EQ(w.window->ProgressBar1->maximum(), 2);
    bar1 = w.window->ProgressBar1->value();
    bar2 = w.window->ProgressBar2->value();
  };
  w.window->cmdWrite_Click();
  ASSERT_EQ(w.texts(), QStringList{"Completed."});
  EXPECT_EQ(bar1, 2);
  EXPECT_EQ(bar2, 100);
  EXPECT_EQ(sizeChanges, 0) << "widest " << widest.width() << " x " << widest.height() << " from "
                            << before.width() << " x " << before.height();
}

// Close unloads the window: the box checks are gone with it. An export only hides it, and its save dialog
// then proposes the file exported last.
TEST(ExportWindow, close_unloads_and_an_export_keeps_the_last_file) {
  // The first export hides the window without unloading it, so its checks are still set when it is
  // shown again.
  testkit::BitmapFolder dir("frmlistexport");
  Window w(twoImages(dir));
  w.window->cmdChkAll_Click();
  const auto path = QString::fromStdString((dir.root() / "first.dat").string());
  w.prompter.fileNames = {path};
  w.window->cmdExport2File_Click();
  EXPECT_FALSE(w.window->isVisible());
  EXPECT_FALSE(w.window->unloaded());
  w.window->show();
  EXPECT_TRUE(w.window->chkRAM->isChecked()) << "the checks survive while the window stays loaded";
  w.prompter.fileNames = {path};
  w.window->cmdExport2File_Click();
  ASSERT_EQ(w.prompter.saveDialogs.size(), 2u);
  // The first save dialog proposes *.dat in the home folder; the second proposes the file exported
  // just before.
  EXPECT_EQ(w.prompter.saveDialogs[0].dir, QDir::homePath() + "/*.dat");
  EXPECT_EQ(w.prompter.saveDialogs[1].dir, path);
  w.window->show();
  // Close both hides and unloads; showing the window again makes it loaded once more.
  w.window->cmdClose->click();
  EXPECT_FALSE(w.window->isVisible());
  EXPECT_TRUE(w.window->unloaded());
  w.window->show();
  EXPECT_FALSE(w.window->unloaded()) << "a window shown again is loaded";
}

// Page 4 holding exactly its own images stays exportable beside a FROM image that fits nowhere.
TEST(ExportWindow, a_from_image_that_fits_nowhere_leaves_page_4_exportable) {
  // Each image is 32767*8/8 = 32767 bytes and takes 32768 once padded to even. Page 0 gets one and
  // pages 1 to 4 get two, so page 4 holds 65536, exactly its size.
  std::vector<ImageRecord> records;
  for (int page = 0; page <= 4; ++page)
    for (int k = page == 0 ? 1 : 0; k < 2; ++k)  // 32767 bytes take 32768: page 0 holds one, 1..4 two
      records.push_back(testkit::record("P" + std::to_string(page) + std::to_string(k),
                                        "F " + std::to_string(page), 32767, 8));
  // A FROM image with no fixed page; the allocation cannot place it and reports an overflow.
  records.push_back(testkit::record("Over", "FROM", 8, 8));
  Window w(records);
  EXPECT_EQ(w.allocation.result, "ERROR FROM:7 Overflow");
  // Despite the overall error, page 4 stays enabled and shows its full 65536 bytes, while page 7
  // is disabled.
  EXPECT_TRUE(w.window->chkFROM[4]->isEnabled());
  EXPECT_EQ(w.window->chkFROM[4]->text(), "ROM: 4-   65536 Byte");
  EXPECT_FALSE(w.window->chkFROM[7]->isEnabled());
}

}  // namespace
}  // namespace kelmore::imagetool
