/*
 * Shows a picture beside its JPEG round trip: the original on the left and, on the right, what
 * compressAndDecode returns at the chosen quality. The scroll bars of the two views are linked
 * both ways, and the zoom slider steps through kPreviewZoomPercents, applying one percentage to
 * both views. Quality slider moves are collected by a 500 ms timer before compress runs. preview
 * calls prepare and exec, and gives the last quality on "Ok" and nothing on cancel.
 */
#include "pictures/forms/jpeg_preview_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>

#include "core/qt_text.h"
#include "pictures/forms/picture_view.h"
#include "pictures/image_browser_session.h"
#include "pictures/jpeg_codec.h"

namespace quarvel::pictures {

TJpegPreviewForm::TJpegPreviewForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TJpegPreviewForm");
  setWindowTitle(QStringLiteral("JPEG Vorschau"));
  resize(760, 520);

  views_ = new QSplitter(Qt::Horizontal, this);
  auto* views = views_;
  left_ = new PictureView(views);
  left_->setObjectName("imgOriginal");
  right_ = new PictureView(views);
  right_->setObjectName("imgCompressed");
  views->setChildrenCollapsible(false);
  // The scroll positions of the two views go together.
  for (auto [a, b] : {std::pair{left_, right_}, std::pair{right_, left_}}) {
    // Linking both ways does not loop, because setValue with the value already set emits no
    // valueChanged.
    connect(a->horizontalScrollBar(), &QScrollBar::valueChanged, b->horizontalScrollBar(), &QScrollBar::setValue);
    connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(), &QScrollBar::setValue);
  }

  qualitySlider_ = new QSlider(Qt::Horizontal, this);
  qualitySlider_->setObjectName("tbQuality");
  qualitySlider_->setRange(0, 100);
  qualitySlider_->setTickInterval(10);
  qualitySlider_->setTickPosition(QSlider::TicksBelow);
  zoomSlider_ = new QSlider(Qt::Horizontal, this);
  zoomSlider_->setObjectName("tbZoom");
  // Slider steps run from 1, and step n uses entry n - 1 of kPreviewZoomPercents.
  zoomSlider_->setRange(1, static_cast<int>(kPreviewZoomPercents.size()));
  zoomSlider_->setTickInterval(1);
  zoomSlider_->setTickPosition(QSlider::TicksBelow);
  // A page step of 1 makes each click beside the handle move exactly one zoom step.
  zoomSlider_->setPageStep(1);
  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* controls = new QGridLayout;
  auto* qualityLabel = new QLabel(QStringLiteral("JPEG Qualität:"), this);
  qualityLabel->setBuddy(qualitySlider_);
  auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), this);
  zoomLabel->setBuddy(zoomSlider_);
  controls->addWidget(qualityLabel, 0, 0);
  controls->addWidget(qualitySlider_, 0, 1);
  controls->addWidget(zoomLabel, 0, 2);
  controls->addWidget(zoomSlider_, 0, 3);
  controls->addWidget(okButton_, 0, 4);
  controls->addWidget(cancel, 0, 5);
  controls->setColumnStretch(1, 3);
  controls->setColumnStretch(3, 2);

  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  const int widths[] = {120, 200, 100};
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel(this);
    status_[i]->setMinimumWidth(widths[i]);
    bar->addWidget(status_[i], i == 2 ? 1 : 0);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(views, 1);
  layout->addLayout(controls);
  layout->addWidget(bar);

  timer_.setInterval(500);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The timer stops itself, so one burst of slider moves leads to a single compression.
    timer_.stop();
    compress();
  });
  connect(qualitySlider_, &QSlider::valueChanged, this, &TJpegPreviewForm::qualityMoved);
  connect(zoomSlider_, &QSlider::valueChanged, this, &TJpegPreviewForm::zoomMoved);
}

// Loads a new picture with sliders set silently: the quality is clamped, so 120 becomes 100, and
// zoom starts at step 5. The first zoom and compression run directly once reacting_ is true,
// without waiting for the timer.
void TJpegPreviewForm::prepare(const RgbImage& picture, int quality) {
  reacting_ = false;
  picture_ = picture;
  quality_ = std::clamp(quality, 0, 100);
  compressions_ = 0;
  left_->setPicture(toQImage(picture_));
  right_->clearPicture();
  left_->setZoomPercent(0);  // differs from every step, so step 5 applies
  {
    const QSignalBlocker block(zoomSlider_);
    zoomSlider_->setValue(5);
  }
  {
    const QSignalBlocker block(qualitySlider_);
    qualitySlider_->setValue(quality_);
  }
  // The original takes the left half of the window.
  views_->setSizes({views_->width() / 2, views_->width() - views_->width() / 2});
  reacting_ = true;
  zoomMoved(5);
  compress();
  okButton_->setFocus();
}

std::optional<int> TJpegPreviewForm::preview(const RgbImage& picture, int quality) {
  prepare(picture, quality);
  if (exec() != QDialog::Accepted) return std::nullopt;
  // The quality last set by the slider, or the clamped starting one if it was never moved.
  return quality_;
}

void TJpegPreviewForm::compress() {
  if (picture_.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The right view's scroll position is put back after the new picture, so the compared area stays
  // in place.
  const int x = right_->horizontalScrollBar()->value(), y = right_->verticalScrollBar()->value();
  const CompressedPicture compressed = compressAndDecode(picture_, quality_);
  right_->setPicture(toQImage(compressed.decoded));
  right_->horizontalScrollBar()->setValue(x);
  right_->verticalScrollBar()->setValue(y);
  status_[0]->setText(toQString(previewQualityText(quality_)));
  status_[1]->setText(toQString(previewFileSizeText(static_cast<long long>(compressed.bytes.size()))));
  ++compressions_;
  QApplication::restoreOverrideCursor();
}

void TJpegPreviewForm::qualityMoved(int value) {
  if (!reacting_) return;
  quality_ = value;
  // The running timer is not restarted, so compression follows 500 ms after the first move, using
  // the latest quality.
  if (!timer_.isActive()) timer_.start();
}

void TJpegPreviewForm::zoomMoved(int step) {
  // Out-of-range steps are ignored. Both views are zoomed only when the left one fits the window
  // or shows another percentage, but the status text is always updated.
  if (!reacting_ || step < 1 || step > static_cast<int>(kPreviewZoomPercents.size())) return;
  const int percent = kPreviewZoomPercents[static_cast<std::size_t>(step - 1)];
  if (left_->fitsToWindow() || left_->zoomPercent() != percent) {
    left_->setZoomPercent(percent);
    right_->setZoomPercent(percent);
  }
  status_[2]->setText(toQString(previewZoomText(percent)));
}

void TJpegPreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Keeps the two views equal in width: 761 pixels give 380 and 381.
  views_->setSizes({views_->width() / 2, views_->width() - views_->width() / 2});
}

void TJpegPreviewForm::done(int result) {
  // Stops a pending compression so none runs after closing.
  timer_.stop();
  QDialog::done(result);
}

}  // namespace quarvel::pictures
