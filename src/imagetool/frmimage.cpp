// The image tool window.
// Layer: image tool (Qt).
#include "imagetool/frmimage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/models.h"
#include "imagetool/cblfile.h"
#include "imagetool/frmenterparam.h"
#include "imagetool/frmlistexport.h"
#include "imagetool/imagefile.h"
#include "platform/paths.h"
#include "widgets/qtstrings.h"
#include "widgets/resstrings.h"

namespace kelmore::imagetool {

namespace {

// Layout sizes such as kPreviewBox are in twips, and pixels() divides them down by this factor.
constexpr int kTwipsPerPixel = 15;
const QColor kSelectedColour(0x80, 0x80, 0xFF);  // &HFF8080
constexpr const char* kCaption = "Image Label List";
constexpr const char* kListFilter = "Image List (*.cbl);;All Files (*.*)";
constexpr const char* kBitmapFilter = "All Files (*.*);;BitMap Images (*.bmp)";
constexpr const char* kBitmapSelected = "BitMap Images (*.bmp)";
constexpr const char* kAskSave = "The image list has been changed. Do you save it?";
// Gives a label box a red tint when more than one entry uses its label.
constexpr const char* kDuplicateStyle = "QLineEdit { background: #FFC0C0; }";

using widgets::fromStd;

// A check box value as the list keeps it: 0 clear, 1 checked ("posi"), 2 greyed.
Qt::CheckState checkState(int value) {
  // Any value other than 1 or 2 shows as clear.
  return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
std::int16_t checkValue(Qt::CheckState state) {
  return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// Truncates. For example, 2000 twips give 133 pixels and 4000 give 266.
int pixels(int twips) {
  return twips / kTwipsPerPixel;
}

// The box shows `area` as its current item where its list offers it, so the list opens there and a focus
// leaving the box finds its text equal to the item (QComboBox takes a difference for a choice). An area the
// list lacks, or none, shows as text alone: it names no item, so it is taken for no choice either.
void showArea(QComboBox& box, const QString& area) {
  const int index = box.findText(area);
  // An index of -1 clears the current item, so setEditText then puts up text that names no item.
  box.setCurrentIndex(index);
  if (index < 0) box.setEditText(area);
}

// The boxes of a frame that take the focus, in the same order for every frame.
std::array<QWidget*, 4> focusBoxes(const FrameControls& f) {
  // The position in this array is FrameFocus::box, and followFocus uses it to pick the same box in
  // another frame.
  return {f.txtLabel, f.CmbPage, f.txtAdrs, f.Check1};
}

// Non-local URLs are skipped. Each local file is made absolute.
std::vector<std::string> localFiles(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(platform::absolutePath(url.toLocalFile().toStdString()).string());
  return paths;
}

}  // namespace

// A preview frame: selection by click, a viewer by double click, and files dropped on it.
class ImageFrame : public QFrame {
 public:
  // index_ is the frame's slot on screen, not an entry. The window adds imgTop to find the entry
  // it shows.
  ImageFrame(QWidget* parent, int index, FrmImage& window) : QFrame(parent), index_(index), window_(window) {
    setAcceptDrops(true);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { window_.Frame_Click(index_); }
  void mouseDoubleClickEvent(QMouseEvent*) override { window_.Frame_DblClick(index_); }
  // The wheel over a frame, or over a box in it that has no use for it, scrolls the list.
  void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(window_.VScroll1, event); }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  // The drop passes the frame's slot, so files dropped here go to the entry this frame shows.
  void dropEvent(QDropEvent* event) override {
    event->acceptProposedAction();
    window_.dropFiles(index_, *event->mimeData());
  }

 private:
  int index_;
  FrmImage& window_;
};

// The list operations' side effects: the host's boxes and dialogs, and the parameter dialog.
class FrmImage::Ui : public ListUi {
 public:
  explicit Ui(FrmImage& window) : window_(window) {}

  // The folder of the first file chosen becomes the start folder of the next dialog. A cancelled
  // dialog returns nothing and keeps the folder.
  std::vector<std::string> chooseBitmaps() override {
    const QStringList names = window_.host_.prompter->openFileNames(&window_, QStringLiteral("Open"), folder_,
                                                                    QString::fromLatin1(kBitmapFilter),
                                                                    QString::fromLatin1(kBitmapSelected));
    std::vector<std::string> paths;
    for (const QString& name : names) paths.push_back(platform::absolutePath(name.toStdString()).string());
    if (!names.isEmpty()) folder_ = QFileInfo(names.front()).absolutePath();
    return paths;
  }
  void message(std::string_view text) override { window_.host_.prompter->message(&window_, fromStd(text)); }
  // Opens the parameter dialog with flag "1" and is true only when it ends with OK.
  bool editParameters() override { return window_.enterParam(QStringLiteral("1")); }

 private:
  FrmImage& window_;
  QString folder_ = QDir::homePath();
};

// Actions must exist before the menus and toolbar that use them, and the frames before Form_Load
// draws them. With no openFile given, a double-clicked bitmap opens through the desktop's handler.
FrmImage::FrmImage(const widgets::ImageToolHost& host, OpenFile openFile)
    : host_(host), openFile_(std::move(openFile)), ui_(std::make_unique<Ui>(*this)) {
  if (!openFile_)
    openFile_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  setAcceptDrops(true);
  createActions();
  createMenus();
  createToolBar();
  createPanes();
  if (host_.modelBox) {
    // A change of model rebuilds the memory choices and capacities before the frames are redrawn.
    connect(host_.modelBox, &QComboBox::currentTextChanged, this, [this] {
      updateSelection();
      updateViewer();
    });
  }
  Form_Load();
}

// Defined here, where FrmImage::Ui is a complete type, so ui_ can destroy it.
FrmImage::~FrmImage() = default;

widgets::ImageToolFactory FrmImage::factory() {
  return [](const widgets::ImageToolHost& host) -> std::unique_ptr<widgets::ImageToolWindow> {
    return std::make_unique<FrmImage>(host);
  };
}

// ---------------------------------------------------------------------------------------------------------
// Window shell

void FrmImage::createActions() {
  // Each action is owned by the window and runs its member slot when triggered.
  const auto action = [this](const char* caption, void (FrmImage::*slot)()) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  menuNew = action("&New", &FrmImage::menuNew_Click);
  menuOpen = action("&Open...", &FrmImage::menuOpen_Click);
  menuSave = action("&Save", &FrmImage::menuSave_Click);
  menuSaveAs = action("Save &As...", &FrmImage::menuSaveAs_Click);
  Export2 = action("&Export...", &FrmImage::convertList);
  menuClose = action("&Close", &FrmImage::menuClose_Click);
  InsertiMAGE = action("&Insert Image", &FrmImage::InsertiMAGE_Click);
  InsBlank = action("Insert &Blank", &FrmImage::InsBlank_Click);
  Exchange = action("&Exchange", &FrmImage::Exchange_Click);
  Remove = action("&Remove", &FrmImage::Remove_Click);
  Add2End = action("&Add to End", &FrmImage::Add2End_Click);
  // WithBMP has no slot. Its state is read when saving and when closing.
  WithBMP = new QAction(QStringLiteral("with &BMP"), this);
  WithBMP->setCheckable(true);
}

void FrmImage::createMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({menuNew, menuOpen, menuSave, menuSaveAs});
  file->addSeparator();
  file->addAction(Export2);
  file->addSeparator();
  file->addAction(menuClose);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addActions({InsertiMAGE, InsBlank, Exchange, Remove, Add2End});
  QMenu* option = menuBar()->addMenu(QStringLiteral("&Option"));
  option->addAction(WithBMP);
}

void FrmImage::createToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Toolbar1"));
  bar->setObjectName(QStringLiteral("Toolbar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  const std::pair<const char*, QAction*> keys[] = {
      {"New", menuNew},        {"Open", menuOpen},     {"Save", menuSave}, {"Insert", InsertiMAGE},
      {"Ins_Blank", InsBlank}, {"Exchange", Exchange}, {"DEL", Remove},    {"Add", Add2End},
      {"Convert", Export2},    {"Door", menuClose},
  };
  for (const auto& [key, target] : keys) {
    QAction* button = bar->addAction(QString::fromUtf8(key));
    button->setObjectName(QString::fromUtf8(key));
    // A toolbar button triggers its menu action, so both run the same slot.
    connect(button, &QAction::triggered, target, &QAction::trigger);
  }
}

void FrmImage::createPanes() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* columns = new QHBoxLayout(central);
  auto* framesColumn = new QVBoxLayout;
  framesColumn->setSpacing(2);
  for (int i = 0; i < ImageList::kFrames; ++i) framesColumn->addWidget(createFrame(i));
  VScroll1 = new QScrollBar(Qt::Vertical, central);
  connect(VScroll1, &QScrollBar::valueChanged, this, &FrmImage::VScroll1_Change);

  auto* usage = new QVBoxLayout;
  Text1 = new QLineEdit(central);
  Text1->setReadOnly(true);
  Text1->setFixedWidth(60);
  usage->addWidget(Text1);
  // Page 0 of the stack is the progress bar and page 1 is a red panel. showUsage picks the red
  // panel when a bar is not to be shown.
  const auto makeUsage = [central, usage](const QString& caption) {
    UsageControls u;
    u.caption = new QLabel(caption, central);
    u.stack = new QStackedWidget(central);
    u.bar = new QProgressBar(u.stack);
    u.bar->setRange(0, 100);
    u.bar->setTextVisible(false);
    auto* behind = new QFrame(u.stack);
    behind->setAutoFillBackground(true);
    behind->setStyleSheet(QStringLiteral("background: red;"));
    u.stack->addWidget(u.bar);
    u.stack->addWidget(behind);
    u.stack->setFixedHeight(16);
    u.text = new QLabel(central);
    auto* line = new QHBoxLayout;
    u.caption->setFixedWidth(32);
    u.text->setMinimumWidth(48);
    line->addWidget(u.caption);
    line->addWidget(u.stack);
    line->addWidget(u.text);
    line->addStretch(1);
    usage->addLayout(line);
    return u;
  };
  ram = makeUsage(QStringLiteral("RAM"));
  // One row is built per flash page, captioned "F 0", "F 1" and so on.
  for (int p = 0; p < kImageFlashPages; ++p)
    from[static_cast<std::size_t>(p)] = makeUsage(QStringLiteral("F %1").arg(p));
  usage->addStretch(1);

  columns->addLayout(framesColumn, 1);
  columns->addWidget(VScroll1);
  columns->addLayout(usage);
}

// Preview frame i: number, picture box, label, file, path, size, memory area, page, address and polarity.
QFrame* FrmImage::createFrame(int i) {
  FrameControls& f = frames[static_cast<std::size_t>(i)];
  f.Frame = new ImageFrame(centralWidget(), i, *this);
  // Heights and widths come from the twip layout: the preview box plus its top margin on both
  // sides.
  f.Frame->setFixedHeight(pixels(kPreviewBox.top * 2 + kPreviewBox.height) + 20);
  auto* row = new QHBoxLayout(f.Frame);
  row->setContentsMargins(4, 2, 4, 2);
  f.LblNum = new QLabel(f.Frame);
  f.LblNum->setFixedWidth(pixels(kPreviewBox.left) - 8);
  auto* box = new QWidget(f.Frame);
  box->setFixedSize(pixels(kPreviewBox.width), pixels(kPreviewBox.height));
  f.Image = new QLabel(box);
  f.Image->setScaledContents(true);
  f.txtLabel = new QLineEdit(f.Frame);
  // A label is one line of the list file: a pasted line break would cut the saved file apart.
  f.txtLabel->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n]*")), f.txtLabel));
  f.FileName = new QLabel(f.Frame);
  f.Path = new QLabel(f.Frame);
  f.Path->setStyleSheet(QStringLiteral("color: gray;"));
  f.Resolution = new QLabel(f.Frame);
  f.CmbPage = new QComboBox(f.Frame);
  // The box is editable but read-only, so showArea can display an area the list does not offer,
  // while the user still changes it only by choosing an item.
  f.CmbPage->setEditable(true);
  f.CmbPage->setInsertPolicy(QComboBox::NoInsert);
  f.CmbPage->lineEdit()->setReadOnly(true);
  // The memory area changes only by a choice from the list (or keys while the box has the focus): a wheel
  // turn meant to scroll the frames must not re-place an image.
  f.CmbPage->setFocusPolicy(Qt::StrongFocus);
  // The filter sends wheel turns on this box to the scroll bar.
  f.CmbPage->installEventFilter(this);
  f.txtPage = new QLabel(f.Frame);
  f.txtAdrs = new QLineEdit(f.Frame);
  f.txtAdrs->setReadOnly(true);
  f.txtAdrs->setFixedWidth(90);
  f.Check1 = new QCheckBox(QStringLiteral("posi"), f.Frame);
  f.Check1->setTristate(true);
  // Clicks on these boxes are filtered: a label click selects the frame, and a size or address
  // click opens the parameters.
  for (QObject* clickable : {static_cast<QObject*>(f.txtLabel), static_cast<QObject*>(f.Resolution),
                             static_cast<QObject*>(f.txtAdrs)})
    clickable->installEventFilter(this);

  auto* fields = new QGridLayout;
  fields->addWidget(f.txtLabel, 0, 0, 1, 2);
  fields->addWidget(f.FileName, 0, 2, 1, 2);
  fields->addWidget(f.Path, 1, 0, 1, 4);
  fields->addWidget(f.Resolution, 2, 0);
  fields->addWidget(f.CmbPage, 2, 1);
  fields->addWidget(f.txtPage, 2, 2);
  fields->addWidget(f.txtAdrs, 2, 3);
  fields->addWidget(f.Check1, 2, 4);
  row->addWidget(f.LblNum);
  row->addWidget(box);
  row->addLayout(fields, 1);

  // activated, textEdited and clicked fire only on the user's action, not when the redraw sets the
  // boxes.
  connect(f.CmbPage, &QComboBox::activated, this, [this, i] { CmbPage_Click(i); });
  connect(f.txtLabel, &QLineEdit::textEdited, this, [this, i] { txtLabel_Change(i); });
  connect(f.Check1, &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
  return f.Frame;
}

void FrmImage::Form_Load() {
  // updateSelection runs before updateViewer, because the redraw allocates memory with the
  // capacities it sets.
  list_.clear();
  widgets::loadResStrings(this);
  updateSelection();
  setWindowTitle(QString::fromLatin1(kCaption));
  // The list file name is kept in imgpath.tmp but the window always starts untitled.
  WithBMP->setChecked(readImgPath().withBmp);
  fileName_.clear();
  updateViewer();
}

// Brings the window to the front with the current model's choices and hides the main window.
void FrmImage::showTool() {
  updateSelection();
  updateViewer();
  show();
  raise();
  activateWindow();
  if (host_.mainWindow) host_.mainWindow->hide();
}

void FrmImage::changeEvent(QEvent* event) {
  // Only a tool in view hides the main window: an activation that arrives after Door (a dialog's close
  // without a window manager) must not leave the program without a window.
  if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow() && host_.mainWindow &&
      host_.mainWindow->isVisible())
    host_.mainWindow->hide();
  QMainWindow::changeEvent(event);
}

void FrmImage::closeEvent(QCloseEvent* event) {
  // The close box is Close: the window hides and keeps its list.
  event->ignore();
  menuClose_Click();
}

// False when the user cancels, or when a save they asked for does not go through.
bool FrmImage::queryQuit() {
  return keepChanges();
}

QString FrmImage::exportPortText() const {
  // An export window not loaded names no port: a fresh one would propose COM1, which the scan takes first.
  return export_ ? export_->comList->currentText() : QString();
}

// ---------------------------------------------------------------------------------------------------------
// Model and redraw

void FrmImage::updateSelection() {
  // With no model box an empty model name is looked up.
  const ModelInfo& model = modelInfo(host_.modelBox ? host_.modelBox->currentText().toStdString() : "");
  capacities_ = capacitiesOf(model);
  for (int i = 0; i < ImageList::kFrames; ++i) {
    FrameControls& f = frames[static_cast<std::size_t>(i)];
    f.Frame->setFrameShape(QFrame::NoFrame);
    f.LblNum->setText(QString::number(list_.imgTop + i + 1));
    // Rebuilding the items must not count as a choice. The text shown before is put back
    // afterwards, as an item where the new list offers it.
    const QSignalBlocker block(f.CmbPage);
    const QString text = f.CmbPage->currentText();
    f.CmbPage->clear();
    for (std::string_view area : model.imageMemoryChoices) f.CmbPage->addItem(fromStd(area));
    showArea(*f.CmbPage, text);
  }
  // Usage rows are hidden for areas that the model lacks.
  const bool hasRam = capacities_.ramCapacity > 0;
  ram.caption->setVisible(hasRam);
  ram.stack->setVisible(hasRam);
  ram.text->setVisible(hasRam);
  for (int p = 0; p < kImageFlashPages; ++p) {
    UsageControls& u = from[static_cast<std::size_t>(p)];
    const bool present = capacities_.fromCapacity[static_cast<std::size_t>(p)] > 0;
    u.caption->setVisible(present);
    u.stack->setVisible(present);
    u.text->setVisible(present);
  }
  // Page 0 is drawn in proportion: twice as wide where it holds 65536 bytes.
  from[0].stack->setFixedWidth(pixels(capacities_.fromCapacity[0] >= 65536 ? 4000 : 2000));
  for (int p = 1; p < kImageFlashPages; ++p)
    from[static_cast<std::size_t>(p)].stack->setFixedWidth(pixels(4000));
  ram.stack->setFixedWidth(pixels(4000));
}

void FrmImage::convertList() {
  // The allocation is refreshed so the export works on the current list. The dialog is kept
  // between exports and is rebuilt only after it reports itself unloaded.
  allocation_ = allocateMemory(list_, capacities_);
  if (!export_) export_ = new frmListExport(this, host_, list_, allocation_, capacities_);
  export_->setModel(modelInfo(host_.modelBox ? host_.modelBox->currentText().toStdString() : std::string()));
  export_->hide();
  export_->exec();
  if (export_->unloaded()) {
    export_->deleteLater();
    export_ = nullptr;
  }
  updateViewer();
}

void FrmImage::updateViewer() {
  // drawing_ stops re-entry: setValue on the scroll bar calls VScroll1_Change, which returns while
  // it is set.
  if (drawing_) return;
  drawing_ = true;
  // The focus is taken before the frames are redrawn, so followFocus can move it to wherever its
  // entry now shows.
  const FrameFocus focus = frameFocus();
  Text1->setText(QString::number(list_.count()));
  allocation_ = allocateMemory(list_, capacities_);
  // imgCurrent may equal count(), which selects the append slot.
  list_.imgCurrent = std::clamp(list_.imgCurrent, 0, list_.count());
  // For example, 20 entries allow a top of 0 to 13. With fewer than kFrames entries, the list
  // never scrolls.
  const int topMax = list_.count() < ImageList::kFrames ? 0 : list_.count() - 7;
  list_.imgTop = std::clamp(list_.imgTop, 0, topMax);
  VScroll1->setRange(0, topMax);
  VScroll1->setPageStep(ImageList::kFrames);
  VScroll1->setValue(list_.imgTop);
  for (int i = 0; i < ImageList::kFrames; ++i) drawFrame(i);
  followFocus(focus);
  // Duplicates are marked after drawFrame, whose setText would otherwise run before the marks.
  markDuplicates();
  showUsage();
  drawing_ = false;
}

void FrmImage::drawFrame(int i) {
  FrameControls& f = frames[static_cast<std::size_t>(i)];
  const int n = list_.imgTop + i;
  // What the boxes show is the entry's, not an edit of it: no handler of theirs runs.
  const QSignalBlocker blockLabel(f.txtLabel);
  const QSignalBlocker blockArea(f.CmbPage);
  const QSignalBlocker blockCheck(f.Check1);
  // The entry id shown in each frame lets followFocus find the frame again.
  drawnEntries_[static_cast<std::size_t>(i)] = list_.idAt(n);
  QPalette palette = f.Frame->palette();
  // The selected frame gets kSelectedColour. Every other frame gets the Button colour of a fresh
  // QFrame's palette.
  palette.setColor(QPalette::Window,
                   n == list_.imgCurrent ? kSelectedColour : QFrame().palette().color(QPalette::Button));
  f.Frame->setPalette(palette);
  f.LblNum->setText(n < list_.count() ? QString::number(n + 1) : QString());
  // A label typed into the append slot is the label of the image that comes there, so its box keeps
  // showing it; past the slot there is no entry to take one.
  f.txtLabel->setReadOnly(n > list_.count());
  // At or past count() nothing is stored. The label still comes from list_.at(n), so a label typed
  // into the append slot stays in view. shown_ is reset so that a later picture is read again.
  if (n >= list_.count()) {
    for (QLabel* label : {f.FileName, f.Path, f.Resolution, f.txtPage}) label->clear();
    f.txtLabel->setText(QString::fromStdString(list_.at(n).imgLabel));
    f.txtAdrs->clear();
    showArea(*f.CmbPage, QString());
    f.Check1->setEnabled(true);
    f.Check1->setCheckState(Qt::PartiallyChecked);
    f.Image->hide();
    shown_[static_cast<std::size_t>(i)] = {};
    return;
  }
  const ImageRecord& r = list_.at(n);
  f.txtLabel->setText(QString::fromStdString(r.imgLabel));
  f.FileName->setText(QString::fromStdString(r.imgFileName));
  f.Path->setText(QString::fromStdString(r.imgPath));
  showArea(*f.CmbPage, QString::fromStdString(r.imgMemory));
  f.txtPage->setText(QString::number(r.imgPage));
  f.txtAdrs->setText(QString::number(r.imgAddress));
  f.Check1->setEnabled(true);
  f.Check1->setCheckState(checkState(r.imgCheck));
  f.Resolution->setText(QStringLiteral("%1x%2").arg(r.imgX).arg(r.imgY));
  if (r.imgPath.empty()) {
    f.Image->hide();
    shown_[static_cast<std::size_t>(i)] = {};
  } else {
    drawPicture(i, r);
    f.Image->show();
  }
  // A VRAM entry shows no file, picture or page, and its check box is greyed. This overrides what
  // was drawn above.
  if (r.imgMemory == "VRAM") {
    f.FileName->clear();
    f.Path->clear();
    f.Check1->setCheckState(Qt::PartiallyChecked);
    f.Image->hide();
    f.txtPage->clear();
  }
}

void FrmImage::drawPicture(int i, const ImageRecord& r) {
  Shown& shown = shown_[static_cast<std::size_t>(i)];
  // Frames keep their picture while the path and size are unchanged, so scrolling and other
  // redraws do not read the file again.
  if (shown.path == r.imgPath && shown.widthDots == r.imgX && shown.heightDots == r.imgY) return;
  shown = {r.imgPath, r.imgX, r.imgY};
  FrameControls& f = frames[static_cast<std::size_t>(i)];
  const PreviewRect rect = previewRect(r.imgX, r.imgY);
  // The preview rectangle is in twips from the form's origin. The box's own offset is subtracted,
  // and each side is kept at least 1 pixel.
  f.Image->setGeometry(pixels(rect.left - kPreviewBox.left), pixels(rect.top - kPreviewBox.top),
                       std::max(pixels(rect.width), 1), std::max(pixels(rect.height), 1));
  const BitmapFile file = readBitmapFile(r.imgPath);
  if (file.refusal != BitmapRefusal::None) {
    // What cannot be read shows black.
    QPixmap black(1, 1);
    black.fill(Qt::black);
    f.Image->setPixmap(black);
    f.Image->setProperty("loaded", false);
    return;
  }
  const bitmap::Bitmap& image = file.image;
  // The QImage only wraps the bitmap's grey bytes, one per dot and widthDots per row, and does not
  // own them. copy() takes them before file goes out of scope.
  const QImage grey(image.grey.data(), image.widthDots, image.heightDots, image.widthDots,
                    QImage::Format_Grayscale8);
  f.Image->setPixmap(QPixmap::fromImage(grey.copy()));
  f.Image->setProperty("loaded", true);
}

FrmImage::FrameFocus FrmImage::frameFocus() {
  // The window's own focus widget, active or not: while a dialog is up it is where the focus goes back to.
  QWidget* focus = focusWidget();
  // An empty result means the focus is not in any frame, and followFocus then does nothing.
  if (!focus) return {};
  for (int i = 0; i < ImageList::kFrames; ++i) {
    const auto boxes = focusBoxes(frames[static_cast<std::size_t>(i)]);
    for (std::size_t k = 0; k < boxes.size(); ++k)
      if (boxes[k] == focus || boxes[k]->isAncestorOf(focus))
        return {i, k, drawnEntries_[static_cast<std::size_t>(i)]};
  }
  return {};
}

void FrmImage::followFocus(const FrameFocus& before) {
  if (before.frame < 0) return;
  int to = -1;
  if (before.entry == ImageList::kNoEntry) {
    // A box past the append slot belongs to no entry: it keeps the focus only while its frame shows none.
    if (drawnEntries_[static_cast<std::size_t>(before.frame)] == ImageList::kNoEntry) to = before.frame;
  } else if (const int n = list_.indexOf(before.entry); n >= 0) {
    // For example, focus in the label of frame 2, which shows entry 5: after scrolling down by
    // one, entry 5 is in frame 1, so frame 1's label box takes the focus.
    to = n - list_.imgTop;
  }
  if (to == before.frame) return;
  if (to >= 0 && to < ImageList::kFrames) {
    focusBoxes(frames[static_cast<std::size_t>(to)])[before.box]->setFocus();
  } else {
    // Out of the frames, to the window itself: with no focus widget at all, its next activation would give
    // the focus to the first box.
    setFocus();
  }
}

void FrmImage::markDuplicates() {
  for (int i = 0; i < ImageList::kFrames; ++i) {
    FrameControls& f = frames[static_cast<std::size_t>(i)];
    const int n = list_.imgTop + i;
    // Only frames that show an entry are marked. The append slot and the frames past it never are.
    const bool duplicate = n < list_.count() && list_.labelUses(list_.at(n).imgLabel) > 1;
    f.txtLabel->setProperty("duplicate", duplicate);
    f.txtLabel->setStyleSheet(duplicate ? QString::fromLatin1(kDuplicateStyle) : QString());
  }
}

void FrmImage::showUsage() {
  const auto show = [](UsageControls& u, const UsageBar& bar) {
    // A bar not shown displays the red panel in its place.
    u.stack->setCurrentIndex(bar.shown ? 0 : 1);
    u.bar->setValue(static_cast<int>(bar.percent));
    u.text->setText(QString::fromStdString(bar.text));
  };
  show(ram, ramBar(allocation_, capacities_));
  for (int p = 0; p < kImageFlashPages; ++p)
    show(from[static_cast<std::size_t>(p)], flashBar(allocation_, capacities_, p));
}

// ---------------------------------------------------------------------------------------------------------
// Frames

bool FrmImage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    for (const FrameControls& f : frames) {
      if (watched == f.CmbPage) {
        // Returning true keeps the combo box from handling the wheel itself.
        QCoreApplication::sendEvent(VScroll1, event);
        return true;
      }
    }
  }
  // The frame is found by its controls, never by a property set on them: a box may have a property of that
  // name of its own (QLineEdit's "frame").
  if (event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < ImageList::kFrames; ++i) {
      const FrameControls& f = frames[static_cast<std::size_t>(i)];
      if (watched == f.txtLabel) {
        Frame_Click(i);
        return false;  // the box still takes the click
      }
      if (watched == f.Resolution || watched == f.txtAdrs) {
        Resolution_Click(i);
        // The click is consumed: the read-only size and address boxes only open the parameters.
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrmImage::Frame_Click(int i) {
  // The index may be past the list. updateViewer clamps it to the append slot.
  list_.imgCurrent = list_.imgTop + i;
  updateViewer();
}

void FrmImage::Frame_DblClick(int i) {
  const int n = list_.imgTop + i;
  // Only an entry with a bitmap opens.
  if (n < list_.count() && !list_.at(n).imgPath.empty())
    openFile_(QString::fromStdString(list_.at(n).imgPath));
}

void FrmImage::Resolution_Click(int i) {
  Frame_Click(i);
  // imgCurrent is read after Frame_Click has clamped it. Only a VRAM entry opens the parameter
  // dialog here.
  if (list_.imgCurrent < list_.count() && list_.at(list_.imgCurrent).imgMemory == "VRAM") enterParam({});
  updateViewer();
}

void FrmImage::CmbPage_Click(int i) {
  const int n = list_.imgTop + i;
  const QString text = frames[static_cast<std::size_t>(i)].CmbPage->currentText();
  // Past the append slot there is no entry to take an area, so the append slot is selected
  // instead.
  if (n > list_.count()) {
    list_.imgCurrent = list_.count();
    updateViewer();
    return;
  }
  list_.imgCurrent = n;
  const std::string before = list_.at(n).imgMemory;
  list_.setMemory(n, text.toStdString());
  const bool vram = text == QStringLiteral("VRAM");
  // A BMP file takes its size from the file, unless the file is refused, and needs no parameters.
  if (!vram) {
    const BitmapFile file = readBitmapFile(list_.at(n).imgPath);
    if (isBmpFile(file)) {
      if (file.refusal == BitmapRefusal::None) list_.setSize(n, file.widthDots, file.heightDots);
      Frame_Click(i);
      return;
    }
  }
  // Every other case, VRAM or a non-BMP file, gets a label when it has none and then goes through
  // the parameter dialog.
  if (list_.at(n).imgLabel.empty()) list_.setLabel(n, list_.newLabelName());
  if (enterParam(QStringLiteral("0"))) {
    // OK on the append slot adds a new slot and moves the selection onto it. The list scrolls by
    // one when the selection would leave the last frame.
    if (list_.imgCurrent == list_.count() && list_.count() < ImageList::kImgMax) {
      list_.appendSlot();
      list_.imgCurrent += 1;
      if (list_.imgCurrent - list_.imgTop > 7) list_.imgTop += 1;
    }
  } else if (vram) {
    // A cancelled VRAM choice restores the earlier area. For another area, the new one stays.
    list_.setMemory(n, before);
  }
  if (vram) {
    updateViewer();
  } else {
    Frame_Click(i);
  }
}

void FrmImage::txtLabel_Change(int i) {
  const int n = list_.imgTop + i;
  // The append slot takes a label, but the frames past it do not. Only the duplicate marks are
  // redrawn, not the box being typed in.
  if (n > list_.count()) return;
  list_.setLabel(n, frames[static_cast<std::size_t>(i)].txtLabel->text().toStdString());
  markDuplicates();
}

void FrmImage::Check1_Click(int i) {
  QCheckBox* box = frames[static_cast<std::size_t>(i)].Check1;
  // The greyed state is the redraw's alone: a click toggles posi and nega.
  if (box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Checked);
  const int n = list_.imgTop + i;
  if (n > list_.count()) return;
  list_.setCheck(n, checkValue(box->checkState()));
}

void FrmImage::VScroll1_Change(int value) {
  // Ignored while updateViewer sets the scroll bar itself.
  if (drawing_) return;
  list_.imgTop = value;
  updateViewer();
}

bool FrmImage::enterParam(const QString& flag) {
  // One dialog is created and kept. Its Flag is set afresh on each call, and only an "OK" result
  // counts.
  if (!dialog_) dialog_ = new FrmEnterParam(this, list_, capacities_, *host_.prompter);
  dialog_->Flag = flag;
  return dialog_->showModal() == QStringLiteral("OK");
}

// ---------------------------------------------------------------------------------------------------------
// Drops

void FrmImage::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FrmImage::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  dropFiles(-1, *event->mimeData());
}

void FrmImage::dropFiles(int frame, const QMimeData& data) {
  const std::vector<std::string> paths = localFiles(data);
  // A drop with no local files changes nothing.
  if (paths.empty()) return;
  // frame -1 means the drop landed on the window, not on a frame.
  if (frame < 0) {
    list_.dropFilesOnForm(paths, *ui_);
  } else {
    list_.dropFilesOnImage(list_.imgTop + frame, paths, *ui_);
  }
  updateViewer();
}

// ---------------------------------------------------------------------------------------------------------
// Edit menu

void FrmImage::InsertiMAGE_Click() {
  list_.insertImage(list_.imgCurrent, *ui_);
  updateViewer();
}

void FrmImage::InsBlank_Click() {
  list_.insertBlank(list_.imgCurrent, *ui_);
  updateViewer();
}

void FrmImage::Exchange_Click() {
  // The append slot has no image to exchange.
  if (list_.imgCurrent == list_.count()) return;
  list_.exchangeImage(*ui_);
  updateViewer();
}

void FrmImage::Remove_Click() {
  list_.removeImage();
  updateViewer();
}

void FrmImage::Add2End_Click() {
  list_.addImageAtEnd(*ui_);
  updateViewer();
}

// ---------------------------------------------------------------------------------------------------------
// File menu

bool FrmImage::keepChanges() {
  // True lets the caller go on. After Yes, a Save As that is cancelled or a save that fails leaves
  // the list modified, so the result is false.
  if (!list_.modified()) return true;
  const auto answer = host_.prompter->ask(this, QMessageBox::Question, {}, QString::fromLatin1(kAskSave),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  if (fileName_.isEmpty()) {
    menuSaveAs_Click();
  } else {
    saveTo(fileName_);
  }
  return !list_.modified();
}

void FrmImage::menuNew_Click() {
  if (!keepChanges()) return;
  list_.clear();
  fileName_.clear();
  setWindowTitle(QString::fromLatin1(kCaption));
  updateViewer();
}

void FrmImage::menuOpen_Click() {
  if (!keepChanges()) return;
  const QString path = host_.prompter->openFileName(
      this, QStringLiteral("Open"),
      fileName_.isEmpty() ? QDir::homePath() : QFileInfo(fileName_).absolutePath(),
      QString::fromLatin1(kListFilter));
  if (path.isEmpty()) return;
  // On a load error the message is shown and the list in view is unchanged.
  const CblLoad load = loadImageList(platform::absolutePath(path.toStdString()));
  if (!load.error.empty()) {
    host_.prompter->message(this, QString::fromStdString(load.error));
    return;
  }
  list_.assign(load.read.records);
  // A list read only in part stays in view but is not that file: a Save would cut the file down to it.
  const bool whole = load.read.messages.empty();
  fileName_ = whole ? path : QString();
  setWindowTitle(whole ? QString::fromLatin1(kCaption) + QStringLiteral(" - ") + QFileInfo(path).fileName()
                       : QString::fromLatin1(kCaption));
  updateViewer();
  QStringList refused;
  for (const auto& text : load.read.messages) refused << QString::fromStdString(text);
  // The refusal messages are shown together, one per line, after the partial list is drawn.
  if (!refused.isEmpty()) host_.prompter->message(this, refused.join(QLatin1Char('\n')));
}

void FrmImage::menuSave_Click() {
  if (fileName_.isEmpty()) {
    menuSaveAs_Click();
  } else {
    saveTo(fileName_);
  }
}

void FrmImage::menuSaveAs_Click() {
  const QString path = host_.prompter->saveFileName(
      this, QStringLiteral("Save As"), fileName_.isEmpty() ? QDir::homePath() : fileName_,
      QString::fromLatin1(kListFilter), {}, QStringLiteral("cbl"));
  if (path.isEmpty()) return;
  saveTo(path);
}

bool FrmImage::saveTo(const QString& path) {
  // Bitmaps are copied when WithBMP is checked. Each question about replacing a file goes to the
  // host's prompter.
  const CblSave saved =
      saveImageList(list_.entries(), platform::absolutePath(path.toStdString()), WithBMP->isChecked(),
                    [this](const std::filesystem::path& existing) {
                      return host_.prompter->mayReplace(this, {}, QString::fromStdString(existing.string()));
                    });
  // A failed save keeps the list modified and the file name unchanged.
  if (!saved.written.ok) {
    host_.prompter->message(this, QString::fromStdString(saved.written.error), {}, QMessageBox::Warning);
    return false;
  }
  list_.markSaved();
  fileName_ = path;
  setWindowTitle(QString::fromLatin1(kCaption) + QStringLiteral(" - ") + QFileInfo(path).fileName());
  // The list is saved even though some copies were declined. The user is told which bitmaps still
  // stand in their own folders.
  if (!saved.notCopied.empty()) {
    QString text = QStringLiteral("These bitmaps are not copied beside the list:");
    for (const auto& source : saved.notCopied)
      text += QLatin1Char('\n') + QString::fromStdString(source.string());
    host_.prompter->message(this, text);
  }
  return true;
}

void FrmImage::menuClose_Click() {
  // imgpath.tmp that cannot be written does not keep the window up.
  writeImgPath({fileName_.toStdString(), WithBMP->isChecked()});
  hide();
  if (host_.mainWindow) host_.mainWindow->show();
}

}  // namespace kelmore::imagetool
