// "JPEG Vorschau": a slot's uncompressed picture beside the same picture after JPEG
// compression at a quality the user chooses with a slider (compressed again 500 ms after
// the slider was first moved), both zoomed alike.
#pragma once

#include <QDialog>
#include <QTimer>
#include <optional>

#include "pictures/rgb_image.h"

class QLabel;
class QPushButton;
class QSlider;
class QSplitter;

namespace quarvel::pictures {

class PictureView;

class TJpegPreviewForm : public QDialog {
  Q_OBJECT

 public:
  explicit TJpegPreviewForm(QWidget* parent = nullptr);

  // Shows the window modally for `picture` at `quality`: the quality chosen on OK,
  // nullopt on cancel.
  std::optional<int> preview(const RgbImage& picture, int quality);
  // What preview() does before the window opens (window tests call it on a shown window).
  void prepare(const RgbImage& picture, int quality);

  int quality() const { return quality_; }
  PictureView* originalView() const { return left_; }
  PictureView* compressedView() const { return right_; }
  QSlider* qualitySlider() const { return qualitySlider_; }
  QSlider* zoomSlider() const { return zoomSlider_; }
  QLabel* statusField(int index) const { return status_[index]; }
  const QTimer& compressTimer() const { return timer_; }
  int compressions() const { return compressions_; }

 public slots:
  void compress();

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void qualityMoved(int value);
  void zoomMoved(int step);

  RgbImage picture_;
  int quality_ = 70;
  int compressions_ = 0;
  QSplitter* views_;
  PictureView* left_;
  PictureView* right_;
  QSlider* qualitySlider_;
  QSlider* zoomSlider_;
  QLabel* status_[3];
  QPushButton* okButton_;
  QTimer timer_;
  bool reacting_ = false;
};

}  // namespace quarvel::pictures
