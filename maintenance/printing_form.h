// The print dialog "Katalog drucken": printer, range and options of the catalogue
// report, with preview, printing and printer set-up. Besides the installed printers the
// list offers a PDF file, so a catalogue can be made without any printer.
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace quarvel {

class TReportForm;

class TDruckenForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDruckenForm(TReportForm& report, QWidget* parent = nullptr);
  ~TDruckenForm() override;

  // Fills the printer list ("Es konnte kein Druckertreiber initialisiert werden!" when
  // there is no printer), offers the range for one group only when a group (not the root
  // "Alle Warengruppen") is selected, and shows the dialog modally.
  int execute(bool rootSelected, long long currentGroup);

  // The entry of the printer list that writes a PDF file.
  static QString pdfEntryText();
  // The folder the PDF file dialog starts in.
  void setPdfFolder(const std::string& folder) { pdfFolder_ = folder; }

  QComboBox* printerList() const { return cbPrinter_; }
  QPushButton* setupButton() const { return btnPrinterSetup_; }
  QRadioButton* currentGroupButton() const { return rbCurrentGroup_; }
  QRadioButton* allButton() const { return rbAll_; }
  QCheckBox* textsBox() const { return cbTexts_; }
  QCheckBox* picturesBox() const { return cbPictures_; }
  QPushButton* previewButton() const { return btnPreview_; }
  QPushButton* printButton() const { return btnPrint_; }
  QPushButton* cancelButton() const { return btnCancel_; }
  QPrinter& printer() const { return *printer_; }
  TReportForm& report() const { return report_; }

 public slots:
  void printerSetup();  // "Drucker&einstellungen..."
  void preview();       // "&Vorschau..."
  void printReport();   // "Drucken"

 private:
  // True when at least one installed printer was found.
  bool fillPrinterList();
  void usePrinter(int index);
  void applyOptions();

  TReportForm& report_;
  std::unique_ptr<QPrinter> printer_;
  long long currentGroup_ = 0;
  bool pdfChosen_ = false;
  std::string pdfFolder_;
  QComboBox* cbPrinter_;
  QPushButton* btnPrinterSetup_;
  QRadioButton* rbCurrentGroup_;
  QRadioButton* rbAll_;
  QCheckBox* cbTexts_;
  QCheckBox* cbPictures_;
  QPushButton* btnPreview_;
  QPushButton* btnPrint_;
  QPushButton* btnCancel_;
};

}  // namespace quarvel
