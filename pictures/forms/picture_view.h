// A view of one picture with zoom: fit to the window or a percentage, scroll bars when
// the zoomed picture is larger than the view. The browsers' source view and slot views
// and the JPEG preview's two views are of this kind.
#pragma once

#include <QImage>
#include <QScrollArea>

#include "pictures/rgb_image.h"

namespace quarvel::pictures {

// The picture as a QImage (a deep copy).
QImage toQImage(const RgbImage& picture);

class PictureView : public QScrollArea {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  void clearPicture();
  const QImage& picture() const { return picture_; }
  bool hasPicture() const { return !picture_.isNull(); }

  // Fit: shrunk to the window when larger, otherwise at 100 %.
  void setFitToWindow();
  void setZoomPercent(int percent);
  bool fitsToWindow() const { return fit_; }
  // The zoom in effect, also when fitting (then what the fit comes to, rounded).
  int zoomPercent() const;

 signals:
  // A mouse button went down on the view (the browsers' active view follows it).
  void pressed();
  void contextMenuWanted(const QPoint& globalPos);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Canvas;
  void relayout();
  double scale() const;

  Canvas* canvas_;
  QImage picture_;
  bool fit_ = true;
  int percent_ = 100;
};

}  // namespace quarvel::pictures
