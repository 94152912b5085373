// The windows of per-group style templates: the overview "Individuelle Stilvorlage pro
// Warengruppe" of all groups with their files, and the editor "Stilvorlage für eine
// Warengruppe wählen" for one group.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quarvel {

class Tdm;

class TGroupTemplateForm : public QDialog {
  Q_OBJECT

 public:
  TGroupTemplateForm(Tdm& tdm, QWidget* parent = nullptr);

  // Shows the window modally for the group with this Count. "OK" stores the input text
  // as the group's TemplateFile and returns true; "Abbrechen" stores nothing.
  bool edit(long long groupCount, const std::string& groupPath);
  // The input text as a path.
  std::string templateFile() const;

  QLabel* groupPathLabel() const { return lblGroupPath_; }
  QLineEdit* fileField() const { return edTemplateFile_; }
  QPushButton* browseButton() const { return btnBrowse_; }
  QPushButton* okButton() const { return btnOk_; }
  QPushButton* cancelButton() const { return btnCancel_; }
  QPushButton* removeButton() const { return btnRemove_; }

 public slots:
  void browseClicked();  // "..."
  void removeClicked();  // "Entfernen"
  void okClicked();      // "OK"

 private:
  Tdm& tdm_;
  long long groupCount_ = 0;
  QLabel* lblGroupPath_;
  QLineEdit* edTemplateFile_;
  QPushButton* btnBrowse_;
  QPushButton* btnOk_;
  QPushButton* btnCancel_;
  QPushButton* btnRemove_;
};

class TGroupTemplatesForm : public QDialog {
  Q_OBJECT

 public:
  TGroupTemplatesForm(Tdm& tdm, QWidget* parent = nullptr);

  QTableWidget* grid() const { return grid_; }
  QPushButton* editButton() const { return btnEdit_; }
  QPushButton* okButton() const { return btnOk_; }
  TGroupTemplateForm* editor() const { return editor_; }
  // The Count of each grid row.
  long long groupCountOfRow(int row) const;

 public slots:
  void fill();
  void editClicked();  // "&Bearbeiten..." and a double click on a row

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Tdm& tdm_;
  QTableWidget* grid_;
  QPushButton* btnEdit_;
  QPushButton* btnOk_;
  TGroupTemplateForm* editor_;
  std::vector<long long> counts_;
};

// "Stilvorlage festlegen..." of the group tree: the editor for one group, modal on
// `parent`. An empty `groupPath` is read from the group table. True when "OK" stored
// the file.
bool showGroupTemplateEditor(Tdm& tdm, long long groupCount, const std::string& groupPath, QWidget* parent);
inline bool showGroupTemplateEditor(Tdm& tdm, long long groupCount, QWidget* parent) {
  return showGroupTemplateEditor(tdm, groupCount, {}, parent);
}

// "Individuelle Stilvorlage pro Warengruppe...": the overview, modal on `parent`.
void showGroupTemplateOverview(Tdm& tdm, QWidget* parent);

}  // namespace quarvel
