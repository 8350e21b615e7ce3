// The File menu for the main window.
// Layer: editor (Qt).
#include "editor/filemenu.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "editor/sourceeditor.h"
#include "editor/sourcefile.h"
#include "platform/paths.h"
#include "widgets/prompter.h"
#include "widgets/qtstrings.h"
#include "widgets/resstrings.h"

namespace kelmore::editor {
namespace {

// File-type filter shared by the open and save dialogs; the save dialog also gets "tvr" as its
// default suffix.
const QString kFilter = QStringLiteral("PMacro(*.tvr)");

using widgets::fromStd;
using widgets::resTextOr;

}  // namespace

// Adapts SourceEditor to the SourcePane interface. Text crosses as std::string through toStdString
// and fromStd, and setDocument replaces the whole text through setDocumentText, which also starts
// a fresh undo history and puts the caret at the start.
class FileMenu::Pane : public SourcePane {
 public:
  explicit Pane(SourceEditor* editor) : editor_(editor) {}
  std::string text() const override { return editor_->sourceText().toStdString(); }
  void setDocument(const std::string& text) override { editor_->setDocumentText(fromStd(text)); }

 private:
  SourceEditor* editor_;
};

// Adapts the SourcePrompter interface to widgets::Prompter. Every box is parented to the main
// window and uses std::string text converted with fromStd.
class FileMenu::Dialogs : public SourcePrompter {
 public:
  Dialogs(QWidget* window, widgets::Prompter& prompter) : window_(window), prompter_(prompter) {}
  Answer askYesNoCancel(const std::string& text, const std::string& title) override {
    switch (prompter_.ask(window_, QMessageBox::Question, fromStd(title), fromStd(text),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
      case QMessageBox::Yes:
        return Answer::Yes;
      case QMessageBox::No:
        return Answer::No;
      // Any answer other than Yes or No, including a box closed without a button, counts as
      // Cancel.
      default:
        return Answer::Cancel;
    }
  }
  bool askYesNo(const std::string& text, const std::string& title) override {
    return prompter_.ask(window_, QMessageBox::Question, fromStd(title), fromStd(text),
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  void showMessage(const std::string& text, const std::string& title, BoxIcon icon) override {
    prompter_.message(window_, fromStd(text), fromStd(title), widgets::qtIcon(icon));
  }
  std::optional<std::string> saveFileName(const std::string& folder) override {
    const QString name =
        prompter_.saveFileName(window_, {}, fromStd(folder), kFilter, {}, QStringLiteral("tvr"));
    // An empty name from the dialog means the user cancelled, reported as no value.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  }
  std::optional<std::string> openFileName(const std::string& folder) override {
    const QString name = prompter_.openFileName(window_, {}, fromStd(folder), kFilter);
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  }

 private:
  QWidget* window_;
  widgets::Prompter& prompter_;
};

// Adapts the SourceHost interface to the main window: the caption becomes the window title, and
// closing closes the window.
class FileMenu::Host : public SourceHost {
 public:
  Host(QWidget* window, std::function<void()> initCompileWin)
      : window_(window), initCompileWin_(std::move(initCompileWin)) {}
  void setCaption(const std::string& caption) override { window_->setWindowTitle(fromStd(caption)); }
  void initCompileWin() override {
    // The callback may be empty, in which case this does nothing.
    if (initCompileWin_) initCompileWin_();
  }
  void closeWindow() override { window_->close(); }

 private:
  QWidget* window_;
  std::function<void()> initCompileWin_;
};

// Builds the places SourceFiles works with. The program path is the running executable, so a file
// association points at the binary actually started. The icon is kelmore.png in the asset folder.
SourcePlaces defaultSourcePlaces(const QString& versionText) {
  SourcePlaces places;
  places.assets = platform::assetDir();
  places.tmpFile = tmpSourcePath();
  places.versionText = versionText.toStdString();
  places.association = associationPlaces();
  places.program = QCoreApplication::applicationFilePath().toStdString();
  places.icon = places.assets / "kelmore.png";
  return places;
}

FileMenu::FileMenu(QWidget* window, SourceEditor* editor, widgets::Prompter& prompter,
                   std::function<void()> initCompileWin, const QString& versionText)
    : FileMenu(window, editor, prompter, std::move(initCompileWin), defaultSourcePlaces(versionText)) {}

// files_ is given references to the three adapters made just before it in this list. The QObject
// parent ties the menu's lifetime to the window.
FileMenu::FileMenu(QWidget* window, SourceEditor* editor, widgets::Prompter& prompter,
                   std::function<void()> initCompileWin, SourcePlaces places)
    : QObject(window),
      window_(window),
      pane_(std::make_unique<Pane>(editor)),
      dialogs_(std::make_unique<Dialogs>(window, prompter)),
      host_(std::make_unique<Host>(window, std::move(initCompileWin))),
      files_(std::make_unique<SourceFiles>(*pane_, *dialogs_, *host_, std::move(places))) {
  // The actions must exist before anything can trigger them, so they are created first.
  createActions(editor);
  // Files dropped on the pane or anywhere on the window open like File > Open.
  connect(editor, &SourceEditor::filesDropped, this, [this](const QStringList& paths) {
    // Only the first of several dropped files is opened.
    if (!paths.isEmpty()) openDroppedFile(paths.front());
  });
  window_->setAcceptDrops(true);
  // The filter catches drags over the rest of the window; drops on the pane itself arrive through
  // filesDropped instead.
  window_->installEventFilter(this);
}

FileMenu::~FileMenu() = default;

void FileMenu::createActions(SourceEditor* editor) {
  // Each action takes its text from resource `id`, falling back to `design`, and is parented to
  // this object so it lives as long as the menu.
  const auto action = [this](int id, const char* design, auto slot) {
    auto* a = new QAction(resTextOr(id, design), this);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  menuWhite = action(2202, "&New", [this] { menuWhite_Click(); });
  menuTemplate1 = action(2203, "Template &1", [this] { menuTemplate1_Click(); });
  menuTemplate2 = action(2204, "Template &2", [this] { menuTemplate2_Click(); });
  menuOpen = action(2205, "&Open", [this] { menuOpen_Click(); });
  menuSave = action(2206, "&Save", [this] { menuSave_Click(); });
  menuAdd = action(2207, "Save &As", [this] { menuAdd_Click(); });
  menuClose = action(2208, "&Close", [this] { menuClose_Click(); });
  // Edit actions go straight to the editor, which ignores them unless the source pane has focus.
  menuUndo = action(2210, "&Undo", [editor] { editor->textUndo(); });
  menuRedo = action(2211, "&Redo", [editor] { editor->textRedo(); });
  menuCut = action(2212, "Cu&t", [editor] { editor->textCut(); });
  menuCopy = action(2213, "&Copy", [editor] { editor->textCopy(); });
  menuPaste = action(2214, "&Paste", [editor] { editor->textPaste(); });
  menuAllSellect = action(2215, "Select &All", [editor] { editor->textAllSellect(); });
  // The editor's own key handling also catches these Ctrl keys while it has focus.
  menuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  menuRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  menuCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  menuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  menuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  menuAllSellect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // The checkbox starts in the editor's current state, and each toggle goes straight to
  // setPopupHints.
  menuPop = new QAction(resTextOr(2244, "&Pop-up Help"), this);
  menuPop->setCheckable(true);
  menuPop->setChecked(editor->popupHints());
  connect(menuPop, &QAction::toggled, editor, &SourceEditor::setPopupHints);
  menuFileAssociation = action(2246, "&File Association", [this] { menuFileAssociation_Click(); });
}

// Puts File and Edit, both parented to the bar, in front of `before`, and returns the File menu.
QMenu* FileMenu::insertMenus(QMenuBar* bar, QAction* before) {
  auto* file = new QMenu(resTextOr(2200, "&File"), bar);
  QMenu* fresh = file->addMenu(resTextOr(2201, "&New"));
  fresh->addAction(menuWhite);
  fresh->addAction(menuTemplate1);
  fresh->addAction(menuTemplate2);
  file->addAction(menuOpen);
  file->addAction(menuSave);
  file->addAction(menuAdd);
  file->addSeparator();
  file->addAction(menuClose);

  auto* edit = new QMenu(resTextOr(2209, "&Edit"), bar);
  edit->addAction(menuUndo);
  edit->addAction(menuRedo);
  edit->addSeparator();
  edit->addAction(menuCut);
  edit->addAction(menuCopy);
  edit->addAction(menuPaste);
  edit->addAction(menuAllSellect);

  bar->insertMenu(before, file);
  bar->insertMenu(before, edit);
  return file;
}

bool FileMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    // Only a drag whose first URL is a local file is taken. Accepting DragEnter is what lets the
    // Drop follow. Any other drag falls through to the base filter.
    if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile()) {
      drop->acceptProposedAction();
      // The enter event only accepts; the file is opened on Drop.
      if (event->type() == QEvent::Drop) openDroppedFile(data->urls().front().toLocalFile());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// This method and those below it forward to SourceFiles, which holds the file logic.
void FileMenu::startUp(const QString& commandLineName) {
  files_->startUp(commandLineName.toStdString());
}
void FileMenu::menuWhite_Click() {
  files_->menuWhite_Click();
}
void FileMenu::menuTemplate1_Click() {
  files_->menuTemplate1_Click();
}
void FileMenu::menuTemplate2_Click() {
  files_->menuTemplate2_Click();
}
void FileMenu::menuOpen_Click() {
  files_->menuOpen_Click();
}
void FileMenu::menuSave_Click() {
  files_->menuSave_Click();
}
void FileMenu::menuAdd_Click() {
  files_->menuAdd_Click();
}
void FileMenu::menuClose_Click() {
  files_->menuClose_Click();
}
void FileMenu::menuFileAssociation_Click() {
  files_->menuFileAssociation_Click();
}
void FileMenu::openDroppedFile(const QString& path) {
  // A dropped path is made absolute before SourceFiles sees it.
  files_->openDroppedFile(platform::absolutePath(path.toStdString()).string());
}
// Passes on SourceFiles' answer to whether the window may close.
bool FileMenu::Form_QueryUnload() {
  return files_->Form_QueryUnload();
}
bool FileMenu::TMP_Save() {
  return files_->TMP_Save();
}

}  // namespace kelmore::editor
