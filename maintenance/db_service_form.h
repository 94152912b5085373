// The database service window "Datenbanken pflegen": index rebuild with optional packing,
// the consistency check, and the protocol of both.
#pragma once

#include <QDialog>
#include <memory>

#include "catalogue/command_hooks.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace quarvel {

class DatabaseService;
class ProductGroupTree;
class Tdm;

class TdbServiceForm : public QDialog {
  Q_OBJECT

 public:
  explicit TdbServiceForm(Tdm& tdm, QWidget* parent = nullptr);
  ~TdbServiceForm() override;

  QCheckBox* packBox() const { return cbPack_; }
  QCheckBox* deleteOrphansBox() const { return cbDeleteOrphans_; }
  QPushButton* rebuildButton() const { return btnRebuild_; }
  QPushButton* checkButton() const { return btnCheck_; }
  QPushButton* closeButton() const { return btnClose_; }
  QListWidget* protocol() const { return lbProtocol_; }

 public slots:
  void rebuildIndexes();    // "&Anwenden"
  void checkConsistency();  // "An&wenden"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setControlsEnabled(bool on, bool withBoxes);

  CommandHooks hooks_;
  std::unique_ptr<DatabaseService> service_;
  QCheckBox* cbPack_;
  QCheckBox* cbDeleteOrphans_;
  QPushButton* btnRebuild_;
  QPushButton* btnCheck_;
  QPushButton* btnClose_;
  QListWidget* lbProtocol_;
};

// The main-window command "Datenbank prüfen und reindizieren...": the window modally,
// with the article table detached from the groups while it is open, and the group tree
// rebuilt afterwards.
void runDatabaseService(TdbServiceForm& form, Tdm& tdm, ProductGroupTree& tree);

}  // namespace quarvel
