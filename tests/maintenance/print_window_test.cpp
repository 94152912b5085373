// The print dialog "Katalog drucken" with the preview window and the PDF route.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/gui_fixture.h"
#include "maintenance/printing_form.h"
#include "maintenance/report_form.h"
#include "print_fixture.h"
#include "print_pdf_reader.h"

namespace quarvel::test {
namespace {

// Extends the catalogue print fixture with a GUI application and a report form whose paging the
// tests inspect.
class PrintWindowTest : public PrintCatalogueTest {
 protected:
  void SetUp() override {
    // The dialog and the preview are widgets and need a QApplication; it is ensured before the
    // base fixture sets up its tables.
    ensureGuiApplication();
    PrintCatalogueTest::SetUp();
    addArticle(printers, "D-1", "Tintendrucker", 99, "Druckt in Farbe.");
    addArticle(laser, "L-1", "Laserdrucker", 199);
    // Forty accessories with two-line texts make the report long enough for more than one page,
    // which the preview test checks.
    for (int i = 0; i < 40; ++i)
      addArticle(accessories, "Z-" + std::to_string(i), "Zubeh\xf6rteil " + std::to_string(i), 2.5 + i,
                 "Passt zu allen Druckern.\r\nIn vielen Farben.");
    // Posts any edit still pending, so the report reads every article added above.
    tdm->PostPendingEdits();
  }

  // Matches only warnings whose text is exactly equal; other message kinds with the same text do
  // not count.
  bool warned(const std::string& text) const {
    for (const auto& entry : answers.log)
      if (entry.kind == MessageKind::Warning && entry.text == text) return true;
    return false;
  }

  // One report form for the whole test; the dialog works on it, and its options and page count
  // stay readable after the dialog closes.
  TReportForm report{dataFolder(), mediumFolder(), settings};
};

// `execute(true, 0)` opens the dialog with the root selected, so the current-group range must be
// unavailable.
TEST_F(PrintWindowTest, RootSelectedOffersAllOnlyAndThePreviewShowsThePages) {
  TDruckenForm dialog(report);
  QString previewTitle;
  bool previewWithPages = false, dialogStayedOpen = false;
  QObject::connect(&report, &TReportForm::previewShown, [&](QWidget* preview) {
    // The pages are painted once the preview is on screen.
    QTimer::singleShot(300, preview, [&, preview] {
      previewTitle = preview->windowTitle();
      previewWithPages = qobject_cast<QPrintPreviewDialog*>(preview) && report.pageCount() > 1;
      saveScreenshot(preview, "print_preview");
      // Rejecting the preview ends its modal loop, which lets the `previewButton()->click()`
      // inside the dialog handler return.
      static_cast<QDialog*>(preview)->reject();
    });
  });
  // Runs from a timer once the dialog's own modal loop is running, so the checks see the dialog as
  // the user would.
  whenModalShown([&](QWidget* modal) {
    ASSERT_EQ(modal, &dialog);
    EXPECT_FALSE(dialog.currentGroupButton()->isEnabled());
    EXPECT_TRUE(dialog.allButton()->isChecked());
    EXPECT_TRUE(dialog.textsBox()->isChecked());
    EXPECT_TRUE(dialog.picturesBox()->isChecked());
    EXPECT_EQ(dialog.printerList()->itemText(dialog.printerList()->count() - 1), TDruckenForm::pdfEntryText());
    saveScreenshot(&dialog, "print_dialog");
    dialog.previewButton()->click();  // returns when the preview is closed
    // The dialog must still be visible after the preview closes; only Cancel or a print ends it.
    dialogStayedOpen = dialog.isVisible();
    dialog.cancelButton()->click();
  });
  // Cancel ends `execute` with Rejected, but the options chosen in the dialog are still stored in
  // the report.
  EXPECT_EQ(dialog.execute(true, 0), QDialog::Rejected);
  EXPECT_EQ(previewTitle, QStringLiteral("Katalog drucken"));
  EXPECT_TRUE(previewWithPages) << report.pageCount();
  EXPECT_TRUE(dialogStayedOpen);
  EXPECT_EQ(report.options().range, ReportOptions::Range::All);
  EXPECT_EQ(report.report().groups.size(), 5u);

  // Without any printer the dialog says so and offers the PDF file.
  const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
  // The equality covers both cases: the warning appears exactly when the system has no printer,
  // and never otherwise.
  EXPECT_EQ(warned("Es konnte kein Druckertreiber initialisiert werden!"), noPrinter);
  if (noPrinter) {
    // With no printer the list holds nothing but the PDF entry, and that entry is preselected.
    EXPECT_EQ(dialog.printerList()->count(), 1);
    EXPECT_EQ(dialog.printerList()->currentText(), TDruckenForm::pdfEntryText());
  }
}

TEST_F(PrintWindowTest, PdfRouteWritesTheChosenGroupAndClosesTheDialog) {
  TDruckenForm dialog(report);
  const std::string chosen = dir.path() + "katalog";  // no suffix: ".pdf" is added
  // The first file question is answered as cancelled and the second with the path, matching the
  // two clicks on Print below.
  answers.fileAnswers = {std::nullopt, chosen};
  bool openAfterCancelledFile = false;
  whenModalShown([&](QWidget*) {
    EXPECT_TRUE(dialog.currentGroupButton()->isEnabled());
    // Opened with a group selected (`execute(false, printers)`), the current-group range is
    // enabled and is chosen here.
    dialog.currentGroupButton()->setChecked(true);
    // Texts are switched off, so the article text must be missing from the PDF below.
    dialog.textsBox()->setChecked(false);
    dialog.printerList()->setCurrentIndex(dialog.printerList()->findText(TDruckenForm::pdfEntryText()));
    dialog.printButton()->click();  // the file choice is cancelled: nothing happens
    openAfterCancelledFile = dialog.isVisible();
    dialog.printButton()->click();
  });
  // A completed PDF print closes the dialog with Accepted.
  EXPECT_EQ(dialog.execute(false, printers), QDialog::Accepted);
  EXPECT_TRUE(openAfterCancelledFile);
  ASSERT_TRUE(fileExists(chosen + ".pdf"));
  // Only the chosen group is printed, and its single article fits on one page.
  EXPECT_EQ(pdfPageCount(chosen + ".pdf"), 1);
  const std::string text = pdfPageTexts(chosen + ".pdf").at(0);
  EXPECT_NE(text.find("Computer/Drucker"), std::string::npos) << text;
  EXPECT_NE(text.find("D-1"), std::string::npos) << text;
  // Nothing of the laser article appears, because the range is limited to the chosen group.
  EXPECT_EQ(text.find("Laser"), std::string::npos) << text;
  EXPECT_EQ(text.find("Druckt in Farbe."), std::string::npos) << text;  // texts off

  // Opened again with the root selected: only "all" is left.
  whenModalShown([&](QWidget*) {
    // The same dialog object is reused; with the root selected, it falls back to "all" even though
    // the current group was chosen last time.
    EXPECT_FALSE(dialog.currentGroupButton()->isEnabled());
    EXPECT_TRUE(dialog.allButton()->isChecked());
    EXPECT_FALSE(dialog.textsBox()->isChecked());  // the options stay as chosen
    dialog.cancelButton()->click();
  });
  // Cancel leaves with Rejected.
  EXPECT_EQ(dialog.execute(true, 0), QDialog::Rejected);
}

}  // namespace
}  // namespace quarvel::test
