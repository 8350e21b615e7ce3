// The image tool's export window.
// Layer: image tool (Qt).
#include "imagetool/frmlistexport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/strings.h"
#include "imagetool/imagedownload.h"
#include "link/px5000.h"
#include "platform/fileread.h"
#include "platform/paths.h"
#include "widgets/operationguard.h"
#include "widgets/prompter.h"
#include "widgets/qtstrings.h"

namespace kelmore::imagetool {

namespace {

// The save dialog offers two filters, with the .dat one preselected; the same extension is passed
// as the default suffix below.
constexpr const char* kExportFilter = "All Files (*.*);;Varlesk format (*.dat)";
constexpr const char* kExportSelected = "Varlesk format (*.dat)";
// The command file of a download is what the export wrote; nothing larger is read back.
constexpr std::size_t kMaxCommandFileBytes = 64u << 20;

using widgets::fromStd;

// Right(blanks & value, width): the value right-aligned in a field, its leftmost digits cut when longer.
QString field(std::int32_t value, int width) {
  // The value is padded with blanks in front, and its last `width` characters are kept. With width
  // 6: 1234 gives "  1234", -5 gives "    -5", and 12345678 gives "345678".
  const QString text = QString(width, QLatin1Char(' ')) + QString::number(value);
  return text.right(width);
}

}  // namespace

// An empty clock falls back to localTimeNow, so clock_ always has a target when an export stamps
// its file.
frmListExport::frmListExport(QWidget* parent, const widgets::ImageToolHost& host, const ImageList& list,
                             const Allocation& allocation, const Capacities& capacities, ExportClock clock)
    : QDialog(parent),
      host_(host),
      list_(list),
      allocation_(allocation),
      capacities_(capacities),
      clock_(clock ? std::move(clock) : ExportClock(localTimeNow)) {
  setWindowTitle(QStringLiteral("Export"));
  createControls();
}

// Write exports into this file in the data directory, then reads it back and sends its bytes to
// the device.
std::filesystem::path frmListExport::commandFilePath() {
  return platform::dataDir() / "temp.txt";
}

void frmListExport::createControls() {
  auto* layout = new QVBoxLayout(this);
  auto* boxes = new QGridLayout;
  chkRAM = new QCheckBox(this);
  boxes->addWidget(chkRAM, 0, 0);
  // The RAM box sits at row 0. The flash boxes fill four rows per column, so k=5 lands at row 2,
  // column 1.
  for (int k = 0; k < kImageFlashPages; ++k) {
    chkFROM[static_cast<std::size_t>(k)] = new QCheckBox(this);
    boxes->addWidget(chkFROM[static_cast<std::size_t>(k)], 1 + k % 4, k / 4);
  }
  layout->addLayout(boxes);

  // Turning off auto-default means Enter, for example in the editable port box, does not press
  // whichever button last had the focus.
  auto button = [this](const char* caption, void (frmListExport::*slot)()) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  cmdChkAll = button("Check All", &frmListExport::cmdChkAll_Click);
  cmdRemove = button("Remove All", &frmListExport::cmdRemove_Click);
  cmdExport2File = button("Export", &frmListExport::cmdExport2File_Click);
  cmdWrite = button("Write", &frmListExport::cmdWrite_Click);
  cmdSearch = button("Search", &frmListExport::cmdSearch_Click);
  cmdClose = button("Close", &frmListExport::cmdClose_Click);
  comList = new QComboBox(this);
  comList->setEditable(true);
  // The box lists COM1 to COM16 and TCP. Because it is editable, any other port name can be typed.
  for (int n = 1; n <= 16; ++n) comList->addItem(QStringLiteral("COM%1").arg(n));
  comList->addItem(QStringLiteral("TCP"));

  auto* checks = new QHBoxLayout;
  checks->addWidget(cmdChkAll);
  checks->addWidget(cmdRemove);
  layout->addLayout(checks);
  auto* port = new QHBoxLayout;
  port->addWidget(comList);
  port->addWidget(cmdSearch);
  port->addWidget(cmdWrite);
  layout->addLayout(port);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar2 = new QProgressBar(this);
  layout->addWidget(ProgressBar1);
  layout->addWidget(ProgressBar2);
  progress = new widgets::OperationProgress(this);
  layout->addWidget(progress);
  // The window keeps its size through a transfer: the progress line and the second bar have their room
  // while hidden, and a long wait text is cut rather than widening the window.
  progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // One fixed height for the progress line, tall enough for either it or the second bar, keeps the
  // dialog's height steady.
  progress->setFixedHeight(std::max(progress->sizeHint().height(), ProgressBar2->sizeHint().height()));
  for (QWidget* w : {static_cast<QWidget*>(progress), static_cast<QWidget*>(ProgressBar2)}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  auto* ends = new QHBoxLayout;
  ends->addWidget(cmdExport2File);
  ends->addWidget(cmdClose);
  layout->addLayout(ends);

  // With a device, the operation guard disables these controls while an operation runs. Without
  // one, Write and Search stay disabled, and enableButtons keeps Write off.
  if (host_.device) {
    widgets::OperationGuard& guard = host_.device->operations();
    for (QWidget* w :
         {static_cast<QWidget*>(chkRAM), static_cast<QWidget*>(cmdChkAll), static_cast<QWidget*>(cmdRemove),
          static_cast<QWidget*>(cmdExport2File), static_cast<QWidget*>(cmdWrite),
          static_cast<QWidget*>(cmdSearch), static_cast<QWidget*>(cmdClose), static_cast<QWidget*>(comList)})
      guard.guard(w);
    for (QCheckBox* box : chkFROM) guard.guard(box);
    // A port picked here becomes the main window's port, as Search makes it: Write goes where the box says.
    connect(comList, &QComboBox::textActivated, this,
            [this](const QString& port) { host_.device->choosePort(port); });
  } else {
    cmdWrite->setEnabled(false);
    cmdSearch->setEnabled(false);
  }
}

// unloaded_ is cleared on every show. Form_Activate then refreshes the labels from the current
// allocation and capacities.
void frmListExport::showEvent(QShowEvent* event) {
  unloaded_ = false;
  QDialog::showEvent(event);
  Form_Activate();
}

void frmListExport::Form_Activate() {
  // With an empty list, only the message is shown; the boxes, bars and buttons keep whatever state
  // they had.
  if (list_.count() == 0) {
    message(fromStd(kNoImagesSelected));
    return;
  }
  if (host_.device) comList->setCurrentText(host_.device->portText());
  enableButtons(true);
  for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
    bar->setRange(0, list_.count());
    bar->setValue(0);
  }
  // areaExportable decides whether an area can be exported. A box it rejects is disabled and
  // unchecked, so checkedAreas never reports it.
  chkRAM->setText(QStringLiteral("RAM :") + field(allocation_.ramUsed, 6) + QStringLiteral(" Byte"));
  const bool ramOk = areaExportable(allocation_.ramUsed, capacities_.ramCapacity);
  chkRAM->setEnabled(ramOk);
  if (!ramOk) chkRAM->setChecked(false);
  for (std::size_t k = 0; k < chkFROM.size(); ++k) {
    // The label reads "ROM: k-" and then the used bytes in an 8-wide field; a page index of 3
    // gives "ROM: 3-".
    chkFROM[k]->setText(QStringLiteral("ROM: %1-").arg(k) + field(allocation_.fromUsed[k], 8) +
                        QStringLiteral(" Byte"));
    const bool ok = areaExportable(allocation_.fromUsed[k], capacities_.fromCapacity[k]);
    chkFROM[k]->setEnabled(ok);
    if (!ok) chkFROM[k]->setChecked(false);
  }
}

void frmListExport::cmdChkAll_Click() {
  // Check All skips disabled boxes, so areas that cannot be exported stay unchecked.
  if (chkRAM->isEnabled()) chkRAM->setChecked(true);
  for (QCheckBox* box : chkFROM)
    if (box->isEnabled()) box->setChecked(true);
}

void frmListExport::cmdRemove_Click() {
  chkRAM->setChecked(false);
  for (QCheckBox* box : chkFROM) box->setChecked(false);
}

ExportAreas frmListExport::checkedAreas() const {
  ExportAreas areas;
  areas.ram = chkRAM->isChecked();
  for (std::size_t k = 0; k < chkFROM.size(); ++k) areas.from[k] = chkFROM[k]->isChecked();
  return areas;
}

void frmListExport::enableButtons(bool enabled) {
  cmdClose->setEnabled(enabled);
  cmdExport2File->setEnabled(enabled);
  // Write also needs a device, so it stays off without one even when the other buttons come back.
  cmdWrite->setEnabled(enabled && host_.device);
}

void frmListExport::message(const QString& text, const QString& title) {
  host_.prompter->message(this, text, title);
}

// The buttons are disabled first. When no area is checked, the message is shown and they come
// back. On success they stay disabled, and every later path of the caller must call
// enableButtons(true).
std::optional<ExportAreas> frmListExport::startExport() {
  enableButtons(false);
  const ExportAreas areas = checkedAreas();
  if (!areas.any()) {
    message(fromStd(resString(4202)));
    enableButtons(true);
    return std::nullopt;
  }
  return areas;
}

void frmListExport::cmdExport2File_Click() {
  const std::optional<ExportAreas> areas = startExport();
  if (!areas) return;
  // The dialog starts at the last export path. Before the first export it starts at *.dat in the
  // home directory.
  const QString path = host_.prompter->saveFileName(
      this, QStringLiteral("Save As"), exportFile_.isEmpty() ? QDir::homePath() + "/*.dat" : exportFile_,
      QString::fromLatin1(kExportFilter), QString::fromLatin1(kExportSelected), QStringLiteral("dat"));
  if (path.isEmpty()) {
    enableButtons(true);
    return;
  }
  exportFile_ = path;
  ProgressBar2->hide();
  ProgressBar1->setValue(0);
  ProgressBar2->setValue(0);
  const ExportResult result = exportImagesToFile(
      platform::absolutePath(path.toStdString()), {list_, allocation_, capacities_, *model_}, *areas, clock_,
      [this](int done) { ProgressBar1->setValue(std::min(done, list_.count())); });
  // On success the window is only hidden, not closed, so unloaded_ stays false and the window is
  // kept for the next export.
  if (result.ok())
    hide();
  else
    message(fromStd(result.message));
  enableButtons(true);
}

void frmListExport::cmdWrite_Click() {
  // A press that reaches here while a device operation runs (its controls are disabled) does nothing.
  if (!host_.device || host_.device->operations().running()) return;
  const std::optional<ExportAreas> areas = startExport();
  if (!areas) return;
  const std::filesystem::path file = commandFilePath();
  const ExportResult exported =
      exportImagesToFile(file, {list_, allocation_, capacities_, *model_}, *areas, clock_,
                         [this](int done) { ProgressBar1->setValue(std::min(done, list_.count())); });
  if (!exported.ok()) {
    // A failed export may carry its own message. The general conversion error always follows it.
    if (!exported.message.empty()) message(fromStd(exported.message));
    message(fromStd(kConvertError));
    enableButtons(true);
    return;
  }
  ProgressBar2->show();
  ProgressBar2->setRange(0, 100);
  ProgressBar2->setValue(0);
  link::PX5000& device = host_.device->device();
  // The second bar has already been shown here. This path re-enables the buttons without any
  // message.
  if (device.isOpen()) {  // another operation holds the link
    enableButtons(true);
    return;
  }
  bool hideAfter = false;
  {
    widgets::OperationGuard::Scope op(host_.device->operations(), QStringLiteral("Write"), *progress);
    // When the scope cannot start, no operation begins and nothing is sent.
    if (!op) {
      enableButtons(true);
      return;
    }
    writing_ = true;
    // The port this box shows, picked or typed, is the one the check and the send use.
    host_.device->choosePort(comList->currentText());
    if (host_.device->commCheck()) {
      // The file is read back with a size cap. A failed read becomes a DownloadResult that is not
      // completed and carries the read's message, so it reaches the same message box as a failed
      // send.
      const platform::FileRead read = platform::readRegularFile(file, kMaxCommandFileBytes);
      link::CheckedPx5000 target(device);
      const DownloadResult sent = read.ok() ? sendCommandFile(read.bytes, exported.count, target,
                                                              [this](int percent) {
                                                                ProgressBar2->setValue(percent);
                                                                // repaint paints the bar at once instead of waiting
                                                                // for the event loop while the send runs inside this
                                                                // call.
                                                                ProgressBar2->repaint();
                                                              })
                                            : DownloadResult{false, read.message};
      if (sent.completed) {
        // Everything went out: both bars stand at their end, whichever areas were sent.
        ProgressBar1->setValue(ProgressBar1->maximum());
        ProgressBar2->setValue(ProgressBar2->maximum());
        host_.prompter->message(this, fromStd(kCompleted), fromStd(kCompletedTitle),
                                QMessageBox::Information);
        hideAfter = true;
      } else {
        message(fromStd(sent.message));
      }
    } else {
      hideAfter = true;  // the check told the user why
    }
    // commCoda runs after every outcome of the check, and writing_ is cleared while the operation
    // scope is still open.
    host_.device->commCoda();
    writing_ = false;
  }
  enableButtons(true);
  // The window is hidden only after the buttons come back, on a completed send or a failed check.
  if (hideAfter) hide();
}

void frmListExport::cmdSearch_Click() {
  if (!host_.device) return;
  // The scan starts from the box's current text. An empty result leaves both the box and the main
  // window's port unchanged.
  const QString port = host_.device->scanPorts(comList->currentText());
  if (port.isEmpty()) return;
  comList->setCurrentText(port);
  host_.device->choosePort(port);
}

void frmListExport::cmdClose_Click() {
  close();
}

void frmListExport::closeEvent(QCloseEvent* event) {
  // The send ends first: closing must not pull the window away from an operation that still runs.
  if (writing_) {
    event->ignore();
    return;
  }
  unloaded_ = true;
  QDialog::closeEvent(event);
}

void frmListExport::reject() {
  // Escape and other rejects are dropped while writing_ is set, for the same reason closeEvent
  // refuses.
  if (!writing_) QDialog::reject();
}

}  // namespace kelmore::imagetool
