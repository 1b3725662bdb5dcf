// A plain drawing surface whose paint event is handled by the window that owns it.
#pragma once

#include <functional>
#include <utility>

#include <QWidget>

class QPainter;

// The canvas takes no focus and lets mouse presses through to its window.
class StartupWindowCanvas : public QWidget {
 public:
  explicit StartupWindowCanvas(QWidget* parent = nullptr);
  void SetPaintHandler(std::function<void(QPainter&)> handler) { paint_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(QPainter&)> paint_;
};
