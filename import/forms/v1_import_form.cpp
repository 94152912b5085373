/*
 * Implements the window shared by the two version 1 import forms; the two subclasses differ only
 * in the edition they pass and their object names. The edition selects the title, label, preset
 * path and file filter through v1ImportTexts. startImport runs V1Import synchronously under a busy
 * cursor and shows each line the run reports in the status bar. While it runs, running_ keeps
 * browse and a second start from acting and blocks closing by button, title bar or Escape. hasRun_
 * is cleared each time the program shows the window again.
 */
#include "import/forms/v1_import_form.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/file_util.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "import/forms/busy_cursor.h"

namespace quarvel {

namespace {

// The path box holds a file system path (local 8-bit bytes), not Windows-1252 text.
std::string pathOf(const QString& text) { return QFile::encodeName(text).toStdString(); }
// The inverse of pathOf: it decodes local 8-bit path bytes, so a chosen path comes back unchanged
// through the box.
QString pathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

TImportV1FormBase::TImportV1FormBase(Tdm& tdm, const AppFolders& folders, V1Edition edition, QWidget* parent)
    : QDialog(parent), tdm_(tdm), folders_(folders), edition_(edition) {
  const V1ImportTexts& texts = v1ImportTexts(edition);
  setWindowTitle(toQString(texts.title));
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(toQString(texts.pathLabel), this);
  label_->setObjectName("lblPfad");
  layout->addWidget(label_);

  auto* pathRow = new QHBoxLayout;
  edPath_ = new QLineEdit(toQString(texts.pathPreset), this);
  edPath_->setObjectName("edPfad");
  edPath_->setMinimumWidth(380);
  label_->setBuddy(edPath_);
  btnBrowse_ = new QPushButton(QStringLiteral("..."), this);
  btnBrowse_->setObjectName("btnSuchen");
  // Wide enough for four dots in the current font plus a 16-pixel margin.
  btnBrowse_->setFixedWidth(btnBrowse_->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  // With autoDefault off, pressing Enter while this button has focus still goes to the default
  // "Import starten".
  btnBrowse_->setAutoDefault(false);
  pathRow->addWidget(edPath_, 1);
  pathRow->addWidget(btnBrowse_);
  layout->addLayout(pathRow);
  layout->addSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnStart_ = new QPushButton(QStringLiteral("Import starten"), this);
  btnStart_->setObjectName("btnImportStarten");
  btnStart_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("Schliessen"), this);
  btnClose_->setObjectName("btnSchliessen");
  btnClose_->setAutoDefault(false);
  buttons->addWidget(btnStart_);
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);

  status_ = new QStatusBar(this);
  status_->setObjectName("StatusBar1");
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);
  // The window takes the size of its layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // textChanged is also emitted by setText in browse, so choosing a file re-checks the start
  // button.
  connect(edPath_, &QLineEdit::textChanged, this, &TImportV1FormBase::updateStartButton);
  connect(btnBrowse_, &QPushButton::clicked, this, &TImportV1FormBase::browse);
  connect(btnStart_, &QPushButton::clicked, this, &TImportV1FormBase::startImport);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
}

void TImportV1FormBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events from the window system, such as restoring a minimised window, keep the last run's
  // state; only a show by the program resets it.
  if (event->spontaneous()) return;
  hasRun_ = false;
  updateStartButton();
}

void TImportV1FormBase::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape reaches reject rather than closeEvent, so it needs its own guard.
void TImportV1FormBase::reject() {
  if (!running_) QDialog::reject();
}

void TImportV1FormBase::updateStartButton() {
  btnStart_->setEnabled(!running_ && V1Import::canStart(pathOf(edPath_->text())));
}

void TImportV1FormBase::browse() {
  if (running_) return;
  const V1ImportTexts& texts = v1ImportTexts(edition_);
  const std::string folder = folderOf(pathOf(edPath_->text()));
  // The dialog opens on katalog.db, in the folder of the path when there is one.
  const std::string start = folder.empty() || !folderExists(folder) ? std::string("katalog.db")
                                                                    : withTrailingSeparator(folder) + "katalog.db";
  // The second entry (the catalogue file by name) is the one offered first.
  const auto chosen = messages().chooseOpenFileWithFilter(texts.browseTitle, start, texts.browseFilter, 1);
  // On cancel the box and the start button stay as they were.
  if (chosen) edPath_->setText(pathText(*chosen));
}

void TImportV1FormBase::startImport() {
  if (running_) return;
  // Set before anything else so that any event handled during the run returns early from browse
  // and startImport.
  running_ = true;
  btnStart_->setEnabled(false);
  btnBrowse_->setEnabled(false);
  btnClose_->setEnabled(false);
  status_->clearMessage();
  V1Import import(tdm_, folders_, edition_);
  {
    // The scope restores the cursor as soon as run returns, before the buttons are enabled again.
    BusyCursor busy;
    lastRun_ = import.run(pathOf(edPath_->text()),
                          [this](const std::string& line) { status_->showMessage(toQString(line)); });
  }
  hasRun_ = true;
  running_ = false;
  btnBrowse_->setEnabled(true);
  btnClose_->setEnabled(true);
  // After a run it is enabled again when the path changes or the window is shown again;
  // a path refused by the first checks leaves it as it was.
  if (lastRun_.started)
    btnStart_->setEnabled(false);
  else
    updateStartButton();
}

TImportV1Form::TImportV1Form(Tdm& tdm, const AppFolders& folders, QWidget* parent)
    : TImportV1FormBase(tdm, folders, V1Edition::Professional, parent) {
  setObjectName("TImportV1Form");
}

TImportV1StdForm::TImportV1StdForm(Tdm& tdm, const AppFolders& folders, QWidget* parent)
    : TImportV1FormBase(tdm, folders, V1Edition::Standard, parent) {
  setObjectName("TImportV1StdForm");
}

}  // namespace quarvel
