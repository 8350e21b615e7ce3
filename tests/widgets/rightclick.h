// Whether a right-click on a widget opens a pop-up menu, for the tests of windows whose bars offer none.
// Layer: tests.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QWidget>

namespace kelmore::widgets::test {

// A menu that opens is closed again at once; the window may delete it, so only whether one opened is told.
inline bool rightClickOpensMenu(QWidget* place) {
  bool opened = false;
  // Runs inside the menu's own event loop if one opens, else in the processEvents below.
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      opened = true;
      popup->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), place->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(place, &event);
  QApplication::processEvents();
  return opened;
}

}  // namespace kelmore::widgets::test
