// The editor's hint tooltip and the find window.
// Layer: main window (Qt).
#include "mainwindow/clstooltip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace kelmore::mainwindow {
namespace {

// The tip's window: a label that assistive technology is told is a tool tip, as Qt's own tip is.
class TipLabel : public QLabel {
 public:
  explicit TipLabel(QWidget* control) : QLabel(control, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
    [[maybe_unused]] static const bool announced = (QAccessible::installFactory(&accessibleTip), true);
  }

  // Qt tells assistive technology of every window shown but a tool tip, whose own code does it once the tip
  // stands in place; so does this one. A tip shown again where it is is no news.
  void setVisible(bool visible) override {
    const bool wasVisible = isVisible();
    QLabel::setVisible(visible);
    if (wasVisible || !isVisible()) return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
  }

 private:
  class Accessible : public QAccessibleWidget {
   public:
    explicit Accessible(TipLabel* tip) : QAccessibleWidget(tip, QAccessible::ToolTip) {}
    QString text(QAccessible::Text t) const override {
      if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<const QLabel*>(widget())->text();
      return QAccessibleWidget::text(t);
    }
  };
  static QAccessibleInterface* accessibleTip(const QString&, QObject* object) {
    auto* tip = dynamic_cast<TipLabel*>(object);
    return tip ? new Accessible(tip) : nullptr;
  }
};

// The top left of a window of `size` (its frame included) for the screen line `line`: below it, else above
// it where `room` ends below first, and as near the line's left as `room` allows. Only a room lower than
// the line and the window together leaves it where it covers the line.
QPoint besideLine(const QRect& line, QSize size, const QRect& room) {
  const auto keptIn = [](int at, int length, int low, int high) {
    return std::max(low, std::min(at, high + 1 - length));
  };
  int y = line.bottom();
  if (y + size.height() > room.bottom() + 1 && line.top() - size.height() >= room.top())
    y = line.top() - size.height();
  return {keptIn(line.left(), size.width(), room.left(), room.right()),
          keptIn(y, size.height(), room.top(), room.bottom())};
}

}  // namespace

void clsTooltip::CreateToolTip(QWidget* control) {
  control_ = control;
  if (tip_ && tip_->parentWidget() == control) return;
  tip_ = new TipLabel(control);
  tip_->setPalette(QToolTip::palette());
  tip_->setForegroundRole(QPalette::ToolTipText);
  tip_->setBackgroundRole(QPalette::ToolTipBase);
  tip_->setFont(QToolTip::font());
  tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
  tip_->setMargin(tip_->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, tip_));
  tip_->setAutoFillBackground(true);
  tip_->setFocusPolicy(Qt::NoFocus);
  tip_->setAttribute(Qt::WA_ShowWithoutActivating);
}

void clsTooltip::SetToolTipParam(const QString& text, const QRect& line) {
  if (!control_) return;
  text_ = text;
  tip_->setText(text);
  tip_->adjustSize();
  const QRect onScreen(control_->mapToGlobal(line.topLeft()), line.size());
  const QScreen* screen = QGuiApplication::screenAt(onScreen.bottomLeft());
  if (!screen) screen = control_->screen();
  tip_->move(besideLine(onScreen, tip_->frameSize(), screen->availableGeometry()));
  tip_->show();
}

void clsTooltip::HideToolTip() {
  if (tip_) tip_->hide();
}

void clsTooltip::DestroyToolTip() {
  HideToolTip();
  control_.clear();
  text_.clear();
}

frmSearch::frmSearch(QPlainTextEdit* source, QWidget* parent) : QDialog(parent), source_(source) {
  setWindowTitle(tr("Find"));
  setModal(false);
  txtFind = new QLineEdit(this);
  cmdFind = new QPushButton(tr("Find"), this);
  cmdFindNext = new QPushButton(tr("Find Next"), this);
  cmdFind->setDefault(true);
  connect(cmdFind, &QPushButton::clicked, this, &frmSearch::cmdFind_Click);
  connect(cmdFindNext, &QPushButton::clicked, this, &frmSearch::cmdFindNext_Click);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(txtFind, 1);
  layout->addWidget(cmdFind);
  layout->addWidget(cmdFindNext);
}

bool frmSearch::findFrom(int position) {
  if (!source_ || txtFind->text().isEmpty()) return false;
  QTextDocument* document = source_->document();
  QTextCursor hit = document->find(txtFind->text(), position);
  if (hit.isNull() && position > 0) hit = document->find(txtFind->text(), 0);
  if (hit.isNull()) {
    QApplication::beep();
    return false;
  }
  source_->setTextCursor(hit);
  source_->ensureCursorVisible();
  return true;
}

bool frmSearch::cmdFind_Click() {
  return findFrom(0);
}

bool frmSearch::cmdFindNext_Click() {
  return source_ && findFrom(source_->textCursor().selectionEnd());
}

}  // namespace kelmore::mainwindow
