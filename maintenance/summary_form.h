// The window "Zusammenfassung" (TStatForm): the files of the shop folder per folder and
// the pages of the last build. Not modal; it collects its numbers each time it is shown
// and after every completed build while it is visible.
#pragma once

#include <QDialog>

#include "maintenance/summary.h"

class QPushButton;
class QTreeWidget;

namespace quarvel {

class TStatForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStatForm(QWidget* parent = nullptr);

  // The statistics of a build started to be shown; kept for the rest of the run.
  void setPageStatistics(const ShopPageStatistics& pages);
  const ShopPageStatistics& pageStatistics() const { return pages_; }

  QTreeWidget* list() const { return list_; }
  QPushButton* closeButton() const { return btnClose_; }

 public slots:
  void collect();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitPathColumn();

  QTreeWidget* list_;
  QPushButton* btnClose_;
  ShopPageStatistics pages_;
};

}  // namespace quarvel
