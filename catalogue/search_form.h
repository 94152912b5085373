// The search window "Suchen": non-modal, always on top, centred on the desktop. It only
// collects the search text and scope; the search itself is ArticleCommands'.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quarvel {

class TSearchForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSearchForm(QWidget* parent = nullptr);

  QLineEdit* searchText() const { return edSearch_; }
  QCheckBox* allGroups() const { return cbAllGroups_; }
  QPushButton* findNextButton() const { return btnFindNext_; }

 signals:
  void searchTextChanged(const QString& text);
  void allGroupsChanged(bool on);
  void findNextRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edSearch_;
  QCheckBox* cbAllGroups_;
  QPushButton* btnFindNext_;
};

}  // namespace quarvel
