// BackdropCanvas and ClickableLabel.
#include "scanner/window1_controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace scanner {

BackdropCanvas::BackdropCanvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void BackdropCanvas::SetBackdrop(const QImage& picture) {
  backdrop_ = picture;
  update();
}

void BackdropCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // White first, so a canvas with no backdrop, or a picture smaller than the canvas, shows white
  // where nothing is drawn.
  painter.fillRect(rect(), Qt::white);
  // A paint handler, once set, takes over: the stored backdrop is then never drawn.
  if (paint_) {
    paint_(painter);
    return;
  }
  if (!backdrop_.isNull()) painter.drawImage(QPoint(0, 0), backdrop_);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  // Runs after QLabel's own handling of the press.
  if (mouse_down_) mouse_down_();
}

}  // namespace scanner
