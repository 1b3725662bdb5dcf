// StartupWindowCanvas: paints through its handler, clipped to its own rectangle.
#include "app/startup_window_canvas.h"

#include <QPainter>

StartupWindowCanvas::StartupWindowCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void StartupWindowCanvas::paintEvent(QPaintEvent* /*event*/) {
  if (!paint_) return;
  QPainter painter(this);
  paint_(painter);
}
