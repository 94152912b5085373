// The style template choice window and the windows of per-group templates, driven as a
// user would, on real folders and catalogue tables.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "templates/group_template_forms.h"
#include "templates/group_templates.h"
#include "templates/style_template_choice_form.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// The fixture's constructor writes four folders into the templates folder: two with preview text
// and a picture, "Leer" with neither, and "javascript", which the first test's expected list
// leaves out.
class StyleTemplateWindow : public ShopWindowTest {
 protected:
  StyleTemplateWindow() {
    makeTemplate(folders.TemplatesFolder + "Kontor/", "Kontor: ruhig und sachlich.", true);
    makeTemplate(folders.TemplatesFolder + "Fjord/", "Fjord: hell und luftig.\r\nZweite Zeile.", true);
    makeTemplate(folders.TemplatesFolder + "Leer/");
    makeTemplate(folders.TemplatesFolder + "javascript/");
  }
  // Runs the choice on `path`; `drive` works the open window and closes it.
  bool choose(std::string& path, std::function<void(TStyleTemplateForm*)> drive) {
    // The handler must be armed before choose, because whenModal finds the window only as the
    // active modal widget, and the drive function runs from its polling timer while choose waits.
    whenDialog<TStyleTemplateForm>(drive);
    // The same form member serves every choose call within one test.
    return form.choose(path, folders.TemplatesFolder);
  }
  // A radio button takes clicks on its circle and caption only, not on the rest of its width.
  static void clickRadio(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
  // Captions are collected in list order, so a comparison checks both which folders are listed and
  // how they are sorted.
  static QStringList entries(const TStyleTemplateForm* f) {
    QStringList names;
    for (int i = 0; i < f->templateList()->count(); ++i) names << f->templateList()->item(i)->text();
    return names;
  }
  // Constructed after the base fixture has pointed the app folders at the temporary folder, since
  // base classes are built before members.
  TStyleTemplateForm form;
};

// A path inside the templates folder opens list mode on that entry; picking row 0 and pressing OK
// returns Fjord's folder with a trailing separator.
TEST_F(StyleTemplateWindow, OpensOnTheChosenTemplateWithItsPreviews) {
  std::string path = folders.TemplatesFolder + "Kontor/";
  bool checked = false;
  // The flag proves the drive function reached its end; had the window never come, whenModal would
  // have failed the test and closed any open modal window.
  const bool ok = choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("- Vorlagen für den Shop wählen"));
    EXPECT_EQ(entries(f), (QStringList{"Fjord", "Kontor", "Leer"}));
    EXPECT_TRUE(f->listMode()->isChecked());
    EXPECT_TRUE(f->templateList()->isEnabled());
    EXPECT_FALSE(f->directoryField()->isEnabled());
    EXPECT_FALSE(f->browseButton()->isEnabled());
    EXPECT_EQ(f->templateList()->currentItem()->text(), "Kontor");
    EXPECT_EQ(f->previewText()->toPlainText(), "Kontor: ruhig und sachlich.");
    EXPECT_TRUE(f->previewPicture()->isVisible());
    saveScreenshot(f, "style_template_choice");

    // Another entry: its previews; one without preview files: nothing.
    f->templateList()->setCurrentRow(0);
    // Setting the current row by code, without a click, already refreshes the previews; the CRLF
    // written for Fjord comes back as a plain line feed.
    EXPECT_EQ(f->previewText()->toPlainText(), "Fjord: hell und luftig.\nZweite Zeile.");
    // Leer has neither preview file, so the text is emptied and the picture hidden rather than
    // left over from Fjord.
    f->templateList()->setCurrentRow(2);
    EXPECT_EQ(f->previewText()->toPlainText(), "");
    EXPECT_FALSE(f->previewPicture()->isVisible());
    // Back to Fjord, so OK returns its folder.
    f->templateList()->setCurrentRow(0);

    // The preview text is not a place to stay: the focus goes on to "Ok".
    f->previewText()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(f->okButton()->hasFocus());
    checked = true;
    f->okButton()->click();
  });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(ok);
  EXPECT_EQ(path, folders.TemplatesFolder + "Fjord/");
}

TEST_F(StyleTemplateWindow, DirectoryModeTakesTheTypedOrPickedFolder) {
  // makeTemplate returns the folder as passed, trailing separator included, here outside the
  // templates folder.
  const std::string own = makeTemplate(dir.path() + "eigene/Vorlage/", "Meine eigene Vorlage", true);
  std::string path = dir.path() + "anderswo/";
  // A path outside the templates folder opens directory mode, with the path in the field and no
  // list row current.
  choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_TRUE(f->directoryMode()->isChecked());
    EXPECT_TRUE(f->directoryField()->isEnabled());
    EXPECT_FALSE(f->templateList()->isEnabled());
    EXPECT_EQ(f->directoryField()->text().toStdString(), dir.path() + "anderswo/");
    EXPECT_EQ(f->templateList()->currentRow(), -1);

    // The folder picker returns a folder: it goes into the field and is previewed.
    answers.fileAnswers = {own.substr(0, own.size() - 1)};
    // The picker answer has no trailing separator and the field shows it that way, so the checks
    // append one before comparing.
    f->browseButton()->click();
    EXPECT_EQ(f->directoryField()->text().toStdString() + "/", own);
    EXPECT_EQ(f->previewText()->toPlainText(), "Meine eigene Vorlage");
    // "Abbrechen" in the picker keeps the field.
    answers.fileAnswers = {std::nullopt};
    // An empty picker answer leaves the field as it was.
    f->browseButton()->click();
    EXPECT_EQ(f->directoryField()->text().toStdString() + "/", own);
    saveScreenshot(f, "style_template_choice_directory");
    f->okButton()->click();
  });
  // OK returns the field's folder with the separator appended.
  EXPECT_EQ(path, own);

  // "Abbrechen" leaves the path alone.
  std::string before = path;
  choose(path, [&](TStyleTemplateForm* f) {
    f->directoryField()->setText("/woanders");
    f->cancelButton()->click();
  });
  EXPECT_EQ(path, before);
}

// An empty path on first use opens list mode on row 0; a templates subfolder typed without a
// separator comes back with one, and the next opening finds it in the list.
TEST_F(StyleTemplateWindow, AFolderOfTheTemplatesFolderTypedInOpensInListModeNextTime) {
  std::string path;
  choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_TRUE(f->listMode()->isChecked());  // first use: list mode
    EXPECT_EQ(f->templateList()->currentRow(), 0);
    clickRadio(f->directoryMode());
    EXPECT_TRUE(f->directoryField()->isEnabled());
    f->directoryField()->setText(QString::fromStdString(folders.TemplatesFolder + "Leer"));
    f->okButton()->click();
  });
  EXPECT_EQ(path, folders.TemplatesFolder + "Leer/");
  choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_TRUE(f->listMode()->isChecked());
    EXPECT_EQ(f->templateList()->currentItem()->text(), "Leer");
    f->cancelButton()->click();
  });

  // A path that names nothing keeps the mode of the last use.
  path = "/";
  // Switching to directory mode and then cancelling is still remembered: the next opening starts
  // in directory mode.
  choose(path, [&](TStyleTemplateForm* f) {
    clickRadio(f->directoryMode());
    f->cancelButton()->click();
  });
  choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_TRUE(f->directoryMode()->isChecked());
    clickRadio(f->listMode());
    EXPECT_EQ(f->templateList()->currentRow(), 0);  // clicking the list mode selects the first
    f->cancelButton()->click();
  });
}

// Without a templates folder the list is empty, one error message is logged, and OK on an empty
// field yields the separator alone.
TEST_F(StyleTemplateWindow, NoTemplatesFolderShowsTheErrorAndOkLeavesALoneSeparator) {
  std::filesystem::remove_all(folders.TemplatesFolder);
  std::string path;
  choose(path, [&](TStyleTemplateForm* f) {
    EXPECT_EQ(f->templateList()->count(), 0);
    f->okButton()->click();
  });
  ASSERT_EQ(answers.log.size(), 1u);
  EXPECT_EQ(answers.log[0].text, "Es wurden keine Stilvorlagen gefunden. Fehlercode: 2");
  EXPECT_EQ(path, "/");
}

// The drive function never presses OK: the double click on row 1, Kontor, must close the window
// and return that folder; the single click before it makes the row current.
TEST_F(StyleTemplateWindow, DoubleClickActsAsOk) {
  std::string path;
  choose(path, [&](TStyleTemplateForm* f) {
    QListWidget* list = f->templateList();
    const QRect cell = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  });
  EXPECT_EQ(path, folders.TemplatesFolder + "Kontor/");
}

// Uses the fixture's ProductGroups table; each test adds its own groups.
class GroupTemplateWindows : public ShopWindowTest {};

// Four groups, three of them nested: the grid shows each as its full path joined with "/", and
// Garten, a root group added last, sits in the last row.
TEST_F(GroupTemplateWindows, OverviewListsEveryGroupAndTheEditorStoresTheFile) {
  const long long house = addGroup("Haushalt");
  const long long lamps = addGroup("Lampen", house, "/vorlagen/lampen.htm");
  const long long table = addGroup("Tischlampen", lamps);
  addGroup("Garten");
  const std::string chosen = folders.TemplatesFolder + "tisch.htm";
  writeFile(chosen, "<html></html>");

  // Built before its handler is armed; exec at the end opens it, and the editor handlers are armed
  // inside its drive function, each just before the action that opens an editor.
  TGroupTemplatesForm overview(*tdm);
  bool driven = false;
  whenDialog<TGroupTemplatesForm>([&](TGroupTemplatesForm* o) {
    QTableWidget* grid = o->grid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Warengruppe");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Stilvorlage-Datei");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(2, 0)->text(), "Haushalt/Lampen/Tischlampen");
    EXPECT_EQ(grid->item(1, 1)->text(), "/vorlagen/lampen.htm");
    EXPECT_EQ(grid->item(3, 0)->text(), "Garten");
    // groupCountOfRow maps a grid row to the same Count key that addGroup returned.
    EXPECT_EQ(o->groupCountOfRow(2), table);
    saveScreenshot(o, "group_templates_overview");

    // "Entfernen", then "Abbrechen": nothing changes.
    grid->selectRow(1);
    whenDialog<TGroupTemplateForm>([&](TGroupTemplateForm* e) {
      EXPECT_EQ(e->groupPathLabel()->text(), "Haushalt/Lampen");
      EXPECT_EQ(e->fileField()->text(), "/vorlagen/lampen.htm");
      e->removeButton()->click();
      EXPECT_EQ(e->fileField()->text(), "");
      e->cancelButton()->click();
    });
    // The click blocks in the editor's own modal loop until its handler presses cancel.
    o->editButton()->click();
    // Remove only cleared the editor's field and cancel discarded that, so the grid keeps the old
    // file.
    EXPECT_EQ(grid->item(1, 1)->text(), "/vorlagen/lampen.htm");

    // A double click on a row; the file from the dialog; OK stores it.
    const QRect cell = grid->visualItemRect(grid->item(2, 0));
    // The cell rectangle is read before the editor is armed; the double click below opens the
    // editor for row 2.
    whenDialog<TGroupTemplateForm>([&](TGroupTemplateForm* e) {
      EXPECT_EQ(e->groupPathLabel()->text(), "Haushalt/Lampen/Tischlampen");
      answers.fileAnswers = {chosen};
      e->browseButton()->click();
      saveScreenshot(e, "group_template_editor");
      e->okButton()->click();
    });
    // A real double click: the press that selects the cell comes first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The grid row shows the chosen file; the table itself is checked only after the overview's
    // OK.
    EXPECT_EQ(grid->item(2, 1)->text().toStdString(), chosen);
    driven = true;
    o->okButton()->click();
  });
  overview.exec();
  EXPECT_TRUE(driven);
  EXPECT_EQ(groupTemplateFile(*tdm, table), chosen);
  EXPECT_EQ(groupTemplateFile(*tdm, lamps), "/vorlagen/lampen.htm");
}

// The editor is opened by group key: without a name it reads the label from the group table, and
// the second call passes the name; a typed path is stored even though no such file exists.
TEST_F(GroupTemplateWindows, EditorFromTheTreeStoresATypedPathAndRemoves) {
  const long long shoes = addGroup("Schuhe", 0, "/alt.htm");
  whenDialog<TGroupTemplateForm>([&](TGroupTemplateForm* e) {
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Stilvorlage für eine Warengruppe wählen"));
    EXPECT_EQ(e->groupPathLabel()->text(), "Schuhe");  // read from the group table
    e->fileField()->setText("/gibt/es/nicht.htm");
    e->okButton()->click();
  });
  EXPECT_TRUE(showGroupTemplateEditor(*tdm, shoes, nullptr));
  EXPECT_EQ(groupTemplateFile(*tdm, shoes), "/gibt/es/nicht.htm");

  whenDialog<TGroupTemplateForm>([&](TGroupTemplateForm* e) {
    // Remove followed by OK stores an empty file name.
    e->removeButton()->click();
    e->okButton()->click();
  });
  EXPECT_TRUE(showGroupTemplateEditor(*tdm, shoes, "Schuhe", nullptr));
  EXPECT_EQ(groupTemplateFile(*tdm, shoes), "");
}

TEST_F(GroupTemplateWindows, OverviewWithoutGroupsShowsTheHeaderAlone) {
  TGroupTemplatesForm overview(*tdm);
  whenDialog<TGroupTemplatesForm>([&](TGroupTemplatesForm* o) {
    EXPECT_EQ(o->grid()->rowCount(), 0);
    // No editor handler is armed, so the test relies on nothing opening; Escape then closes the
    // overview and lets exec return.
    o->editButton()->click();  // nothing to edit: nothing opens
    QTest::keyClick(o, Qt::Key_Escape);
  });
  overview.exec();
}

}  // namespace
}  // namespace quarvel::test
