// "Bildverzeichnisse aufräumen": runs the picture folder check as it opens, with the
// small progress window "Bildverzeichnisse prüfen..." whose "Abbrechen" stops the walk,
// and lists the superfluous files (which can be deleted) and the missing ones.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_folders.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quarvel {
class Tdm;
}

namespace quarvel::pictures {

class TPictureFolderProgressForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPictureFolderProgressForm(QWidget* parent = nullptr);
  bool cancelRequested() const { return cancelRequested_; }
  void clearCancelRequest() { cancelRequested_ = false; }
  QPushButton* cancelButton() const { return cancelButton_; }

 private:
  QPushButton* cancelButton_;
  bool cancelRequested_ = false;
};

class TPictureFolderCheckForm : public QDialog {
  Q_OBJECT

 public:
  // `logos` gives edLogo1 and edLogo2 as the check starts.
  TPictureFolderCheckForm(Tdm& tdm, std::function<std::pair<std::string, std::string>()> logos,
                          QWidget* parent = nullptr);

  // Shows the window modally; the check runs as it appears.
  int execCheck();
  // The check itself (on a shown window).
  void runCheck();

  QListWidget* superfluousList() const { return superfluous_; }
  QListWidget* missingList() const { return missing_; }
  QLabel* statusLine() const { return status_; }
  QPushButton* markAllButton() const { return markAll_; }
  QPushButton* deleteMarkedButton() const { return deleteMarked_; }
  QPushButton* closeButton() const { return close_; }
  TPictureFolderProgressForm* progressForm() const { return progress_; }

 private:
  void markAllEntries();
  void deleteMarkedEntries();
  void fillSuperfluous();

  Tdm& tdm_;
  std::function<std::pair<std::string, std::string>()> logos_;
  std::vector<std::string> superfluousPaths_;
  QListWidget* superfluous_;
  QListWidget* missing_;
  QLabel* status_;
  QPushButton* markAll_;
  QPushButton* deleteMarked_;
  QPushButton* close_;
  TPictureFolderProgressForm* progress_;
};

}  // namespace quarvel::pictures
