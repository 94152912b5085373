#include "import/forms/import_commands.h"

#include <QCoreApplication>
#include <QWidget>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "import/forms/expression_form.h"
#include "import/forms/import_control_form.h"
#include "import/forms/import_form.h"
#include "import/forms/message_log_form.h"
#include "import/forms/text_import_form.h"
#include "import/forms/v1_import_form.h"

namespace quarvel {

ImportCommands::ImportCommands(Tdm& tdm, const AppFolders& folders, QWidget* mainWindow, Hooks hooks)
    : QObject(mainWindow), tdm_(tdm), hooks_(std::move(hooks)) {
  setObjectName("ImportCommands");
  // In the program's start-up order.
  v1StandardForm_ = new TImportV1StdForm(tdm, folders, mainWindow);
  v1ProfessionalForm_ = new TImportV1Form(tdm, folders, mainWindow);
  expressionForm_ = new TfrmEditAusdruck(mainWindow);
  messageLogForm_ = new TMeld(mainWindow);
  progressForm_ = new Timportcontrol(mainWindow);
  textImportForm_ = new TfrmTextImport(mainWindow);
  importForm_ = new TImportForm(folders.DataFolder, textImportForm_, expressionForm_, progressForm_, mainWindow);
  // The expression editor and the settings window are opened from the import window.
  expressionForm_->setParent(importForm_, expressionForm_->windowFlags());
  textImportForm_->setParent(importForm_, textImportForm_->windowFlags());
  // A second command-line argument turns the run's error box into a log entry.
  importForm_->setFailuresToLogOnly(QCoreApplication::arguments().size() >= 3);
  importForm_->onHelp = [this] {
    if (hooks_.showHelp) hooks_.showHelp(ImportHelpTopic);
  };
}

void ImportCommands::importFromDatabase() {
  tdm_.PostPendingEdits();
  tdm_.Catalogue.disableControls();
  // The window works on table handles of its own.
  tdm_.CloseAllTables();
  importForm_->exec();
  // Whatever happened in the window, the shared tables come back.
  try {
    tdm_.OpenAllTables();
  } catch (const std::exception& e) {
    showError(e.what());
  }
  if (hooks_.buildGroupTree) hooks_.buildGroupTree();
  tdm_.Catalogue.enableControls();
}

void ImportCommands::importVersion1Professional() { runVersion1Window(v1ProfessionalForm_, true); }

void ImportCommands::importVersion1() { runVersion1Window(v1StandardForm_, false); }

void ImportCommands::runVersion1Window(TImportV1FormBase* window, bool attributeLists) {
  tdm_.PostPendingEdits();
  tdm_.Catalogue.disableControls();
  // These windows work on the shared tables, which stay open.
  window->exec();
  if (hooks_.buildGroupTree) hooks_.buildGroupTree();
  if (attributeLists && hooks_.attributeListsChanged) hooks_.attributeListsChanged();
  tdm_.Catalogue.enableControls();
}

}  // namespace quarvel
