#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint PlaceOverRect(const QRect& Over, const QSize& Outer, const QRect& Avail) {
  const QPoint Centred = Over.center() - QPoint(Outer.width() / 2, Outer.height() / 2);
  return {std::clamp(Centred.x(), Avail.left(), std::max(Avail.left(), Avail.right() + 1 - Outer.width())),
          std::clamp(Centred.y(), Avail.top(), std::max(Avail.top(), Avail.bottom() + 1 - Outer.height()))};
}

void PlaceOver(QWidget* Window, const QWidget* Over, const QSize& Frame) {
  const QScreen* Screen = Over != nullptr ? Over->screen() : QGuiApplication::primaryScreen();
  if (Screen == nullptr) Screen = QGuiApplication::primaryScreen();
  if (Screen == nullptr) return;
  const QRect Avail = Screen->availableGeometry();
  // Shown windows know their frame; a window not yet shown gets the usual one counted in.
  const QSize Outer = Window->isVisible() ? Window->frameGeometry().size() : Window->size() + Frame;
  const QRect Under = Over != nullptr && Over->isVisible() ? Over->frameGeometry() : Avail;
  const QPoint Corner = PlaceOverRect(Under, Outer, Avail);
  // move() places the frame's top-left corner of a top-level window.
  Window->move(Corner);
}
