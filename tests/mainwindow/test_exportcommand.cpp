// The Export command through the prompter: no code, a stale source, code too large, the dialog's start
// and cancel, the BIN and unknown endings, a saved file and a folder that cannot be written.
// Layer: tests (Qt).
#include "mainwindow/exportcommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QWidget>
#include <fstream>
#include <vector>

#include "../widgets/scriptedprompter.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::mainwindow {
namespace {

namespace fs = std::filesystem;
using widgets::test::ScriptedPrompter;

// Gives the command the same local time on every call, so a .dat export's first line is known in
// advance and the two tests that check it can match it exactly.
class FixedClock : public ExportClock {
 public:
  LocalTime now() const override { return {2026, 1, 2, 3, 4, 5}; }
};

// Root writes anywhere: a read-only folder is only read-only to an ordinary user.
class AsOrdinaryUser {
 public:
  // Notes at construction whether the effective user is root; only then does the object change it,
  // so a run as an ordinary user is left as it is.
  AsOrdinaryUser() : wasRoot_(::geteuid() == 0) {
    if (wasRoot_) {
      // seteuid changes only the effective user and keeps the saved one, so the destructor can
      // still return to root; EXPECT_EQ reports a failed switch and lets the test go on.
      EXPECT_EQ(::seteuid(kNobody), 0);
    }
  }
  // Switches back to root before the caller restores the folder's permissions: only the owner or
  // root may change them, so that step would fail while the effective user is still kNobody.
  ~AsOrdinaryUser() {
    if (wasRoot_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  static constexpr uid_t kNobody = 65534;
  // Set once and read by both the constructor and the destructor, so the destructor restores root
  // only if the constructor left it.
  bool wasRoot_;
};

// Reads at most 1 << 20 (1,048,576) bytes, far more than any file these tests write, and returns
// only the bytes read.
std::string readFile(const fs::path& path) {
  return platform::readRegularFile(path, 1 << 20).bytes;
}

// Each test gets a new, empty folder and an ExportCommand whose inputs are the fixture's fields,
// read each time the command asks for them.
class ExportFlow : public testing::Test {
 protected:
  void SetUp() override {
    // All files of these tests go in one folder under the data directory, so fs::is_empty(dir_)
    // can show that nothing was written.
    dir_ = platform::dataDir() / "export-flow";
    // Gives the owner full rights again before removing the folder, in case an earlier run stopped
    // while it was still read-only; the error_code overload keeps a missing folder from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The file is never created: the command only uses its path, and the dialog's first folder
    // comes from it (dir_ in the dialog test, home when it is cleared).
    source_ = dir_ / "macro.tvr";
  }

  // Each lambda captures this and reads its field only when called, so a test that sets code_,
  // changed_, target_, fits_ or source_ after command_ exists still changes what the command sees.
  ExportSources sources() {
    return {[this] { return code_; },
            [this] { return changed_; },
            [this] { return target_; },
            [this](std::int32_t lastIndex) {
              // Records the last index the command asks about, so a test can check what was
              // passed; the four-byte default code gives 3.
              fitCalls_.push_back(lastIndex);
              return fits_;
            },
            [this] { return source_; },
            [this](const QString& line) { log_ << line; }};
  }

  // One export with the dialog answering `fileName` (empty: Cancel).
  void exportAs(const QString& fileName) {
    // The prompter hands out queued names to save dialogs in order; a name that no dialog takes
    // stays queued for the next one.
    prompter_.fileNames << fileName;
    command_.menuExport_Click();
  }
  // Gives the absolute path of a name inside dir_ as the QString the dialog would return, e.g.
  // path("macro.dat") is dir_/macro.dat.
  QString path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  ScriptedPrompter prompter_;
  QWidget window_;
  FixedClock clock_;
  // command_ is initialised before the fields declared below it; sources() passes lambdas rather
  // than values, so what the command reads is the fields' values at the time it asks.
  ExportCommand command_{&window_, prompter_, sources(), &clock_};
  // Four bytes written as hex pairs, each followed by a blank; with four bytes the last index
  // passed to the capacity test is 3.
  QString code_ = QStringLiteral("50 23 41 00 ");
  // When true, the command first asks whether to export a source that has changed since the code
  // was made.
  bool changed_ = false;
  int target_ = 0;
  // The answer of the capacity test; false makes the command stop before the dialog.
  bool fits_ = true;
  std::vector<std::int32_t> fitCalls_;
  fs::path source_;
  QStringList log_;
  fs::path dir_;
  std::error_code ec_;
};

// With no code, the only box is the refusal, with an empty title; it is also logged with the
// "error:" prefix, and neither the capacity test nor the dialog is reached.
TEST_F(ExportFlow, no_code_is_refused_before_the_dialog) {
  code_.clear();
  exportAs(path("macro.dat"));
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].text, "Code is not generated.");
  EXPECT_EQ(prompter_.boxes[0].title, "");
  EXPECT_EQ(log_, QStringList{"error:Code is not generated."});
  EXPECT_TRUE(prompter_.saveDialogs.empty());
  EXPECT_TRUE(fitCalls_.empty());
}

// A changed source is asked about first, in a box titled "Macro Compiler"; Cancel ends the export
// before the dialog and writes nothing.
TEST_F(ExportFlow, a_stale_source_asks_and_cancel_stops) {
  changed_ = true;
  prompter_.answers.push_back(QMessageBox::Cancel);
  exportAs(path("macro.dat"));
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].text, "Souce code has been changed. Do you continue anyway?");
  EXPECT_EQ(prompter_.boxes[0].title, "Macro Compiler");
  EXPECT_TRUE(prompter_.saveDialogs.empty());
  EXPECT_TRUE(fs::is_empty(dir_));

  // Ok this time; the name queued for the first try was never taken, so the dialog now returns it
  // and macro.dat is written.
  prompter_.answers.push_back(QMessageBox::Ok);
  command_.menuExport_Click();  // the dialog takes the name left from the first try
  // The prompter keeps every box of the test, so the question shows twice (once for each try)
  // before the saved message.
  EXPECT_EQ(prompter_.texts(),
            QStringList({"Souce code has been changed. Do you continue anyway?",
                         "Souce code has been changed. Do you continue anyway?", "A file is saved."}));
  EXPECT_TRUE(fs::exists(dir_ / "macro.dat"));
}

// The capacity test is asked with the last index of the code; its refusal ends the export with no
// dialog and no box from the command.
TEST_F(ExportFlow, code_too_large_stops_before_the_dialog) {
  fits_ = false;
  exportAs(path("macro.dat"));
  EXPECT_EQ(fitCalls_, std::vector<std::int32_t>{3});  // the last index of four bytes
  EXPECT_TRUE(prompter_.saveDialogs.empty());
  EXPECT_TRUE(prompter_.boxes.empty());  // the capacity test shows its own
}

// An empty name is what the dialog returns on Cancel: the command shows nothing, keeps no name and
// writes nothing.
TEST_F(ExportFlow, the_dialog_starts_in_the_source_folder_then_proposes_the_last_name) {
  exportAs({});
  ASSERT_EQ(prompter_.saveDialogs.size(), 1u);
  EXPECT_EQ(prompter_.saveDialogs[0].dir, QString::fromStdString(dir_.string()));
  EXPECT_EQ(prompter_.saveDialogs[0].filter,
            "All Files (*);;Varlesk Format (*.dat);;Hex Format (*.mot);;Binary (*.bin);;TEXT (*.txt)");
  // Of the five filters in the string, the .dat one is chosen before the dialog opens.
  EXPECT_EQ(prompter_.saveDialogs[0].selectedFilter, "Varlesk Format (*.dat)");
  EXPECT_TRUE(prompter_.boxes.empty());  // Cancel: nothing said, nothing written
  EXPECT_TRUE(command_.exportFileName().isEmpty());
  EXPECT_TRUE(fs::is_empty(dir_));

  // A saved export remembers its full path, and the next dialog starts at that path rather than at
  // the source's folder.
  exportAs(path("first.mot"));
  exportAs({});
  ASSERT_EQ(prompter_.saveDialogs.size(), 3u);
  EXPECT_EQ(prompter_.saveDialogs[2].dir, path("first.mot"));
  EXPECT_EQ(command_.exportFileName(), path("first.mot"));
}

// The dialog asks nothing by itself: the question names the very file the export writes, and No goes back
// to the dialog.
TEST_F(ExportFlow, an_existing_file_is_replaced_only_after_a_question_naming_it) {
  // The file exists before the export, so the command must ask before it writes over it.
  std::ofstream(dir_ / "macro.dat") << "old";
  const QString question = path("macro.dat") + " already exists.\nDo you want to replace it?";
  prompter_.answers = {QMessageBox::No};
  exportAs(path("macro.dat"));  // then the dialog again, cancelled
  // Only one box, the question with the full path the export writes; No opens the dialog again
  // rather than ending the export.
  EXPECT_EQ(prompter_.texts(), QStringList{question});
  EXPECT_EQ(prompter_.saveDialogs.size(), 2u);
  // The file still holds what the test wrote, so No changed nothing.
  EXPECT_EQ(readFile(dir_ / "macro.dat"), "old");
  prompter_.answers = {QMessageBox::Yes};
  exportAs(path("macro.dat"));
  // The boxes add up over the test: the question from the No round, the question again, then the
  // saved message.
  EXPECT_EQ(prompter_.texts(), (QStringList{question, question, "A file is saved."}));
  // The new file starts with the stamp line built from FixedClock's time and ends with CR LF.
  EXPECT_TRUE(readFile(dir_ / "macro.dat").starts_with("*** 2026/01/02 03:04:05***\r\n"));
}

TEST_F(ExportFlow, an_untitled_source_starts_the_dialog_at_home) {
  // An untitled source has no folder of its own to start the dialog in.
  source_.clear();
  exportAs({});
  ASSERT_EQ(prompter_.saveDialogs.size(), 1u);
  EXPECT_EQ(prompter_.saveDialogs[0].dir, QDir::homePath());
}

// A .bin name gets the "Under construction" box and a .tvr name the "not supported" box; neither
// box goes to the log and no file is made.
TEST_F(ExportFlow, bin_and_unknown_endings_say_so_and_write_nothing) {
  exportAs(path("macro.bin"));
  exportAs(path("macro.tvr"));
  EXPECT_EQ(prompter_.texts(),
            QStringList({"This format is Under construction.", "This format is not supported."}));
  EXPECT_TRUE(log_.isEmpty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ExportFlow, a_saved_file_follows_its_ending_and_the_target) {
  // The target index changes what the text format writes, so the lines checked below are for
  // target 1.
  target_ = 1;
  exportAs(path("macro.txt"));
  exportAs(path("macro.dat"));
  EXPECT_EQ(prompter_.texts(), QStringList({"A file is saved.", "A file is saved."}));
  EXPECT_EQ(prompter_.boxes[0].title, "");
  // The text export starts with a REM header line and then DB lines of &H values, each line ending
  // in CR LF.
  EXPECT_TRUE(readFile(dir_ / "macro.txt").starts_with("REM *** Header ***\r\n DB  &H1F, &H28, &H65, &H01"));
  // It ends with a DB line and then the end-of-object-code REM line.
  EXPECT_TRUE(readFile(dir_ / "macro.txt")
                  .ends_with(" DB  &H1F, &H28, &H65, &H02, &H4F, &H55, &H54\r\n"
                             "REM *** end of object code ***\r\n"));
  EXPECT_TRUE(readFile(dir_ / "macro.dat").starts_with("*** 2026/01/02 03:04:05***\r\n"));
}

TEST_F(ExportFlow, a_code_longer_than_the_length_field_is_reported_and_not_written) {
  // 65536 groups of "00 " make 65536 bytes, one more than the 65535 that the record's length field
  // can hold.
  code_ = QString("00 ").repeated(65536);
  exportAs(path("macro.mot"));
  // The refusal is shown and logged with "error:", and the check comes before any file is opened,
  // so the folder stays empty.
  const QString text = "A file is not saved. macro code longer than 65535 bytes";
  EXPECT_EQ(prompter_.texts(), QStringList{text});
  EXPECT_EQ(log_, QStringList{"error:" + text});
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ExportFlow, a_read_only_folder_keeps_the_old_file_and_reports) {
  // A file already in place, so the export goes through the replace question before it tries to
  // write.
  const fs::path file = dir_ / "macro.mot";
  std::ofstream(file) << "old records";
  // No write permission for anyone on the folder: a file in it can be neither made nor renamed,
  // though the old file can still be read.
  fs::permissions(
      dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  {
    // The scope ends the switch to an ordinary user before the permissions are restored below.
    AsOrdinaryUser user;
    exportAs(QString::fromStdString(file.string()));
  }
  fs::permissions(dir_, fs::perms::owner_all);
  // The error names the full path of the file and the system's text for the failed write.
  const QString text =
      "A file is not saved. " + QString::fromStdString(file.string()) + ": Permission denied";
  // The replace question still comes first, because the file exists; the write only fails after
  // Yes.
  EXPECT_EQ(prompter_.texts(),
            (QStringList{path("macro.mot") + " already exists.\nDo you want to replace it?", text}));
  EXPECT_EQ(log_, QStringList{"error:" + text});
  // The old contents survive, so a write that failed did not touch the existing file.
  EXPECT_EQ(readFile(file), "old records");
}

}  // namespace
}  // namespace kelmore::mainwindow
