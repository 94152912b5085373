/*
 * Builds the "Katalog drucken" dialog, where a printer or a PDF file is chosen along with the
 * print range and whether texts and pictures are printed. One high-resolution QPrinter and the
 * flag pdfChosen_ are kept across calls of execute, so the last choice is offered again.
 * usePrinter carries the list's selection into the printer, and fillPrinterList rebuilds the list
 * and picks the entry. Preview and print first pass the choices to the report form as
 * ReportOptions, then hand it the printer. The dialog closes only when printing starts.
 */
#include "maintenance/printing_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/qt_text.h"
#include "maintenance/report_form.h"

namespace quarvel {

namespace {

// Items of the printer list carry the printer's name; the PDF entry carries none.
constexpr int PdfRole = Qt::UserRole + 1;

}  // namespace

QString TDruckenForm::pdfEntryText() { return QStringLiteral("Als PDF-Datei speichern"); }

TDruckenForm::TDruckenForm(TReportForm& report, QWidget* parent)
    : QDialog(parent), report_(report), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName("TDruckenForm");
  setWindowTitle(QStringLiteral("Katalog drucken"));

  auto* printerGroup = new QGroupBox(QStringLiteral("Drucker"), this);
  cbPrinter_ = new QComboBox(printerGroup);
  cbPrinter_->setObjectName("cbPrinter");
  cbPrinter_->setMinimumWidth(260);
  btnPrinterSetup_ = new QPushButton(QStringLiteral("Drucker&einstellungen..."), printerGroup);
  btnPrinterSetup_->setObjectName("btnPrinterSetup");
  auto* printerLayout = new QHBoxLayout(printerGroup);
  printerLayout->addWidget(cbPrinter_, 1);
  printerLayout->addWidget(btnPrinterSetup_);

  auto* rangeGroup = new QGroupBox(QStringLiteral("Druckbereich"), this);
  rbCurrentGroup_ = new QRadioButton(QStringLiteral("Nur &aktuelle Warengruppe drucken"), rangeGroup);
  rbCurrentGroup_->setObjectName("rbCurrentGroup");
  rbAll_ = new QRadioButton(QStringLiteral("&Alles drucken"), rangeGroup);
  rbAll_->setObjectName("rbAll");
  rbAll_->setChecked(true);
  auto* rangeLayout = new QVBoxLayout(rangeGroup);
  rangeLayout->addWidget(rbCurrentGroup_);
  rangeLayout->addWidget(rbAll_);

  auto* optionsGroup = new QGroupBox(QStringLiteral("Optionen"), this);
  cbTexts_ = new QCheckBox(QStringLiteral("&Beschreibungstexte drucken"), optionsGroup);
  cbTexts_->setObjectName("cbTexts");
  cbTexts_->setChecked(true);
  cbPictures_ = new QCheckBox(QStringLiteral("Bilder &drucken"), optionsGroup);
  cbPictures_->setObjectName("cbPictures");
  cbPictures_->setChecked(true);
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  optionsLayout->addWidget(cbTexts_);
  optionsLayout->addWidget(cbPictures_);

  auto* choices = new QHBoxLayout;
  choices->addWidget(rangeGroup, 1);
  choices->addWidget(optionsGroup, 1);

  btnPreview_ = new QPushButton(QStringLiteral("&Vorschau..."), this);
  btnPreview_->setObjectName("btnPreview");
  btnPrint_ = new QPushButton(QStringLiteral("Drucken"), this);
  btnPrint_->setObjectName("btnPrint");
  btnPrint_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel_->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPreview_);
  buttons->addStretch(1);
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(printerGroup);
  layout->addLayout(choices);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // Fixed size: at least 520 wide, with the height taken from the layout's hint.
  setFixedSize(sizeHint().expandedTo(QSize(520, 0)));

  connect(cbPrinter_, &QComboBox::currentIndexChanged, this, &TDruckenForm::usePrinter);
  connect(btnPrinterSetup_, &QPushButton::clicked, this, &TDruckenForm::printerSetup);
  connect(btnPreview_, &QPushButton::clicked, this, &TDruckenForm::preview);
  connect(btnPrint_, &QPushButton::clicked, this, &TDruckenForm::printReport);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TDruckenForm::~TDruckenForm() = default;

int TDruckenForm::execute(bool rootSelected, long long currentGroup) {
  currentGroup_ = currentGroup;
  // An empty printer list still leaves the PDF entry, so the warning does not stop the dialog.
  if (!fillPrinterList()) showWarning("Es konnte kein Druckertreiber initialisiert werden!");
  if (rootSelected) {
    rbCurrentGroup_->setEnabled(false);
    rbAll_->setChecked(true);
  } else {
    // With the root group selected, "current group" is disabled and All is forced; otherwise the
    // radio buttons keep what was checked last time.
    rbCurrentGroup_->setEnabled(true);  // the previous choice stays
  }
  return exec();
}

bool TDruckenForm::fillPrinterList() {
  // Blocked so that clearing and refilling do not call usePrinter for each index change; it is
  // called once at the end.
  const QSignalBlocker blocker(cbPrinter_);
  cbPrinter_->clear();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  // The name is stored as UserRole data, which is the role findData searches by default. The PDF
  // entry has no such data, and printer entries have no PdfRole data, which reads as false.
  for (const QString& name : names) cbPrinter_->addItem(name, name);
  cbPrinter_->addItem(pdfEntryText());
  cbPrinter_->setItemData(cbPrinter_->count() - 1, true, PdfRole);

  // The printer in use stays chosen; else the system's current printer; else the PDF file.
  int index = pdfChosen_ ? -1 : cbPrinter_->findData(printer_->printerName());
  if (index < 0 && !pdfChosen_) index = cbPrinter_->findData(QPrinterInfo::defaultPrinterName());
  if (index < 0 && !pdfChosen_ && !names.isEmpty()) index = 0;
  if (index < 0) index = cbPrinter_->count() - 1;
  cbPrinter_->setCurrentIndex(index);
  usePrinter(index);
  return !names.isEmpty();
}

void TDruckenForm::usePrinter(int index) {
  if (index < 0) return;
  const bool pdf = cbPrinter_->itemData(index, PdfRole).toBool();
  pdfChosen_ = pdf;
  if (pdf) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer_->setOutputFormat(QPrinter::NativeFormat);
    // A native printer is identified only by the name stored with its item.
    printer_->setPrinterName(cbPrinter_->itemData(index).toString());
  }
}

void TDruckenForm::applyOptions() {
  ReportOptions options;
  // A disabled "current group" button counts as All even if it is still checked.
  options.range = rbCurrentGroup_->isEnabled() && rbCurrentGroup_->isChecked() ? ReportOptions::Range::CurrentGroup
                                                                               : ReportOptions::Range::All;
  options.currentGroup = currentGroup_;
  options.printTexts = cbTexts_->isChecked();
  options.printPictures = cbPictures_->isChecked();
  report_.setOptions(options);
}

void TDruckenForm::printerSetup() {
  QPrintDialog dialog(printer_.get(), this);
  dialog.setObjectName("PrinterSetup");
  // Offers printing to a file. After the setup is accepted, the flag follows the output format
  // chosen there; after a cancel, it stays as it was.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile);
  if (dialog.exec() == QDialog::Accepted) pdfChosen_ = printer_->outputFormat() == QPrinter::PdfFormat;
  // Afterwards the list is read again and shows the printer then current.
  fillPrinterList();
}

void TDruckenForm::preview() {
  applyOptions();
  report_.preview(*printer_, this);
}

void TDruckenForm::printReport() {
  applyOptions();
  if (pdfChosen_) {
    // Cancelling the file choice returns with the dialog still open and nothing printed.
    const auto file = messages().chooseSaveFile("Katalog als PDF-Datei speichern", pdfFolder_, "PDF-Dateien (*.pdf)");
    if (!file) return;
    QString path = toQString(*file);
    // Only a name without any suffix gets ".pdf": "katalog" becomes "katalog.pdf", while
    // "katalog.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(path);
  }
  // A printer that does not start keeps the dialog open for another choice.
  if (!report_.print(*printer_)) return;
  accept();
}

}  // namespace quarvel
