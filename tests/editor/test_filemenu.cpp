// The File menu on a window offscreen: menus, open, save, a drop on the window, the close question.
// Layer: tests (Qt).
#include "editor/filemenu.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../widgets/scriptedprompter.h"
#include "editor/sourceeditor.h"

namespace kelmore::editor {
namespace {

namespace fs = std::filesystem;

// Fixture that builds a real window with a menu bar above a SourceEditor and wires a FileMenu to
// them. The ScriptedPrompter replays the answers and file names each test queues. Every run gets a
// fresh temporary folder.
class Menu : public testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("KELMORE_CODEPAGE");
    // The folder name carries the process id, so concurrent runs of the suite do not share files.
    // remove_all first clears anything a crashed earlier run left behind.
    dir = fs::temp_directory_path() / ("kelmore-filemenu-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // a.tvr is written in binary with CRLF endings and a lower-case "print". A load can then be
    // seen to turn the endings into "\n" and respell the keyword, giving "Print 1\nx=2\n".
    std::ofstream(dir / "a.tvr", std::ios::binary) << "print 1\r\nx=2\r\n";
    auto* layout = new QVBoxLayout(&window);
    bar = new QMenuBar(&window);
    editor = new SourceEditor(&window);
    layout->setMenuBar(bar);
    layout->addWidget(editor);
    // The template folder and the TMP file both point into the temporary folder, so nothing
    // outside it is read or written. The other fields match the values the SourceFiles tests pass.
    SourcePlaces places{dir, dir / "TMP.tvr", "Ver4.4.3", {dir / "d", dir / "c"}, "/usr/bin/kelmore", {}};
    // The callback only counts how often the compile window is asked to clear. The open test
    // expects exactly one per load.
    menu = new FileMenu(
        &window, editor, prompter, [this] { ++compileWinCleared; }, places);
    // The returned File menu is what the caption test walks. Its entries are read back as text,
    // with separators written as "-".
    fileMenu = menu->insertMenus(bar, nullptr);
    // Starting with no name leaves the document untitled, showing the placeholder text and the
    // New.tvr caption. Every test builds on that state.
    menu->startUp({});
    // The window is shown so the editor can take the focus. Edit operations such as textUndo do
    // nothing while the editor lacks it.
    window.show();
  }
  // The widgets are children of the window member and go away with it, so TearDown only removes
  // the files.
  void TearDown() override { fs::remove_all(dir); }
  // Builds the absolute name the prompter hands back and the caption is expected to show.
  QString path(const char* name) { return QString::fromStdString((dir / name).string()); }

  fs::path dir;
  QWidget window;
  QMenuBar* bar = nullptr;
  SourceEditor* editor = nullptr;
  widgets::test::ScriptedPrompter prompter;
  FileMenu* menu = nullptr;
  QMenu* fileMenu = nullptr;
  int compileWinCleared = 0;
};

// Only "&File" and "&Edit" are on the bar, in that order. Undo and redo are expected on Ctrl+Z and
// Ctrl+Y.
TEST_F(Menu, menus_carry_the_captions_in_order) {
  QStringList titles;
  for (QAction* a : bar->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit"}));
  QStringList file;
  for (QAction* a : fileMenu->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, (QStringList{"&New", "&Open", "&Save", "Save &As", "-", "&Close"}));
  EXPECT_EQ(menu->menuUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(menu->menuRedo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
}

// Opening a.tvr replaces the placeholder, puts the full path into the caption and clears the
// compile pane once. It reports the line count in a single Information box.
TEST_F(Menu, untitled_start_then_open_loads_names_and_clears_the_panes) {
  EXPECT_EQ(window.windowTitle(), "Macro-EditorNew.tvr");
  EXPECT_EQ(editor->sourceText(), "Type souce code here.");
  // The queued name is returned by the next open dialog, so triggering Open needs no user.
  prompter.fileNames << path("a.tvr");
  menu->menuOpen->trigger();
  EXPECT_EQ(editor->sourceText(), "Print 1\nx=2\n");
  EXPECT_EQ(window.windowTitle(), "Macro-Editor" + path("a.tvr"));
  EXPECT_EQ(compileWinCleared, 1);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "Loaded");
  EXPECT_EQ(prompter.boxes[0].text, "2 lines loaded.");
  EXPECT_EQ(prompter.boxes[0].icon, QMessageBox::Information);
  // Focus is given back first because textUndo is gated on the editor having it. Without focus,
  // the unchanged text would prove nothing.
  editor->setFocus();
  editor->textUndo();  // a load is no undoable step
  EXPECT_EQ(editor->sourceText(), "Print 1\nx=2\n");
}

// The document is edited first so the drop has to ask about the change; the queued No discards it.
// The drag-enter must be accepted for a drop to follow.
TEST_F(Menu, a_file_dropped_on_the_window_asks_then_opens) {
  editor->setDocumentText(QStringLiteral("edited"));
  prompter.answers.push_back(QMessageBox::No);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path("a.tvr"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  // At least one box is required, not exactly one, because the load that follows the question adds
  // its own "Loaded" box.
  ASSERT_GE(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "Confirm");
  EXPECT_EQ(prompter.boxes[0].text, "New.tvr: Do you want to save the change?");
  EXPECT_EQ(editor->sourceText(), "Print 1\nx=2\n");
  EXPECT_EQ(window.windowTitle(), "Macro-Editor" + path("a.tvr"));
}

// Cancel refuses the close and leaves everything as it was. Yes on an untitled document goes
// through Save As with b.tvr and then allows the close.
TEST_F(Menu, close_question_cancel_keeps_the_window_and_save_as_writes) {
  editor->setDocumentText(QStringLiteral("x = 1"));
  prompter.answers.push_back(QMessageBox::Cancel);
  EXPECT_FALSE(menu->Form_QueryUnload());
  prompter.answers.push_back(QMessageBox::Yes);
  prompter.fileNames << path("b.tvr");
  EXPECT_TRUE(menu->Form_QueryUnload());
  std::ifstream in(dir / "b.tvr", std::ios::binary);
  // The file holds exactly the document text, "x = 1", with no line end added because the text has
  // none.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x = 1");
  EXPECT_EQ(window.windowTitle(), "Macro-Editor" + path("b.tvr"));
}

// Save As, from the menu or from the question about unsaved changes: the name typed gets ".tvr" when it
// has no ending, and a file of the name written is replaced only after a question that names that file;
// No goes back to the dialog.
enum class Via { SaveAs, SaveChangeQuestion };
// One Save As scenario. The same table drives both the Save As entry and the save path that New
// takes after its question.
struct SaveAsCase {
  const char* name;
  Via via;
  const char* typed;
  const char* existing;  // holds "old" before the save; "" for none
  bool replace;          // the answer to the question about it
  const char* written;   // the file the text went to; "" when none
};
// The ".tvr" ending is added before the existence check. So typing "a" while a.tvr exists asks
// about a.tvr, and "v1.d/prog" becomes v1.d/prog.tvr because the dot is only in the folder.
const SaveAsCase kSaveAs[] = {
    {"new_name_gets_the_ending", Via::SaveAs, "prog", "", false, "prog.tvr"},
    {"other_ending_kept", Via::SaveAs, "prog.txt", "", false, "prog.txt"},
    {"ending_in_any_case_kept", Via::SaveAs, "prog.TVR", "", false, "prog.TVR"},
    {"dot_in_the_folder_only", Via::SaveAs, "v1.d/prog", "", false, "v1.d/prog.tvr"},
    {"typed_without_ending_replaces_on_yes", Via::SaveAs, "a", "a.tvr", true, "a.tvr"},
    {"typed_without_ending_kept_on_no", Via::SaveAs, "a", "a.tvr", false, ""},
    {"typed_with_ending_kept_on_no", Via::SaveAs, "a.tvr", "a.tvr", false, ""},
    {"save_change_replaces_on_yes", Via::SaveChangeQuestion, "a", "a.tvr", true, "a.tvr"},
    {"save_change_kept_on_no", Via::SaveChangeQuestion, "a", "a.tvr", false, ""},
};

// Reuses the Menu fixture, so each case starts untitled with the same window and prompter.
class SaveAs : public Menu, public testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAs, asks_about_the_very_file_it_writes) {
  const SaveAsCase& c = GetParam();
  // The v1.d folder must exist for the "v1.d/prog" case to write into it.
  fs::create_directories(dir / "v1.d");
  // The a.tvr written by SetUp is removed, so only the case's existing file can trigger the
  // replace question.
  fs::remove(dir / "a.tvr");
  if (*c.existing) std::ofstream(dir / c.existing, std::ios::binary) << "old";
  editor->setDocumentText(QStringLiteral("Cls"));
  // Only one name is queued. After a No the dialog opens again, gets no name and counts as
  // cancelled, which ends the command.
  prompter.fileNames << path(c.typed);  // then the dialog again, cancelled
  // On the New path, the first queued Yes answers "save the change?". The next answer goes to the
  // replace question.
  if (c.via == Via::SaveChangeQuestion) prompter.answers.push_back(QMessageBox::Yes);
  prompter.answers.push_back(c.replace ? QMessageBox::Yes : QMessageBox::No);
  // menuAdd is the Save As entry. menuWhite starts a new document and so passes through the
  // save-change question first.
  if (c.via == Via::SaveAs)
    menu->menuAdd->trigger();
  else
    menu->menuWhite->trigger();

  // Only the replace questions are collected, so the save-change question on the New path does not
  // disturb the comparison.
  QStringList questions;
  for (const auto& box : prompter.boxes)
    if (box.text.endsWith("Do you want to replace it?")) questions << box.text;
  if (*c.existing) {
    EXPECT_EQ(questions, QStringList{path(c.existing) + " already exists.\nDo you want to replace it?"});
  } else {
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
  }
  // After a write there was a single dialog. A refused replace leads to a second, cancelled
  // dialog, so the old bytes, the untitled caption and the typed text all survive.
  if (*c.written) {
    std::ifstream in(dir / c.written, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Cls");
    EXPECT_EQ(prompter.saveDialogs.size(), 1u);
    // The caption is checked only for Save As, because New goes on after a successful save and
    // sets the caption back to New.tvr.
    if (c.via == Via::SaveAs) {
      EXPECT_EQ(window.windowTitle(), "Macro-Editor" + path(c.written));
    }
  } else {
    std::ifstream in(dir / c.existing, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(prompter.saveDialogs.size(), 2u);
    EXPECT_EQ(window.windowTitle(), "Macro-EditorNew.tvr");
    EXPECT_EQ(editor->sourceText(), "Cls");  // New did not go on
  }
}

// Each instance is named after its case, so a failure reports the scenario by name.
INSTANTIATE_TEST_SUITE_P(filemenu, SaveAs, testing::ValuesIn(kSaveAs),
                         [](const auto& i) { return std::string(i.param.name); });

// Pop-up help starts checked, and each trigger flips the editor's hint setting.
TEST_F(Menu, pop_up_help_entry_switches_the_hints) {
  EXPECT_TRUE(menu->menuPop->isChecked());
  menu->menuPop->trigger();
  EXPECT_FALSE(editor->popupHints());
  menu->menuPop->trigger();
  EXPECT_TRUE(editor->popupHints());
}

}  // namespace
}  // namespace kelmore::editor
