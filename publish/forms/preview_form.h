// The upload preview: every file of the seven folders with what a publish would do with
// it and why, and the bytes it would send. Shown by "Vorschau..." in the FTP window.
#pragma once

#include <QDialog>

#include "publish/publish_run.h"

class QLabel;
class QTreeWidget;

namespace quarvel {

class TPreviewForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPreviewForm(QWidget* parent = nullptr);
  // Fills the list and shows the window modally.
  void showPreview(const Preview& preview);

  QTreeWidget* list() const { return list_; }
  QLabel* totalLabel() const { return total_; }

 private:
  QTreeWidget* list_;
  QLabel* total_;
};

}  // namespace quarvel
