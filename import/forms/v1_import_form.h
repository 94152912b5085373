// The imports from version 1 catalogues: TImportV1Form (Professional edition) and
// TImportV1StdForm (Standard edition). One design: the path of the old table, "..." to
// look for it, "Import starten" (enabled while the path names an existing file) and a
// status line; the work is V1Import's.
#pragma once

#include <QDialog>

#include "import/v1_import.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace quarvel {

class TImportV1FormBase : public QDialog {
  Q_OBJECT

 public:
  V1Edition edition() const { return edition_; }
  // What the last "Import starten" gave.
  const V1ImportResult& lastRun() const { return lastRun_; }
  bool hasRun() const { return hasRun_; }

  QLabel* pathLabel() const { return label_; }
  QLineEdit* pathBox() const { return edPath_; }
  QPushButton* browseButton() const { return btnBrowse_; }
  QPushButton* startButton() const { return btnStart_; }
  QPushButton* closeButton() const { return btnClose_; }
  QStatusBar* statusLine() const { return status_; }

 public slots:
  void browse();       // "..."
  void startImport();  // "Import starten"
  // Closing is refused while a run works (the Professional run lets events through).
  void reject() override;

 protected:
  TImportV1FormBase(Tdm& tdm, const AppFolders& folders, V1Edition edition, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void updateStartButton();

  Tdm& tdm_;
  const AppFolders& folders_;
  V1Edition edition_;
  V1ImportResult lastRun_;
  bool hasRun_ = false;
  bool running_ = false;

  QLabel* label_;
  QLineEdit* edPath_;
  QPushButton* btnBrowse_;
  QPushButton* btnStart_;
  QPushButton* btnClose_;
  QStatusBar* status_;
};

// "Import aus Trelmo Quarvel Professional 1.x"
class TImportV1Form : public TImportV1FormBase {
  Q_OBJECT

 public:
  TImportV1Form(Tdm& tdm, const AppFolders& folders, QWidget* parent = nullptr);
};

// "Import aus Trelmo Quarvel 1.x"
class TImportV1StdForm : public TImportV1FormBase {
  Q_OBJECT

 public:
  TImportV1StdForm(Tdm& tdm, const AppFolders& folders, QWidget* parent = nullptr);
};

}  // namespace quarvel
