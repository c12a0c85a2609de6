#pragma once
// Where the program's own windows open: over the main window, centred on it, and wholly within the
// available area of its screen, as a dialog opens over its parent; a window manager that places
// windows itself may still move them.
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a window of Outer size (its frame included) centred over Over's frame and
// pushed inside Avail; a window larger than Avail starts at Avail's top-left corner.
QPoint PlaceOverRect(const QRect& Over, const QSize& Outer, const QRect& Avail);

// Moves Window (not yet shown, or shown) over Over on Over's screen. Frame is the room a window
// manager's frame and title bar take, counted in before the window has one.
void PlaceOver(QWidget* Window, const QWidget* Over, const QSize& Frame = QSize(16, 40));
