// TfrmTextImport, "Einstellungen für Textimport": the first lines of the chosen file, the
// delimiter (as character and as code), the header option, the character set and the
// column names that follow. It edits a copy of the settings; the caller keeps the copy
// only when the window is confirmed.
#pragma once

#include <QDialog>

#include "import/text_import_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quarvel {

class TfrmTextImport : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmTextImport(QWidget* parent = nullptr);

  // Shows the window modally on settings already opened on a file; true with the changed
  // settings when "Ok" was pressed, false and `settings` untouched on "Abbrechen".
  bool edit(TextImportSettings& settings);

  const TextImportSettings& settings() const { return settings_; }

  QPlainTextEdit* textContent() const { return memoText_; }
  QListWidget* columnNames() const { return lbColumnNames_; }
  QLineEdit* delimiterBox() const { return edDelimiter_; }
  QLineEdit* asciiBox() const { return edASCII_; }
  QCheckBox* columnHeaderBox() const { return cbxColumnHeader_; }
  QComboBox* encodingBox() const { return cbxEncoding_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 private:
  void showSettings();
  void showPreview();
  void showColumnNames();
  void delimiterEdited(const QString& text);
  void asciiEdited(const QString& text);

  TextImportSettings settings_;
  QPlainTextEdit* memoText_;
  QListWidget* lbColumnNames_;
  QLineEdit* edDelimiter_;
  QLineEdit* edASCII_;
  QCheckBox* cbxColumnHeader_;
  QComboBox* cbxEncoding_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace quarvel
