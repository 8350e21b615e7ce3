// The real message boxes and file dialogs.
// Layer: widgets (the window kit, Qt).
#include "widgets/prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kelmore::widgets {

// Any BoxIcon value without its own case, None included, falls through the switch to NoIcon.
QMessageBox::Icon qtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Critical:
      return QMessageBox::Critical;
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// An empty title becomes kAppTitle; exec() returns the pressed button as an int, which is cast
// back to the standard button it names.
QMessageBox::StandardButton QtPrompter::ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title.isEmpty() ? QString::fromLatin1(kAppTitle) : title, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QtPrompter::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList QtPrompter::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter, const QString& selectedFilter) {
  // The filter is passed through a local copy because the dialog takes a non-const pointer; a null
  // pointer when none is given lets the dialog start at the first entry of `filter`.
  QString selected = selectedFilter;
  return QFileDialog::getOpenFileNames(parent, caption, dir, filter,
                                       selected.isEmpty() ? nullptr : &selected);
}

// Each pass opens the dialog at the last name chosen, so a No to the replace question returns to
// the dialog showing that name; a cancelled dialog ends the loop with an empty string.
QString Prompter::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, const QString& selectedFilter, const QString& suffix) {
  QString start = dir;
  for (;;) {
    QString path = saveDialog(parent, caption, start, filter, selectedFilter);
    if (path.isEmpty()) return {};
    // The ending is added here, not by the dialog, so the question below covers the name written whatever
    // dialog the desktop provides.
    if (const QString name = QFileInfo(path).fileName();
        !suffix.isEmpty() && !name.isEmpty() && !name.contains(QLatin1Char('.')))
      path += QLatin1Char('.') + suffix;
    // The question is asked only for a file that exists, and about the name after any ending was
    // added: "report" with suffix "tvr" is checked as "report.tvr".
    if (!QFileInfo::exists(path) || mayReplace(parent, caption, path)) return path;
    start = path;
  }
}

bool Prompter::mayReplace(QWidget* parent, const QString& title, const QString& path) {
  return ask(parent, QMessageBox::Warning, title,
             QDir::toNativeSeparators(path) + QStringLiteral(" already exists.\nDo you want to replace it?"),
             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString QtPrompter::saveDialog(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, const QString& selectedFilter) {
  QString selected = selectedFilter;
  // DontConfirmOverwrite keeps the dialog's own question away, so saveFileName's question is the
  // only one.
  return QFileDialog::getSaveFileName(parent, caption, dir, filter,
                                      selectedFilter.isEmpty() ? nullptr : &selected,
                                      QFileDialog::DontConfirmOverwrite);
}

}  // namespace kelmore::widgets
