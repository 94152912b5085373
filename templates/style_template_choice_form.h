// The window "- Vorlagen für den Shop wählen": the shipped style templates as a list, or
// any folder typed or picked, with the text and picture previews of the template.
#pragma once

#include <QDialog>
#include <string>

#include "templates/style_template_choice.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quarvel {

class TStyleTemplateForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStyleTemplateForm(QWidget* parent = nullptr);

  // Shows the window modally. "Ok" changes templatePath, "Abbrechen" leaves it; in both
  // cases it ends with a separator afterwards. True when closed with "Ok".
  bool choose(std::string& templatePath, const std::string& templatesFolder);

  TemplateChoiceMode mode() const { return mode_; }
  QRadioButton* listMode() const { return rbList_; }
  QRadioButton* directoryMode() const { return rbDirectory_; }
  QListWidget* templateList() const { return lbTemplates_; }
  QLineEdit* directoryField() const { return edDirectory_; }
  QPushButton* browseButton() const { return btnBrowse_; }
  QPlainTextEdit* previewText() const { return memoPreview_; }
  QLabel* previewPicture() const { return imgPreview_; }
  QPushButton* okButton() const { return btnOk_; }
  QPushButton* cancelButton() const { return btnCancel_; }

 public slots:
  void listModeClicked();       // "Quarvel Stilvorlagen"
  void directoryModeClicked();  // "Aus Verzeichnis:"
  void browseClicked();         // "..."
  void refreshPreview();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const std::string& templatePath);
  void setMode(TemplateChoiceMode mode);
  std::string selectedEntry(bool& any) const;
  std::string typedFolder() const;

  QRadioButton* rbList_;
  QRadioButton* rbDirectory_;
  QListWidget* lbTemplates_;
  QLineEdit* edDirectory_;
  QPushButton* btnBrowse_;
  QPlainTextEdit* memoPreview_;
  QLabel* imgPreview_;
  QPushButton* btnOk_;
  QPushButton* btnCancel_;
  std::string templatesFolder_;
  // Kept from one use to the next: a path that names nothing opens in the last mode.
  TemplateChoiceMode mode_ = TemplateChoiceMode::List;
};

// The main window's "&Stilvorlage auswählen..." and the build run's template choice: the
// window on appFolders().TemplatePath, created once per parent and reused.
void chooseStyleTemplate(QWidget* parent);

}  // namespace quarvel
