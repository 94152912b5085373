/*
 * Runs the catalogue report for TReportForm. Each preview or print first reads the report again
 * through readReport, then puts the printer on the report's page, and only then hands the data to
 * the layout code. The preview paints through the preview dialog's paintRequested callback, while
 * print goes through printCatalogueReport. Both store the number of pages in pageCount_. When the
 * read fails, the report is left empty and the error is shown.
 */
#include "maintenance/report_form.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include "catalogue/table_store.h"
#include "core/messages.h"
#include "core/qt_text.h"
#include "maintenance/report_layout.h"

namespace quarvel {

TReportForm::TReportForm(std::string dataFolder, std::string mediumImagesFolder, const ShopSettings& settings,
                         QObject* parent)
    : QObject(parent),
      dataFolder_(std::move(dataFolder)),
      mediumImagesFolder_(std::move(mediumImagesFolder)),
      settings_(settings) {
  setObjectName("TReportForm");
}

// On TableError the stored report is reset to empty, so after a failed read report() does not
// return the data of an earlier run.
bool TReportForm::readReport() {
  try {
    report_ = readCatalogueReport(dataFolder_, mediumImagesFolder_, settings_, options_);
    return true;
  } catch (const TableError& e) {
    report_ = {};
    showError(e.what());
    return false;
  }
}

bool TReportForm::preview(QPrinter& printer, QWidget* parent) {
  if (!readReport()) return false;
  setUpReportPage(printer);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName("ReportPreview");
  dialog.setWindowTitle(QStringLiteral("Katalog drucken"));
  dialog.resize(900, 1000);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    // The preview's own print button lands here too: the page is the report's page.
    setUpReportPage(*target);
    const CatalogueReportLayout layout(report_, *target);
    QPainter painter(target);
    const QString date = reportPrintDate();
    for (int page = 0; page < layout.pageCount(); ++page) {
      if (page > 0) target->newPage();
      layout.paintPage(painter, page, date);
    }
    pageCount_ = layout.pageCount();
  });
  // Sent through a zero-delay timer, so it fires only once exec has started the dialog's event
  // loop and the window is up.
  QTimer::singleShot(0, &dialog, [this, &dialog] { emit previewShown(&dialog); });
  dialog.exec();
  return true;
}

bool TReportForm::print(QPrinter& printer) {
  if (!readReport()) return false;
  setUpReportPage(printer);
  QString error;
  if (!printCatalogueReport(printer, report_, &error, &pageCount_)) {
    showError(fromQString(error));
    return false;
  }
  return true;
}

}  // namespace quarvel
