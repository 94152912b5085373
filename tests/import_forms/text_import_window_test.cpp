// The text import through its windows: source kind and file, the text settings window,
// the assignment rows and their rules, expressions, configuration files, and runs into
// the real catalogue tables, stopped or ended by a bad value.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "core/qt_text.h"
#include "core/text.h"
#include "import/forms/expression_form.h"
#include "import/forms/import_control_form.h"
#include "import/forms/import_form.h"
#include "import/forms/message_log_form.h"
#include "import/forms/text_import_form.h"
#include "import/import_run.h"
#include "import_window_fixture.h"

using namespace quarvel;
using quarvel::test::cp;
using quarvel::test::saveScreenshot;
using quarvel::test::whenModalShown;

namespace {

QStringList entries(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// As the user does it: the entry is laid out and then double-clicked.
void doubleClick(QListWidget* list, int row) {
  QApplication::processEvents();
  const QRect rect = list->visualItemRect(list->item(row));
  ASSERT_TRUE(rect.isValid());
  // A real double-click starts with a press; QTest's double-click alone has none.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void select(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  list->setCurrentItem(found.front());
}

class TextImportWindowTest : public test::ImportWindowTest {
 protected:
  TImportForm* form() { return commands->importForm(); }
  TfrmTextImport* settingsWindow() { return commands->textImportForm(); }

  // Writes the file, answers the open dialog with it and runs "Datei wählen"; `inSettings`
  // sees the settings window and closes it (by default with "Ok").
  void chooseFile(const std::string& name, const std::string& content,
                  std::function<void(TfrmTextImport*)> inSettings = {}) {
    const std::string path = dir.file(name);
    test::writeFile(path, content);
    messages.fileAnswers = {path};
    const auto shown = whenModalShown("TfrmTextImport", [inSettings](QWidget* w) {
      auto* settings = static_cast<TfrmTextImport*>(w);
      if (inSettings) inSettings(settings);
      if (settings->isVisible()) QTest::mouseClick(settings->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(form()->chooseFileButton(), Qt::LeftButton);
    EXPECT_TRUE(*shown);
  }
  void assignSource(const QString& column) {
    select(form()->lbImport(), column);
    QTest::mouseClick(form()->addSourceButton(), Qt::LeftButton);
  }
  void assignTarget(const QString& label) {
    select(form()->lbKatalog(), label);
    QTest::mouseClick(form()->addTargetButton(), Qt::LeftButton);
  }
  void assign(const QString& column, const QString& label) {
    assignSource(column);
    assignTarget(label);
  }
  // The window as a modal dialog would be, but driven from the test.
  void openWindow() {
    form()->show();
    QApplication::processEvents();
  }
  void chooseKind(const QString& kind) {
    QComboBox* box = form()->cbxDatenquelle();
    QTest::keyClick(box, box->currentText() == kind ? Qt::Key_unknown : (kind == "CSV" ? Qt::Key_Down : Qt::Key_Up));
    ASSERT_EQ(box->currentText(), kind);
  }
};

const char* const kCatalogueCsv =
    "Gruppe;Nr;Name;Preis\r\n"
    "Technik|Kabel;K1;\"Kabel; 2 m\";12.5\r\n"
    "Technik|Kabel;K2;Stecker gr\xFCn;1,5\r\n"
    ";K3;'Ohne Gruppe';\r\n";

}  // namespace

TEST_F(TextImportWindowTest, CsvFileImportedThroughTheWindowsIntoTheCatalogue) {
  const auto shown = whenModalShown("TImportForm", [&](QWidget*) {
    // Every opening starts on "Text" with nothing chosen and the 23 targets, disabled.
    EXPECT_EQ(form()->cbxDatenquelle()->currentText(), "Text");
    EXPECT_EQ(form()->cbxDatenquelle()->count(), 2);
    EXPECT_EQ(form()->lblImportTabelle()->text(), "<keine Auswahl>");
    EXPECT_EQ(form()->lbKatalog()->count(), 23);
    EXPECT_FALSE(form()->lbKatalog()->isEnabled());
    EXPECT_FALSE(form()->importButton()->isEnabled());
    EXPECT_TRUE(form()->overwriteOption()->isChecked());
    EXPECT_TRUE(form()->matchingOption(ArticleMatching::ImportAll)->isChecked());

    chooseKind("CSV");
    chooseFile("artikel.csv", kCatalogueCsv, [](TfrmTextImport* settings) {
      EXPECT_EQ(settings->windowTitle(), QStringLiteral("Einstellungen für Textimport"));
      EXPECT_EQ(settings->delimiterBox()->text(), ";");
      EXPECT_EQ(settings->asciiBox()->text(), "59");
      EXPECT_TRUE(settings->columnHeaderBox()->isChecked());
      EXPECT_EQ(entries(settings->columnNames()), QStringList({"Gruppe", "Nr", "Name", "Preis"}));
      EXPECT_EQ(settings->textContent()->toPlainText().split('\n').size(), 4);
      EXPECT_TRUE(settings->textContent()->toPlainText().contains(QStringLiteral("Stecker grün")));
      saveScreenshot(settings, "import_text_settings");
    });
    EXPECT_EQ(form()->lblImportTabelle()->text().toStdString(), dir.file("artikel.csv"));
    EXPECT_EQ(entries(form()->lbImport()), QStringList({"Gruppe", "Name", "Nr", "Preis"}));
    EXPECT_TRUE(form()->lbImport()->isEnabled());
    EXPECT_TRUE(form()->lbKatalog()->isEnabled());

    assign("Gruppe", "Warengruppe");
    assign("Nr", "Artikelnummer");
    // A double-click moves an entry like the add button.
    doubleClick(form()->lbImport(), 0);
    assignTarget("Artikelbezeichnung");
    assign("Preis", "Preis");

    // The three row lists describe the same rows; used entries left their lists.
    EXPECT_EQ(entries(form()->lbImportZuord()), QStringList({"Gruppe", "Nr", "Name", "Preis"}));
    EXPECT_EQ(entries(form()->lbKatalogZuord()),
              QStringList({"Warengruppe", "Artikelnummer", "Artikelbezeichnung", "Preis"}));
    EXPECT_EQ(entries(form()->lboxZuordnungen()),
              QStringList({"Gruppe ---> Warengruppe", "Nr ---> Artikelnummer", "Name ---> Artikelbezeichnung",
                           "Preis ---> Preis"}));
    EXPECT_EQ(form()->lbImport()->count(), 0);
    EXPECT_EQ(form()->lbKatalog()->count(), 19);
    EXPECT_FALSE(form()->lbImportZuord()->isVisible());
    EXPECT_TRUE(form()->importButton()->isEnabled());
    saveScreenshot(form(), "import_window");

    QTest::mouseClick(form()->importButton(), Qt::LeftButton);
  });
  commands->importFromDatabase();
  EXPECT_TRUE(*shown);

  // The window closed after the run; the shared tables are back and the tree rebuilt.
  EXPECT_FALSE(form()->isVisible());
  EXPECT_TRUE(tdm->Catalogue.isOpen());
  EXPECT_TRUE(tdm->ProductGroups.isOpen());
  EXPECT_FALSE(tdm->Catalogue.controlsDisabled());
  EXPECT_EQ(treeBuilds, 1);
  EXPECT_TRUE(messages.log.empty());

  Timportcontrol* progress = commands->progressForm();
  ASSERT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->windowTitle(), "Datenimport");
  EXPECT_EQ(progress->textLine()->text(), QStringLiteral("3 Datensätze importiert."));
  EXPECT_TRUE(progress->okButton()->isVisible());
  EXPECT_FALSE(progress->cancelButton()->isVisible());
  EXPECT_EQ(progress->bar()->value(), 0);
  saveScreenshot(progress, "import_progress");
  QTest::mouseClick(progress->okButton(), Qt::LeftButton);
  EXPECT_FALSE(progress->isVisible());

  EXPECT_EQ(articles("ItemNumber"), "K1|K2|K3");
  EXPECT_EQ(articles("ItemDescription"), "Kabel; 2 m|Stecker grün|Ohne Gruppe");
  EXPECT_EQ(articles("Price"), "12,5|1,5|");
  EXPECT_EQ(articles("IsMarked"), "True|True|True");
  EXPECT_EQ(articles("Sequence"), "1|2|1");
  EXPECT_EQ(groups("ProductGroup"), "Technik|Kabel|Import");
  EXPECT_EQ(articles("ProductGroup"), "2|2|3");

  // The message log window shows what the run reported.
  TMeld* log = commands->messageLogForm();
  EXPECT_EQ(entries(log->list()), QStringList({"Import beginnt", QStringLiteral("3 Datensätze importiert.")}));
  EXPECT_EQ(log->windowTitle(), "System-Meldungen");
  log->show();
  QApplication::processEvents();
  saveScreenshot(log, "import_message_log");
  QTest::mouseClick(log->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(log->isVisible());
}

TEST_F(TextImportWindowTest, SourceKindPresetsAndCancelledSettings) {
  openWindow();
  // "Text": comma preset and the text filter.
  chooseFile("liste.txt", "Nr,Name\r\n1,Eins\r\n", [](TfrmTextImport* settings) {
    EXPECT_EQ(settings->delimiterBox()->text(), ",");
    // The user's own delimiter, typed as a code: 124 is "|".
    settings->asciiBox()->selectAll();
    QTest::keyClicks(settings->asciiBox(), "124");
    EXPECT_EQ(settings->delimiterBox()->text(), "|");
    EXPECT_EQ(entries(settings->columnNames()), QStringList({"Nr,Name"}));
    settings->asciiBox()->selectAll();
    QTest::keyClicks(settings->asciiBox(), "44");
  });
  EXPECT_EQ(entries(form()->lbImport()), QStringList({"Name", "Nr"}));
  assign("Nr", "Artikelnummer");

  // The kind already chosen changes nothing; a file choice presets the delimiter again.
  form()->sourceKindChosen("Text");
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 1);
  chooseFile("anders.txt", "A;B\r\n", [](TfrmTextImport* settings) {
    EXPECT_EQ(settings->delimiterBox()->text(), ",");
    EXPECT_EQ(entries(settings->columnNames()), QStringList({"A;B"}));
    // Two characters are refused, the box keeps the one it had.
    settings->delimiterBox()->selectAll();
    QTest::keyClicks(settings->delimiterBox(), ";x");
    EXPECT_EQ(settings->delimiterBox()->text(), ";");
    EXPECT_EQ(entries(settings->columnNames()), QStringList({"A", "B"}));
    // A code that is no number is refused with the conversion message.
    settings->asciiBox()->selectAll();
    QTest::keyClicks(settings->asciiBox(), "x");
    EXPECT_EQ(settings->delimiterBox()->text(), ";");
    QTest::mouseClick(settings->cancelButton(), Qt::LeftButton);
  });
  ASSERT_EQ(shownMessages().size(), 2u);
  EXPECT_EQ(shownMessages()[1], "'x' ist kein gültiger Integerwert");
  // Cancelled: the previous source and rows stay.
  EXPECT_EQ(form()->lblImportTabelle()->text().toStdString(), dir.file("liste.txt"));
  EXPECT_EQ(entries(form()->lboxZuordnungen()), QStringList({"Nr ---> Artikelnummer"}));
  EXPECT_EQ(form()->setup().settings().delimiter(), ",");

  // Another kind empties the window; "CSV" presets the semicolon.
  chooseKind("CSV");
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 0);
  EXPECT_EQ(form()->lbImport()->count(), 0);
  EXPECT_EQ(form()->lblImportTabelle()->text(), "<keine Auswahl>");
  EXPECT_FALSE(form()->importButton()->isEnabled());
  chooseFile("tabelle.csv", "Nr;Name\r\n",
             [](TfrmTextImport* settings) { EXPECT_EQ(settings->delimiterBox()->text(), ";"); });
  EXPECT_EQ(entries(form()->lbImport()), QStringList({"Name", "Nr"}));

  // A file that cannot be read ends the choice with its message; nothing changes.
  messages.fileAnswers = {dir.file("fehlt.csv")};
  messages.log.clear();
  QTest::mouseClick(form()->chooseFileButton(), Qt::LeftButton);
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_NE(shownMessages()[0].find("fehlt.csv"), std::string::npos);
  EXPECT_EQ(form()->lblImportTabelle()->text().toStdString(), dir.file("tabelle.csv"));

  // A first line that is empty gives no columns: no row can be started from either side.
  chooseFile("leer.csv", "\r\n1;2\r\n");
  EXPECT_EQ(form()->lbImport()->count(), 0);
  select(form()->lbKatalog(), "Preis");
  QTest::mouseClick(form()->addTargetButton(), Qt::LeftButton);
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 0);

  // More than 100 names: the window says so and takes the first 100.
  std::string header;
  for (int i = 1; i <= 105; ++i) header += (i > 1 ? ";C" : "C") + std::to_string(i);
  messages.log.clear();
  chooseFile("breit.csv", header + "\r\n");
  EXPECT_EQ(form()->lbImport()->count(), 100);
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(shownMessages()[0], "Die erste Zeile ergibt 105 Spalten; übernommen werden nur die ersten 100.");
  form()->hide();
}

TEST_F(TextImportWindowTest, RowRulesEnableImportAddButtonsAndMenu) {
  openWindow();
  chooseKind("CSV");
  chooseFile("a.csv", "Nr;Name;Preis\r\n");
  EXPECT_FALSE(form()->addSourceButton()->isEnabled());
  EXPECT_FALSE(form()->addTargetButton()->isEnabled());
  select(form()->lbKatalog(), "Preis");
  EXPECT_TRUE(form()->addTargetButton()->isEnabled());
  EXPECT_FALSE(form()->addSourceButton()->isEnabled());

  // One row with only a target: no import; a second target replaces the first.
  QTest::mouseClick(form()->addTargetButton(), Qt::LeftButton);
  EXPECT_FALSE(form()->addTargetButton()->isEnabled());
  EXPECT_FALSE(form()->importButton()->isEnabled());
  assignTarget("Artikelnummer");
  EXPECT_EQ(entries(form()->lboxZuordnungen()), QStringList({" ---> Artikelnummer"}));
  EXPECT_TRUE(form()->lbKatalog()->findItems("Preis", Qt::MatchExactly).size() == 1);
  assignSource("Nr");
  EXPECT_TRUE(form()->importButton()->isEnabled());
  // A second row counts even while it lacks its partner.
  assignTarget("Preis");
  EXPECT_EQ(entries(form()->lboxZuordnungen()), QStringList({"Nr ---> Artikelnummer", " ---> Preis"}));
  EXPECT_TRUE(form()->importButton()->isEnabled());

  // The context menu offers its entries only while there are rows.
  form()->rowMenu()->popup(form()->mapToGlobal(QPoint(10, 10)));
  EXPECT_TRUE(form()->deleteRowAction()->isEnabled());
  EXPECT_TRUE(form()->editExpressionAction()->isEnabled());
  form()->rowMenu()->hide();

  form()->lboxZuordnungen()->setCurrentRow(0);
  form()->deleteRowAction()->trigger();
  EXPECT_EQ(entries(form()->lboxZuordnungen()), QStringList({" ---> Preis"}));
  EXPECT_FALSE(form()->importButton()->isEnabled());
  form()->lboxZuordnungen()->setCurrentRow(0);
  form()->deleteRowAction()->trigger();
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 0);
  EXPECT_FALSE(form()->importButton()->isEnabled());
  EXPECT_EQ(entries(form()->lbImport()), QStringList({"Name", "Nr", "Preis"}));
  EXPECT_EQ(form()->lbKatalog()->count(), 23);
  form()->rowMenu()->popup(form()->mapToGlobal(QPoint(10, 10)));
  EXPECT_FALSE(form()->deleteRowAction()->isEnabled());
  EXPECT_FALSE(form()->editExpressionAction()->isEnabled());
  form()->rowMenu()->hide();

  // "&Hilfe" opens the window's topic.
  QTest::mouseClick(form()->helpButton(), Qt::LeftButton);
  EXPECT_EQ(helpTopics, std::vector<std::string>({"Datenimport"}));
  form()->hide();
}

TEST_F(TextImportWindowTest, FaultyExpressionKeepsTheRowAndAGoodOneIsImported) {
  openWindow();
  chooseKind("CSV");
  chooseFile("artikel.csv", "Nr;Name\r\nA1;Kabel\r\nA2;Stecker\r\n");
  assign("Nr", "Artikelnummer");
  assign("Name", "Warengruppe");
  form()->lboxZuordnungen()->setCurrentRow(1);

  TfrmEditAusdruck* editor = commands->expressionForm();
  auto shown = whenModalShown("TfrmEditAusdruck", [&](QWidget*) {
    EXPECT_EQ(editor->windowTitle(), "Ausdruck bearbeiten");
    EXPECT_EQ(editor->targetLabel()->text(), "Warengruppe");
    EXPECT_EQ(editor->expressionBox()->toPlainText(), "Name");
    editor->expressionBox()->setPlainText("'Import|+Name");
    saveScreenshot(editor, "import_expression");
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    // Refused: the message, the log line, the row as it was, the dialog still open.
    EXPECT_EQ(shownMessages(), std::vector<std::string>({"Fehlerhafter Ausdruck"}));
    EXPECT_EQ(importMessageLog().lines(), std::vector<std::string>({"Fehlerhafter Ausdruck"}));
    EXPECT_EQ(form()->lboxZuordnungen()->item(1)->text(), "Name ---> Warengruppe");
    EXPECT_TRUE(editor->isVisible());
    editor->expressionBox()->setPlainText("'Import|'+Name");
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
  });
  form()->editExpressionAction()->trigger();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(form()->lboxZuordnungen()->item(1)->text(), "'Import|'+Name ---> Warengruppe");
  EXPECT_EQ(form()->lbImportZuord()->item(1)->text(), "'Import|'+Name");
  // The column the expression replaced does not come back.
  EXPECT_EQ(form()->lbImport()->count(), 0);

  // "Abbruch" leaves the row alone.
  shown = whenModalShown("TfrmEditAusdruck", [&](QWidget*) {
    editor->expressionBox()->setPlainText("Nr");
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
  });
  doubleClick(form()->lboxZuordnungen(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(form()->lboxZuordnungen()->item(1)->text(), "'Import|'+Name ---> Warengruppe");

  QTest::mouseClick(form()->importButton(), Qt::LeftButton);
  EXPECT_FALSE(form()->isVisible());
  QTest::mouseClick(commands->progressForm()->okButton(), Qt::LeftButton);
  EXPECT_EQ(groups("ProductGroup"), "Import|Kabel|Stecker");
  EXPECT_EQ(groups("Parent"), "0|1|1");
  EXPECT_EQ(articles("ItemNumber"), "A1|A2");
}

TEST_F(TextImportWindowTest, ConfigurationSavedAndLoadedThroughTheButtons) {
  openWindow();
  chooseKind("CSV");
  chooseFile("artikel.csv", "Nr;Name;Preis\r\nA1;Kabel;2\r\n");
  assign("Nr", "Artikelnummer");
  assign("Preis", "Preis");
  const std::string spec = dir.file("zuordnung.sbi");

  // The extension is added when the name has none.
  messages.fileAnswers = {dir.file("zuordnung")};
  QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
  const std::string saved = test::readFile(spec);
  EXPECT_EQ(saved.substr(0, saved.find("\r\n", 40) + 2),
            "Katalyx 2 Pro Import-Spezifikation\r\nCSV\r\n" + dir.file("artikel.csv") + "\r\n");

  // An existing file is replaced only after "OK".
  form()->lboxZuordnungen()->setCurrentRow(1);
  form()->deleteRowAction()->trigger();
  messages.fileAnswers = {spec};
  messages.answers = {Answer::Cancel};
  QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
  ASSERT_EQ(shownMessages(), std::vector<std::string>({"Diese Datei existiert bereits. Überschreiben?"}));
  EXPECT_EQ(messages.log.back().title, "Datei existiert");
  EXPECT_EQ(test::readFile(spec), saved);

  // Loading in a fresh opening restores the lists, the kind and the delimiter.
  form()->hide();
  openWindow();
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 0);
  messages.fileAnswers = {spec};
  QTest::mouseClick(form()->loadButton(), Qt::LeftButton);
  EXPECT_EQ(form()->cbxDatenquelle()->currentText(), "CSV");
  EXPECT_EQ(entries(form()->lboxZuordnungen()), QStringList({"Nr ---> Artikelnummer", "Preis ---> Preis"}));
  EXPECT_EQ(entries(form()->lbImport()), QStringList({"Name"}));
  EXPECT_EQ(form()->lbKatalog()->count(), 21);
  EXPECT_EQ(form()->lblImportTabelle()->text().toStdString(), dir.file("artikel.csv"));
  EXPECT_TRUE(form()->importButton()->isEnabled());
  EXPECT_TRUE(form()->lboxZuordnungen()->isEnabled());
  EXPECT_EQ(form()->setup().settings().delimiter(), ";");
  EXPECT_EQ(form()->setup().settings().columnNames(), std::vector<std::string>({"Nr", "Name", "Preis"}));

  // A file that is no configuration changes nothing.
  test::writeFile(dir.file("falsch.sbi"), "Katalyx 2 Pro Import-Spezifikation \r\nCSV\r\n");
  messages.fileAnswers = {dir.file("falsch.sbi")};
  messages.log.clear();
  QTest::mouseClick(form()->loadButton(), Qt::LeftButton);
  EXPECT_EQ(shownMessages(), std::vector<std::string>({"Dies ist keine gültige Import-Spezifikation!"}));
  EXPECT_EQ(form()->lboxZuordnungen()->count(), 2);

  QTest::mouseClick(form()->importButton(), Qt::LeftButton);
  QTest::mouseClick(commands->progressForm()->okButton(), Qt::LeftButton);
  EXPECT_EQ(articles("ItemNumber"), "A1");
  EXPECT_EQ(articles("Price"), "2");
}

TEST_F(TextImportWindowTest, ConfirmedStopKeepsTheLineInProgress) {
  std::string csv = "Nr\r\n";
  for (int i = 1; i <= 50; ++i) csv += "N" + std::to_string(i) + "\r\n";
  openWindow();
  chooseKind("CSV");
  chooseFile("viele.csv", csv);
  assign("Nr", "Artikelnummer");

  Timportcontrol* progress = commands->progressForm();
  // The first time the run lets events through, the user presses "Abbrechen" and says yes.
  QTimer::singleShot(0, progress, [&] {
    EXPECT_TRUE(progress->cancelButton()->isVisible());
    messages.answers = {Answer::Yes};
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
  });
  QTest::mouseClick(form()->importButton(), Qt::LeftButton);
  EXPECT_EQ(shownMessages(), std::vector<std::string>({"Wollen Sie den Import wirklich abbrechen ?"}));
  EXPECT_EQ(messages.log.back().title, "Abbruch");
  EXPECT_FALSE(progress->isVisible());
  EXPECT_FALSE(form()->isVisible());
  EXPECT_EQ(form()->lastRun().outcome, ImportRunResult::Outcome::Stopped);
  EXPECT_EQ(articles("ItemNumber"), "N1");
}

TEST_F(TextImportWindowTest, BadValueEndsTheRunAndKeepsTheWindowOpen) {
  openWindow();
  chooseKind("CSV");
  chooseFile("mengen.csv", "Nr;Menge\r\nA1;5,5\r\nA2;5.5\r\nA3;7\r\n");
  assign("Nr", "Artikelnummer");
  assign("Menge", "Staffelmenge 1");
  QTest::mouseClick(form()->importButton(), Qt::LeftButton);
  EXPECT_EQ(shownMessages(),
            std::vector<std::string>({"'5.5' ist kein gültiger Fließkommawert für Feld 'GraduateQty1'"}));
  EXPECT_TRUE(form()->isVisible());
  EXPECT_TRUE(form()->importButton()->isEnabled());
  EXPECT_EQ(commands->progressForm()->textLine()->text(), QStringLiteral("1 Datensätze importiert."));
  QTest::mouseClick(commands->progressForm()->okButton(), Qt::LeftButton);
  EXPECT_EQ(articles("ItemNumber"), "A1");
  EXPECT_EQ(articles("GraduateQty1"), "5,5");
  form()->hide();
}
