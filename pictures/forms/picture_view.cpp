/*
 * Shows one picture in a scroll area through a private canvas widget whose size the view sets. The
 * zoom is either fit or a fixed percentage. setPicture, setFitToWindow, setZoomPercent and every
 * resize end in relayout, which sizes the canvas and schedules a repaint. The canvas paints by
 * asking the view for its picture and scale. An event filter on viewport and canvas emits
 * pressed() for mouse presses and consumes context menu events after emitting contextMenuWanted.
 */
#include "pictures/forms/picture_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace quarvel::pictures {

QImage toQImage(const RgbImage& picture) {
  if (picture.isEmpty()) return {};
  // The wrapping QImage only points at the RgbImage's bytes, with rows of width times 3 bytes (a
  // 100 pixel row is 300 bytes); copy() gives it its own buffer so it outlives the source.
  return QImage(picture.data(), picture.width(), picture.height(), picture.width() * 3, QImage::Format_RGB888).copy();
}

class PictureView::Canvas : public QWidget {
 public:
  explicit Canvas(PictureView* view) : QWidget(view), view_(view) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (view_->picture_.isNull()) return;
    // Smooth filtering only when shrinking; at 100 % or more pixels are enlarged without it.
    p.setRenderHint(QPainter::SmoothPixmapTransform, view_->scale() < 1.0);
    // Each side is scaled and rounded: 800 by 600 at 0.5 gives 400 by 300.
    const QSize size = view_->picture_.size() * view_->scale();
    // Centred while smaller than the view, from the top left when scrolling.
    const QPoint at(std::max(0, (width() - size.width()) / 2), std::max(0, (height() - size.height()) / 2));
    p.drawImage(QRect(at, size), view_->picture_);
  }

 private:
  PictureView* view_;
};

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(this)) {
  setWidget(canvas_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
  setMinimumSize(60, 60);
  viewport()->installEventFilter(this);
  canvas_->installEventFilter(this);
  relayout();
}

void PictureView::setPicture(const QImage& picture) {
  picture_ = picture;
  relayout();
}

void PictureView::clearPicture() { setPicture({}); }

void PictureView::setFitToWindow() {
  fit_ = true;
  relayout();
}

void PictureView::setZoomPercent(int percent) {
  fit_ = false;
  // Values below 1 become 1, so the scale never reaches zero.
  percent_ = std::max(1, percent);
  relayout();
}

double PictureView::scale() const {
  if (!fit_) return percent_ / 100.0;
  if (picture_.isNull()) return 1.0;
  const QSize room = maximumViewportSize();
  // Fitting only shrinks: a small slot picture is seen at its real size.
  return std::min({1.0, double(room.width()) / picture_.width(), double(room.height()) / picture_.height()});
}

// With fit, a scale of 0.25 reports 25; without fit, the stored percentage as set.
int PictureView::zoomPercent() const { return fit_ ? static_cast<int>(std::lround(scale() * 100)) : percent_; }

void PictureView::relayout() {
  const QSize room = maximumViewportSize();
  // Fitting or an empty view never scrolls: the canvas just fills the viewport.
  if (fit_ || picture_.isNull()) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_->resize(room);
  } else {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QSize size = picture_.size() * scale();
    // expandedTo keeps the canvas at least viewport-sized, so paintEvent can centre a small
    // picture.
    canvas_->resize(size.expandedTo(viewport()->size()));
  }
  canvas_->update();
}

void PictureView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
  // The press is not consumed; it goes on to the base class.
  if (event->type() == QEvent::MouseButtonPress) emit pressed();
  if (event->type() == QEvent::ContextMenu) {
    emit contextMenuWanted(static_cast<QContextMenuEvent*>(event)->globalPos());
    // Returning true stops the event here, so no other context menu handler sees it.
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace quarvel::pictures
