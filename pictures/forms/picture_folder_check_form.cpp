/*
 * Builds the cleanup dialog and its small progress window, runs the folder check once the modal
 * loop has started, and shows the result. execCheck queues runCheck before exec. runCheck resets
 * the lists, the stored paths and the cancel flag. It then calls checkPictureFolders with the logo
 * names read at that moment and a callback that reads the progress window's cancel flag, and fills
 * both lists from the result. superfluousPaths_ matches the superfluous list row for row, which
 * lets deleteMarkedEntries turn selected rows into indexes.
 */
#include "pictures/forms/picture_folder_check_form.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/qt_text.h"
#include "pictures/picture_folder_check.h"

namespace quarvel::pictures {

TPictureFolderProgressForm::TPictureFolderProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TPictureFolderProgressForm");
  setWindowTitle(QStringLiteral("Bildverzeichnisse prüfen..."));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("Bilddateien werden überprüft, bitte warten!"), this);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
  // Only sets the flag; the running check learns of it through the callback runCheck passes, and
  // clearCancelRequest resets it before each run.
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
  // At least 320 by 110, larger when the contents' size hint asks for more.
  setFixedSize(sizeHint().expandedTo(QSize(320, 110)));
}

TPictureFolderCheckForm::TPictureFolderCheckForm(Tdm& tdm, std::function<std::pair<std::string, std::string>()> logos,
                                                 QWidget* parent)
    : QDialog(parent), tdm_(tdm), logos_(std::move(logos)) {
  setObjectName("TPictureFolderCheckForm");
  setWindowTitle(QStringLiteral("Bildverzeichnisse aufräumen"));
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  superfluous_ = new QListWidget(this);
  superfluous_->setObjectName("lbSuperfluous");
  // Extended selection lets several superfluous files be marked for one delete; the missing list
  // allows no selection.
  superfluous_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  missing_ = new QListWidget(this);
  missing_->setObjectName("lbMissing");
  missing_->setSelectionMode(QAbstractItemView::NoSelection);
  auto* superfluousLabel =
      new QLabel(QStringLiteral("Liste der Bilddateien, die für den Onlineshop nicht benötigt werden:"), this);
  superfluousLabel->setBuddy(superfluous_);
  auto* missingLabel = new QLabel(
      QStringLiteral("Die folgenden Bilddateien werden im Shop referenziert, sind aber nicht vorhanden:"), this);
  missingLabel->setBuddy(missing_);
  layout->addWidget(superfluousLabel);
  layout->addWidget(superfluous_, 3);
  auto* buttons = new QHBoxLayout;
  markAll_ = new QPushButton(QStringLiteral("Alle markieren"), this);
  deleteMarked_ = new QPushButton(QStringLiteral("Markierte löschen"), this);
  buttons->addWidget(markAll_);
  buttons->addWidget(deleteMarked_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(missingLabel);
  layout->addWidget(missing_, 2);
  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  status_->setFrameShape(QFrame::StyledPanel);
  close_ = new QPushButton(QStringLiteral("B&eenden"), this);
  bottom->addWidget(status_, 1);
  bottom->addWidget(close_);
  layout->addLayout(bottom);
  connect(markAll_, &QPushButton::clicked, this, &TPictureFolderCheckForm::markAllEntries);
  connect(deleteMarked_, &QPushButton::clicked, this, &TPictureFolderCheckForm::deleteMarkedEntries);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  // Created once and reused by every run of the check.
  progress_ = new TPictureFolderProgressForm(this);
}

int TPictureFolderCheckForm::execCheck() {
  // A zero-delay single shot fires only after exec() has entered its event loop, so the dialog is
  // on screen before the check starts; the result of exec() is returned.
  QTimer::singleShot(0, this, &TPictureFolderCheckForm::runCheck);
  return exec();
}

void TPictureFolderCheckForm::runCheck() {
  progress_->show();
  progress_->raise();
  // A cancel left over from the previous run would otherwise stop the new check at once.
  progress_->clearCancelRequest();
  superfluous_->clear();
  missing_->clear();
  superfluousPaths_.clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_->setText(toQString(kFolderCheckRunningText));
  // Lets the progress window, wait cursor and status text appear before the check takes over the
  // thread.
  QCoreApplication::processEvents();
  PictureFolderCheckResult result;
  try {
    // Without a logos callback both logo names are empty strings.
    const auto [logo1, logo2] = logos_ ? logos_() : std::pair<std::string, std::string>();
    result = checkPictureFolders(tdm_, appFolders(), logo1, logo2, [this] { return progress_->cancelRequested(); });
  } catch (const std::exception& e) {
    // On failure the cursor, progress window and status line are put back before the message, and
    // both lists stay empty.
    QApplication::restoreOverrideCursor();
    progress_->hide();
    status_->clear();
    showError(e.what());
    return;
  }
  QApplication::restoreOverrideCursor();
  // Copied so that list rows and paths share indexes, which deleteMarkedEntries relies on.
  superfluousPaths_ = result.superfluous;
  fillSuperfluous();
  for (const std::string& path : result.missing) missing_->addItem(QString::fromStdString(path));
  status_->setText(toQString(result.statusText()));
  progress_->hide();
}

void TPictureFolderCheckForm::fillSuperfluous() {
  superfluous_->clear();
  for (const std::string& path : superfluousPaths_) superfluous_->addItem(QString::fromStdString(path));
}

void TPictureFolderCheckForm::markAllEntries() { superfluous_->selectAll(); }

// Selected rows are collected as indexes in list order; after deleteMarkedPictureFiles the list is
// rebuilt from superfluousPaths_ as that call leaves it.
void TPictureFolderCheckForm::deleteMarkedEntries() {
  std::vector<std::size_t> selected;
  for (int i = 0; i < superfluous_->count(); ++i)
    if (superfluous_->item(i)->isSelected()) selected.push_back(static_cast<std::size_t>(i));
  deleteMarkedPictureFiles(superfluousPaths_, selected);
  fillSuperfluous();
}

}  // namespace quarvel::pictures
