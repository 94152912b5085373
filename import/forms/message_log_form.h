// TMeld, "System-Meldungen": the lines of the import message log, as they arrive.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quarvel {

class TMeld : public QDialog {
  Q_OBJECT

 public:
  explicit TMeld(QWidget* parent = nullptr);
  ~TMeld() override;

  QListWidget* list() const { return list_; }
  QPushButton* closeButton() const { return closeButton_; }

 private:
  QListWidget* list_;
  QPushButton* closeButton_;
};

}  // namespace quarvel
