/*
 * Builds the progress dialog and drives it through the BuildProgressView calls. showProgress
 * clears the lines and bar and stores the run's abort flag, and the setters update the labels and
 * bar. startCloseTimer closes the dialog five seconds later, unless it is shown again or cancelled
 * first.
 */
#include "generator/forms/status_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/qt_text.h"

namespace quarvel {

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TStatusForm");
  setWindowTitle(QStringLiteral("Status"));
  auto* form = new QFormLayout;
  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  file_ = new QLabel(this);
  file_->setObjectName("lblFileName");
  file_->setMinimumWidth(320);
  total_ = new QLabel(this);
  total_->setObjectName("lblLineTotal");
  form->addRow(QStringLiteral("Status:"), status_);
  form->addRow(QStringLiteral("Dateiname:"), file_);
  form->addRow(QStringLiteral("Zeilen insgesamt:"), total_);

  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgressBar1");
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel_->setObjectName("btnCancel");
  connect(cancel_, &QPushButton::clicked, this, &TStatusForm::cancelClicked);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  // Fixed at its natural size, and at least 420 pixels wide.
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(5000);
  // Single-shot, so each startCloseTimer call closes the dialog once.
  connect(timer_, &QTimer::timeout, this, &QWidget::close);
}

void TStatusForm::showProgress(bool* abortRequested) {
  abortRequested_ = abortRequested;
  // Stops a close timer left running by the previous run, which would otherwise close this one.
  timer_->stop();
  status_->clear();
  file_->clear();
  total_->clear();
  bar_->setValue(0);
  show();
  raise();
}

void TStatusForm::setCancelEnabled(bool enabled) { cancel_->setEnabled(enabled); }
void TStatusForm::setStatusLine(const std::string& text) { status_->setText(toQString(text)); }
void TStatusForm::setFileLine(const std::string& text) { file_->setText(toQString(text)); }
void TStatusForm::setLineTotal(long long pieces) { total_->setText(QString::number(pieces)); }
// Kept at 1 or more, because a QProgressBar whose minimum and maximum are both 0 shows a busy
// indicator instead of a position.
void TStatusForm::setProgressMaximum(int maximum) { bar_->setMaximum(std::max(maximum, 1)); }
// Clamped, so a position past the maximum shows a full bar; for example, 12 of 10 shows 10.
void TStatusForm::setProgressPosition(int position) { bar_->setValue(std::min(position, bar_->maximum())); }
void TStatusForm::startCloseTimer() { timer_->start(); }

void TStatusForm::cancelClicked() {
  // This pointer is null after detach, so a click after the run only closes the window.
  if (abortRequested_) *abortRequested_ = true;
  timer_->stop();
  close();
}

void TStatusForm::reject() {
  // Esc works like the button, also once the run is over and the button is disabled.
  cancelClicked();
}

}  // namespace quarvel
