// The File menu's logic: the unsaved-change prompt across every command, loads, saves and their failures.
// Layer: tests (plain C++).
#include "editor/sourcefiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/sourcefile.h"
#include "filebytes.h"
#include "platform/atomicfile.h"

namespace kelmore::editor {
namespace {

namespace fs = std::filesystem;

using filebytes::readBytes;
using filebytes::writeBytes;

struct FakePane : SourcePane {
  std::string value;
  int documents = 0;
  std::string text() const override { return value; }
  void setDocument(const std::string& text) override {
    value = text;
    ++documents;
  }
};

struct FakePrompter : SourcePrompter {
  Answer answer = Answer::Yes;
  bool yesNo = true;
  std::optional<std::string> saveName;
  std::optional<std::string> openName;
  std::vector<std::string> asked;     // "title|text" of each question
  std::vector<std::string> messages;  // "title|text"
  int saveDialogs = 0;
  std::string openFolder;

  Answer askYesNoCancel(const std::string& text, const std::string& title) override {
    asked.push_back(title + "|" + text);
    return answer;
  }
  bool askYesNo(const std::string& text, const std::string& title) override {
    asked.push_back(title + "|" + text);
    return yesNo;
  }
  void showMessage(const std::string& text, const std::string& title, BoxIcon) override {
    messages.push_back(title + "|" + text);
  }
  std::optional<std::string> saveFileName(const std::string&) override {
    ++saveDialogs;
    return saveName;
  }
  std::optional<std::string> openFileName(const std::string& folder) override {
    openFolder = folder;
    return openName;
  }
};

struct FakeHost : SourceHost {
  std::string caption;
  int compileWinCleared = 0;
  int closes = 0;
  void setCaption(const std::string& c) override { caption = c; }
  void initCompileWin() override { ++compileWinCleared; }
  void closeWindow() override { ++closes; }
};

class Files : public testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("KELMORE_CODEPAGE");
    dir = fs::temp_directory_path() / ("kelmore-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "share");
    writeBytes(dir / "share/template1.tvr", "' Compiler Version :\r\nprint 1\r\n");
    writeBytes(dir / "other.tvr", "cls\r\n");
    files = std::make_unique<SourceFiles>(pane, prompter, host,
                                          SourcePlaces{dir / "share",
                                                       dir / "TMP.tvr",
                                                       "Ver4.4.3",
                                                       {dir / "xdgdata", dir / "xdgconfig"},
                                                       "/usr/bin/kelmore",
                                                       {}});
  }
  // The write seam is reset first, so a failing write installed by one test cannot reach the next.
  void TearDown() override {
    platform::test_seam::setWriteFunction(nullptr);
    fs::remove_all(dir);
  }
  // Absolute path inside the temporary folder, as the prompter returns it and the caption shows
  // it.
  std::string path(const char* name) const { return (dir / name).string(); }

  fs::path dir;
  FakePane pane;
  FakePrompter prompter;
  FakeHost host;
  std::unique_ptr<SourceFiles> files;
};

// The untitled start counts as unchanged, so closing needs no question at all.
TEST_F(Files, untitled_start_shows_the_placeholder_unchanged) {
  files->startUp("");
  EXPECT_EQ(pane.value, "Type souce code here.");
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  EXPECT_FALSE(files->isChanged());
  EXPECT_TRUE(files->Form_QueryUnload());
  EXPECT_TRUE(prompter.asked.empty());
}

// An upper-case ".TVR" ending is accepted. Respelling "print" while loading does not mark the
// document changed, and the single line is reported as "1 lines loaded.".
TEST_F(Files, start_up_opens_a_tvr_named_in_any_case) {
  writeBytes(dir / "UP.TVR", "print 1\r\n");
  files->startUp(path("UP.TVR"));
  EXPECT_EQ(pane.value, "Print 1\n");
  EXPECT_EQ(host.caption, "Macro-Editor" + path("UP.TVR"));
  EXPECT_EQ(host.compileWinCleared, 1);
  EXPECT_FALSE(files->isChanged());  // the load-time respelling is no change
  EXPECT_EQ(prompter.messages, (std::vector<std::string>{"Loaded|1 lines loaded."}));
}

// A name without the .tvr ending starts untitled and gives no message. A missing .tvr gives the
// one message, with an empty title and the system's error text after the path.
TEST_F(Files, start_up_with_another_name_or_a_missing_file_is_untitled) {
  files->startUp(path("other.txt"));
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  files->startUp(path("gone.tvr"));
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  EXPECT_EQ(pane.value, "Type souce code here.");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0], "|Kelmore  " + path("gone.tvr") + ": No such file or directory");
}

// The prompt across its states and answers, for every command that would discard the text.
enum class Command { New, Open, Template, Drop, Close };
enum class State { Unchanged, Untitled, Named };
// One state and answer, with what must follow: whether the command goes on, whether it asks, and
// which file the question's Yes saved into.
struct Scenario {
  const char* name;
  State state;
  Answer answer;
  bool dialogCancelled;
  bool proceeds;
  bool asks;
  const char* savedTo;  // the file the prompt saved into, if any
};
// An unchanged document is never asked, so its Cancel answer is never used. A Yes on an untitled
// document saves through the dialog into chosen.tvr, while a named one saves into its own file
// with no dialog.
constexpr Scenario kScenarios[] = {
    {"unchanged", State::Unchanged, Answer::Cancel, false, true, false, nullptr},
    {"untitled_yes", State::Untitled, Answer::Yes, false, true, true, "chosen.tvr"},
    {"untitled_yes_dialog_cancelled", State::Untitled, Answer::Yes, true, false, true, nullptr},
    {"untitled_no", State::Untitled, Answer::No, false, true, true, nullptr},
    {"untitled_cancel", State::Untitled, Answer::Cancel, false, false, true, nullptr},
    {"named_yes", State::Named, Answer::Yes, false, true, true, "named.tvr"},
    {"named_no", State::Named, Answer::No, false, true, true, nullptr},
    {"named_cancel", State::Named, Answer::Cancel, false, false, true, nullptr},
};
constexpr Command kCommands[] = {Command::New, Command::Open, Command::Template, Command::Drop,
                                 Command::Close};
// Gives the command's name for the trace that labels each combination.
const char* commandName(Command c) {
  switch (c) {
    case Command::New:
      return "New";
    case Command::Open:
      return "Open";
    case Command::Template:
      return "Template";
    case Command::Drop:
      return "Drop";
    case Command::Close:
      return "Close";
  }
  return "";
}

TEST_F(Files, prompt_matrix) {
  for (const Scenario& s : kScenarios) {
    for (Command command : kCommands) {
      SCOPED_TRACE(std::string(s.name) + " / " + commandName(command));
      pane = FakePane{};
      host = FakeHost{};
      prompter = FakePrompter{};
      SetUp();
      // A named document is made by dropping named.tvr. Any other state starts untitled.
      if (s.state == State::Named) {
        writeBytes(dir / "named.tvr", "x\r\n");
        files->openDroppedFile(path("named.tvr"));
      } else {
        files->startUp("");
      }
      if (s.state != State::Unchanged) pane.value += "edited";
      const std::string edited = pane.value;
      const std::string captionBefore = host.caption;
      // The prompter is reset again, so the questions and messages seen come only from the command
      // under test and not from the setup load.
      prompter = FakePrompter{};
      prompter.answer = s.answer;
      prompter.saveName = s.dialogCancelled ? std::nullopt : std::optional<std::string>(path("chosen.tvr"));
      prompter.openName = path("other.tvr");

      bool closing = true;
      switch (command) {
        case Command::New:
          files->menuWhite_Click();
          break;
        case Command::Open:
          files->menuOpen_Click();
          break;
        case Command::Template:
          files->menuTemplate1_Click();
          break;
        case Command::Drop:
          files->openDroppedFile(path("other.tvr"));
          break;
        case Command::Close:
          closing = files->Form_QueryUnload();
          break;
      }

      // A changed document is asked exactly once, naming its file, or New.tvr when untitled.
      EXPECT_EQ(prompter.asked.size(), s.asks ? 1u : 0u);
      if (s.asks) {
        const std::string name = s.state == State::Named ? path("named.tvr") : "New.tvr";
        EXPECT_EQ(prompter.asked[0], "Confirm|" + name + ": Do you want to save the change?");
      }
      if (s.savedTo) {
        // The saved file must hold the edited text as a save encodes it, so encodeSource gives the
        // expected bytes.
        EXPECT_EQ(readBytes(dir / s.savedTo), encodeSource(edited));
      }
      // When the command stops, neither the text nor the caption may move, and Close must refuse.
      if (!s.proceeds) {
        EXPECT_EQ(pane.value, edited);
        EXPECT_EQ(host.caption, captionBefore);
        if (command == Command::Close) {
          EXPECT_FALSE(closing);
        }
        continue;
      }
      switch (command) {
        case Command::New:
          EXPECT_EQ(pane.value, "");
          EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
          break;
        case Command::Open:
        case Command::Drop:
          EXPECT_EQ(pane.value, "Cls\n");
          EXPECT_EQ(host.caption, "Macro-Editor" + path("other.tvr"));
          break;
        case Command::Template:
          // The template's header line gets the version appended and "print" is respelled. The
          // caption stays untitled, because a template is not opened under its own name.
          EXPECT_EQ(pane.value, "' Compiler Version :Ver4.4.3\nPrint 1\n");
          EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
          break;
        case Command::Close:
          EXPECT_TRUE(closing);
          break;
      }
      // After any command that replaced the text, the new content counts as unchanged. Close is
      // left out because it keeps the text.
      if (command != Command::Close) {
        EXPECT_FALSE(files->isChanged());
      }
    }
  }
}

// Shaped like POSIX write. It fails every call and sets errno to EACCES, so the error shown reads
// "Permission denied".
long failingWrite(int, const void*, unsigned long) {
  errno = EACCES;
  return -1;
}

// The Yes save fails, so New must stop, keep the edit and still report a change. Closing asks
// again, fails again and is refused. The file on disk keeps its old bytes.
TEST_F(Files, failed_save_in_the_prompt_stops_the_command_and_keeps_the_change) {
  writeBytes(dir / "named.tvr", "x\r\n");
  files->openDroppedFile(path("named.tvr"));
  pane.value += "edited";
  prompter.answer = Answer::Yes;
  prompter.messages.clear();
  platform::test_seam::setWriteFunction(failingWrite);
  files->menuWhite_Click();
  EXPECT_EQ(pane.value, "x\nedited");
  EXPECT_TRUE(files->isChanged());
  EXPECT_FALSE(files->Form_QueryUnload());
  ASSERT_FALSE(prompter.messages.empty());
  EXPECT_EQ(prompter.messages[0], "|Kelmore  " + path("named.tvr") + ": Permission denied");
  EXPECT_EQ(readBytes(dir / "named.tvr"), "x\r\n");
}

// When the write fails after a name was chosen, the document stays untitled and changed, and no
// file of that name exists.
TEST_F(Files, failed_save_as_keeps_untitled_and_changed) {
  files->startUp("");
  pane.value = "a";
  prompter.saveName = path("new.tvr");
  platform::test_seam::setWriteFunction(failingWrite);
  files->menuSave_Click();
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  EXPECT_TRUE(files->isChanged());
  EXPECT_FALSE(fs::exists(dir / "new.tvr"));
}

// The first save of an untitled document opens the dialog. Once it is named, Save writes straight
// to new.tvr, so there is still only one dialog, and "c" is written as it stands.
TEST_F(Files, save_as_then_save_write_the_named_file) {
  files->startUp("");
  pane.value = "a\nb";
  prompter.saveName = path("new.tvr");
  files->menuSave_Click();
  EXPECT_EQ(host.caption, "Macro-Editor" + path("new.tvr"));
  EXPECT_FALSE(files->isChanged());
  pane.value = "c";
  prompter.saveName = std::nullopt;
  files->menuSave_Click();
  EXPECT_EQ(prompter.saveDialogs, 1);
  EXPECT_EQ(readBytes(dir / "new.tvr"), "c");
  EXPECT_FALSE(files->isChanged());
}

// With KELMORE_CODEPAGE unset, "€" and "™" are not in the code page. They are listed by line
// number, starting at 1, once per occurrence. No writes nothing and stays untitled. Yes writes
// each as "?" with CRLF line ends.
TEST_F(Files, characters_the_code_page_lacks_are_named_before_the_save) {
  pane.value = "Print \"1 €\"\nCls\n' ™ and ™\n";
  prompter.saveName = path("euro.tvr");
  prompter.yesNo = false;
  files->menuAdd_Click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(
      prompter.asked[0],
      "Confirm|These characters are not in the code page and are saved as \"?\":\n line 1: €\n line 3: ™ "
      "™\nSave anyway?");
  EXPECT_FALSE(fs::exists(dir / "euro.tvr"));
  EXPECT_TRUE(files->isUntitled());
  EXPECT_TRUE(files->isChanged());

  prompter.yesNo = true;
  files->menuAdd_Click();
  EXPECT_EQ(readBytes(dir / "euro.tvr"), "Print \"1 ?\"\r\nCls\r\n' ? and ?\r\n");
  EXPECT_FALSE(files->isChanged());
}

TEST_F(Files, a_long_list_of_lost_characters_is_cut_after_ten_lines) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "' €\n";
  pane.value = text;
  prompter.saveName = path("many.tvr");
  prompter.yesNo = false;
  files->menuAdd_Click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].find("\n line 10: €\n ...\nSave anyway?"), std::string::npos)
      << prompter.asked[0];
  EXPECT_EQ(prompter.asked[0].find("line 11"), std::string::npos);
}

// Cancelling the dialog leaves the caption, the change flag and the messages exactly as they were.
TEST_F(Files, cancelled_save_as_changes_nothing) {
  files->startUp("");
  pane.value = "a";
  prompter.saveName = std::nullopt;
  files->menuAdd_Click();
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  EXPECT_TRUE(files->isChanged());
  EXPECT_TRUE(prompter.messages.empty());
}

// No discards the edit, but the open then fails on the missing file. The pane is never given a new
// document, the compile window is not cleared and the saved text is still the placeholder.
TEST_F(Files, failed_open_changes_nothing) {
  files->startUp("");
  pane.value = "kept";
  prompter.answer = Answer::No;
  prompter.openName = path("gone.tvr");
  const int documents = pane.documents;
  files->menuOpen_Click();
  EXPECT_EQ(pane.value, "kept");
  EXPECT_EQ(pane.documents, documents);
  EXPECT_EQ(host.caption, "Macro-EditorNew.tvr");
  EXPECT_EQ(host.compileWinCleared, 0);
  EXPECT_EQ(files->savedText(), "Type souce code here.");
  EXPECT_EQ(prompter.messages.back(), "|Kelmore  " + path("gone.tvr") + ": No such file or directory");
}

// After sub/s.tvr was dropped, the next open dialog starts in its folder.
TEST_F(Files, open_dialog_starts_in_the_folder_of_the_last_file) {
  fs::create_directories(dir / "sub");
  writeBytes(dir / "sub/s.tvr", "");
  files->openDroppedFile(path("sub/s.tvr"));
  files->menuOpen_Click();
  EXPECT_EQ(prompter.openFolder, path("sub"));
}

// template2.tvr is not in the share folder. The message names the full path, and the placeholder
// stays.
TEST_F(Files, missing_template_changes_nothing) {
  files->startUp("");
  files->menuTemplate2_Click();
  EXPECT_EQ(pane.value, "Type souce code here.");
  EXPECT_EQ(prompter.messages.back(),
            "|Kelmore  " + (dir / "share/template2.tvr").string() + ": No such file or directory");
}

// A file without the .tvr ending is refused with an error before any save question, so the edit
// survives.
TEST_F(Files, dropped_file_of_another_kind_is_refused_before_the_prompt) {
  files->startUp("");
  pane.value = "edited";
  files->openDroppedFile(path("picture.bmp"));
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(prompter.messages, (std::vector<std::string>{"Error|Not .tvr file!"}));
  EXPECT_EQ(pane.value, "edited");
}

// TMP_Save writes even for an untitled document, with CRLF line ends, and leaves the change flag
// set. TMP_Load reads the file back with "\n" endings. A failed write returns false and names
// TMP.tvr.
TEST_F(Files, tmp_save_writes_whatever_the_state_and_tmp_load_reads_it) {
  files->startUp("");
  pane.value = "x = 1\n";
  EXPECT_TRUE(files->TMP_Save());
  EXPECT_EQ(readBytes(dir / "TMP.tvr"), "x = 1\r\n");
  EXPECT_TRUE(files->isChanged());
  pane.value = "other";
  EXPECT_TRUE(files->TMP_Load());
  EXPECT_EQ(pane.value, "x = 1\n");
  platform::test_seam::setWriteFunction(failingWrite);
  EXPECT_FALSE(files->TMP_Save());
  EXPECT_EQ(prompter.messages.back(), "|Kelmore  " + path("TMP.tvr") + ": Permission denied");
}

// Close only asks the host to close. Any question about changes comes later, through
// Form_QueryUnload.
TEST_F(Files, close_asks_the_window_to_close) {
  files->menuClose_Click();
  EXPECT_EQ(host.closes, 1);
}

// No leaves no message and creates nothing under the first of the two folders. Yes writes a
// .desktop entry under its applications folder and reports the change.
TEST_F(Files, file_association_asks_then_reports) {
  prompter.yesNo = false;
  files->menuFileAssociation_Click();
  EXPECT_EQ(prompter.asked, (std::vector<std::string>{"confirm|Do you change (*.tvr)File association?"}));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_FALSE(fs::exists(dir / "xdgdata"));
  prompter.yesNo = true;
  files->menuFileAssociation_Click();
  EXPECT_EQ(prompter.messages, (std::vector<std::string>{"|(*.tvr) File association is changed."}));
  EXPECT_TRUE(fs::exists(dir / "xdgdata/applications/kelmore.desktop"));
}

}  // namespace
}  // namespace kelmore::editor
