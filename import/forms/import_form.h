// TImportForm, "Datenimport": articles from a delimited text file. The user picks the
// kind of source and the file (the text settings window confirms delimiter and header),
// pairs columns or expressions with article fields, and starts the import run. The state
// lives in ImportSetup; the window shows its five lists and forwards the user's actions.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "import/import_run.h"
#include "import/import_setup.h"
#include "import/text_import_settings.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace quarvel {

class TfrmEditAusdruck;
class TfrmTextImport;
class Timportcontrol;

class TImportForm : public QDialog {
  Q_OBJECT

 public:
  // The windows it opens are created once by the program and shared.
  TImportForm(std::string dataFolder, TfrmTextImport* textSettings, TfrmEditAusdruck* expressionEditor,
              Timportcontrol* progress, QWidget* parent = nullptr);

  // A failed expression only goes to the message log (the program's second argument).
  void setFailuresToLogOnly(bool on) { failuresToLogOnly_ = on; }
  // "&Hilfe"
  std::function<void()> onHelp;

  ImportSetup& setup() { return setup_; }
  // What the last run gave (for the command around the window).
  const ImportRunResult& lastRun() const { return lastRun_; }
  bool hasRun() const { return hasRun_; }

  QListWidget* lbImport() const { return lbImport_; }
  QListWidget* lbImportZuord() const { return lbImportZuord_; }
  QListWidget* lbKatalogZuord() const { return lbKatalogZuord_; }
  QListWidget* lboxZuordnungen() const { return lboxZuordnungen_; }
  QListWidget* lbKatalog() const { return lbKatalog_; }
  QPushButton* addSourceButton() const { return btnAddImport_; }
  QPushButton* addTargetButton() const { return btnAddKatalog_; }
  QComboBox* cbxDatenquelle() const { return cbxDatenquelle_; }
  QPushButton* chooseFileButton() const { return btnDateiWaehlen_; }
  QLabel* lblImportTabelle() const { return lblImportTabelle_; }
  QRadioButton* overwriteOption() const { return rbOverwrite_; }
  QRadioButton* ignoreOption() const { return rbIgnore_; }
  // In the order "alle importieren", "WG, Artikelnummer ", "WG, Art.-Bezeichnung",
  // "nur Artikelnummer".
  QRadioButton* matchingOption(ArticleMatching matching) const { return rbMatching_[static_cast<int>(matching)]; }
  QPushButton* importButton() const { return btnImport_; }
  QPushButton* saveButton() const { return btnSave_; }
  QPushButton* loadButton() const { return btnLoad_; }
  QPushButton* cancelButton() const { return btnCancel_; }
  QPushButton* helpButton() const { return btnHelp_; }
  QStatusBar* statusLine() const { return status_; }
  QMenu* rowMenu() const { return rowMenu_; }
  QAction* deleteRowAction() const { return acDelete_; }
  QAction* editExpressionAction() const { return acExpression_; }

 public slots:
  void sourceKindChosen(const QString& kind);  // cbxDatenquelle
  void chooseFile();                           // "Datei wählen"
  void addFromImport();                        // the add button beside lbImport
  void addFromKatalog();                       // the add button beside lbKatalog
  void deleteRow();                            // "Löschen"
  void editExpression();                       // "Ausdruck eingeben..."
  void startImport();                          // "&Import"
  void saveConfiguration();                    // "Konf. sichern"
  void loadConfiguration();                    // "Konf. laden"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void opening();
  void makeZuordnung(AssignmentSide side, QListWidget* list);
  // The five lists as the set-up holds them.
  void showLists();
  void setListsEnabled(bool import, bool rows, bool katalog);
  void updateAddButtons();
  void updateImportButton();
  void rowsChanged();
  ImportRunOptions runOptions() const;

  std::string dataFolder_;
  TfrmTextImport* textSettings_;
  TfrmEditAusdruck* expressionEditor_;
  Timportcontrol* progress_;
  // The settings window's state: it outlives every opening of this window.
  TextImportSettings settings_;
  ImportSetup setup_{settings_};
  ImportRunResult lastRun_;
  bool hasRun_ = false;
  bool running_ = false;
  bool failuresToLogOnly_ = false;

  QListWidget* lbImport_;
  QListWidget* lbImportZuord_;
  QListWidget* lbKatalogZuord_;
  QListWidget* lboxZuordnungen_;
  QListWidget* lbKatalog_;
  QPushButton* btnAddImport_;
  QPushButton* btnAddKatalog_;
  QComboBox* cbxDatenquelle_;
  QPushButton* btnDateiWaehlen_;
  QLabel* lblImportTabelle_;
  QRadioButton* rbOverwrite_;
  QRadioButton* rbIgnore_;
  QRadioButton* rbMatching_[4];
  QPushButton* btnImport_;
  QPushButton* btnSave_;
  QPushButton* btnLoad_;
  QPushButton* btnCancel_;
  QPushButton* btnHelp_;
  QStatusBar* status_;
  QMenu* rowMenu_;
  QAction* acDelete_;
  QAction* acExpression_;
};

}  // namespace quarvel
