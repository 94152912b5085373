/*
 * Progress dialog of an import run that is driven from outside. start() binds it to the run's
 * ImportProgress, resets it and shows it with only "Abbrechen"; setText updates the text line;
 * finish() drops the binding and shows "OK" in its place. progress_ alone decides what cancelling
 * means: while it is set, the cancel button, closing the window and Escape all ask for
 * confirmation and then set stopRequested; while it is null, the button does nothing and close and
 * Escape behave as in any QDialog.
 */
#include "import/forms/import_control_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/qt_text.h"
#include "import/import_run.h"

namespace quarvel {

Timportcontrol::Timportcontrol(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("Timportcontrol");
  setWindowTitle(QStringLiteral("Datenimport"));
  // Blocks the import window while the run works; the run itself lets events through.
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setObjectName("lblText");
  text_->setMinimumWidth(360);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgressBar1");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  layout->addWidget(text_);
  layout->addWidget(bar_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnAbbrechen");
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("btnOK");
  okButton_->setDefault(true);
  okButton_->hide();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(okButton_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The dialog takes the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cancelButton_, &QPushButton::clicked, this, &Timportcontrol::cancelClicked);
  // "OK" only hides the dialog; by then finish() has already cleared progress_.
  connect(okButton_, &QPushButton::clicked, this, &QDialog::hide);
}

// The dialog is reused, so text, bar and buttons left over from an earlier run are reset here.
void Timportcontrol::start(ImportProgress& progress) {
  progress_ = &progress;
  text_->clear();
  bar_->setValue(0);
  okButton_->hide();
  cancelButton_->show();
  show();
  raise();
}

void Timportcontrol::setText(const std::string& text) { text_->setText(toQString(text)); }

void Timportcontrol::finish() {
  // Cleared first, so a later Escape or close no longer reaches the ImportProgress of an ended
  // run, which the caller may already have destroyed.
  progress_ = nullptr;
  cancelButton_->hide();
  okButton_->show();
  okButton_->setFocus();
}

void Timportcontrol::cancelClicked() {
  if (!progress_) return;
  if (!askYesNo(fromQString(QStringLiteral("Wollen Sie den Import wirklich abbrechen ?")),
                fromQString(QStringLiteral("Abbruch"))))
    return;
  // The run may have ended while the question was open.
  if (progress_) progress_->stopRequested = true;
  hide();
}

void Timportcontrol::closeEvent(QCloseEvent* event) {
  // While the run works, closing the window means "Abbrechen".
  if (progress_) {
    // Ignoring the event keeps the window open when the question is answered with no.
    event->ignore();
    cancelClicked();
    return;
  }
  QDialog::closeEvent(event);
}

void Timportcontrol::keyPressEvent(QKeyEvent* event) {
  // Without a run, Escape goes on to QDialog, which rejects and closes the dialog.
  if (event->key() == Qt::Key_Escape && progress_) {
    cancelClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace quarvel
