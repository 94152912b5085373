// The catalogue report "Katalog drucken": reads the report from the catalogue tables
// with the options of the print dialog and sends it to a printer, a PDF file or the
// preview window. The tables are opened for each run and closed when it ends.
#pragma once

#include <QObject>
#include <string>

#include "maintenance/report_data.h"

class QPrinter;
class QWidget;

namespace quarvel {

struct ShopSettings;

class TReportForm : public QObject {
  Q_OBJECT

 public:
  TReportForm(std::string dataFolder, std::string mediumImagesFolder, const ShopSettings& settings,
              QObject* parent = nullptr);

  void setOptions(const ReportOptions& options) { options_ = options; }
  const ReportOptions& options() const { return options_; }
  const CatalogueReport& report() const { return report_; }

  // Shows the report in the preview window (modal). False, with the table store's error
  // shown, when the tables cannot be read.
  bool preview(QPrinter& printer, QWidget* parent);
  // Prints the report. False with an error shown when the tables cannot be read or the
  // printer (or PDF file) cannot be started.
  bool print(QPrinter& printer);
  // Pages of the last print or preview.
  int pageCount() const { return pageCount_; }

 signals:
  // The preview window is up (tests and the main window's status use it).
  void previewShown(QWidget* preview);

 private:
  bool readReport();

  std::string dataFolder_;
  std::string mediumImagesFolder_;
  const ShopSettings& settings_;
  ReportOptions options_;
  CatalogueReport report_;
  int pageCount_ = 0;
};

}  // namespace quarvel
