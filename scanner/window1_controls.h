// The small controls of the main window: a canvas with a backdrop picture and a clickable label.
#pragma once

#include <functional>

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace scanner {

// A canvas that shows its backdrop picture at its top left corner, unscaled; none leaves it blank.
class BackdropCanvas : public QWidget {
 public:
  explicit BackdropCanvas(QWidget* parent = nullptr);
  void SetBackdrop(const QImage& picture);
  const QImage& Backdrop() const { return backdrop_; }
  // When set, paints instead of the backdrop.
  void SetPaintHandler(std::function<void(QPainter&)> handler) { paint_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage backdrop_;
  std::function<void(QPainter&)> paint_;
};

// A label that reports a mouse press.
class ClickableLabel : public QLabel {
 public:
  explicit ClickableLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  void SetMouseDownHandler(std::function<void()> handler) { mouse_down_ = std::move(handler); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void()> mouse_down_;
};

}  // namespace scanner
