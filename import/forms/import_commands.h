// The import commands of the main window ("Katalogdaten &importieren..."): the windows of
// the import, created once and reused, and what the main window does around them.
#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace quarvel {

class Tdm;
class TImportForm;
class TImportV1Form;
class TImportV1FormBase;
class TImportV1StdForm;
class TMeld;
class TfrmEditAusdruck;
class TfrmTextImport;
class Timportcontrol;
struct AppFolders;

class ImportCommands : public QObject {
  Q_OBJECT

 public:
  // What the main window offers the commands; unset hooks do nothing.
  struct Hooks {
    std::function<void()> buildGroupTree;          // BuildGroupTree
    std::function<void()> attributeListsChanged;   // the attribute list files may have changed
    std::function<void(const std::string& topic)> showHelp;
  };

  // The windows are children of `mainWindow`. `folders` must outlive the commands.
  ImportCommands(Tdm& tdm, const AppFolders& folders, QWidget* mainWindow, Hooks hooks);

  TImportForm* importForm() const { return importForm_; }
  TfrmTextImport* textImportForm() const { return textImportForm_; }
  TfrmEditAusdruck* expressionForm() const { return expressionForm_; }
  Timportcontrol* progressForm() const { return progressForm_; }
  TMeld* messageLogForm() const { return messageLogForm_; }
  TImportV1Form* v1ProfessionalForm() const { return v1ProfessionalForm_; }
  TImportV1StdForm* v1StandardForm() const { return v1StandardForm_; }
  // For windows brought in after the commands (the attribute boxes).
  Hooks& hooks() { return hooks_; }

  // The help topic of the text import window.
  static constexpr const char* ImportHelpTopic = "Datenimport";

 public slots:
  void importFromDatabase();           // "Aus Datenbank importieren..."
  void importVersion1Professional();   // "Import aus Trelmo Quarvel 1 Professional"
  void importVersion1();               // "Import aus Trelmo Quarvel 1"

 private:
  void runVersion1Window(TImportV1FormBase* window, bool attributeLists);

  Tdm& tdm_;
  Hooks hooks_;
  TImportV1StdForm* v1StandardForm_;
  TImportV1Form* v1ProfessionalForm_;
  TfrmEditAusdruck* expressionForm_;
  TMeld* messageLogForm_;
  Timportcontrol* progressForm_;
  TfrmTextImport* textImportForm_;
  TImportForm* importForm_;
};

}  // namespace quarvel
