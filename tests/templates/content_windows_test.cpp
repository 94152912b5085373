// The content editor, the keyword list window and the content list bindings, offscreen.
#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/content_forms/content_assign_form.h"
#include "catalogue/content_forms/content_edit_form.h"
#include "catalogue/content_forms/content_list_form.h"
#include "catalogue/content_forms/content_tags_form.h"
#include "catalogue/content_pool.h"
#include "core/qt_text.h"
#include "window_support.h"

namespace quarvel::test {
namespace {

// Tests the content windows offscreen, each hosted in a small page built by the test.
// ContentListBinding fills a name list and a read-only text view from ContentPool and opens
// TContentEditForm from its popup; TContentTagsForm edits ContentTags in a grid;
// ContentAssignBinding shows the keywords of one group in a tree and assigns contents dropped onto
// them. Contents and keywords are stored with saveContent and appendKeyword first, then the
// windows are driven by whenDialog handlers registered before the call that opens them, and the
// tables are checked afterwards.
class ContentWindowsTest : public WindowTest {
 protected:
  void addContent(const std::string& name, const std::string& text) {
    // The text is stored as a single line.
    ASSERT_TRUE(saveContent(tdm->ContentPool, ContentTarget::New, name, {text}));
  }
  QStringList listed(QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
  }
};

// The settings page "Texte": names above, the current text below.
TEST_F(ContentWindowsTest, TextsPageListsAndEditsTheContents) {
  addContent("Versand", "frei Haus");
  addContent("Kopf", "<h1>Tee</h1>");
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* names = new QListWidget(&page);
  auto* text = new QPlainTextEdit(&page);
  layout->addWidget(names);
  layout->addWidget(text);
  // The binding fills the names in name order and shows the current content's text below.
  ContentListBinding binding(*tdm, names, text);
  EXPECT_EQ(listed(*names), (QStringList{"Kopf", "Versand"}));
  names->setCurrentRow(1);
  EXPECT_EQ(text->toPlainText(), "frei Haus");
  // The text view is read-only; changes go through the editor.
  EXPECT_TRUE(text->isReadOnly());

  // "&Neu...": a new content with a picture inserted at the caret.
  TContentEditForm::setPictureChooser([](QWidget*) { return std::optional<std::string>("a.jpg"); });
  whenDialog<TContentEditForm>([&](TContentEditForm* editor) {
    // A new content starts with focus on the empty name field.
    EXPECT_EQ(editor->focusWidget(), editor->nameField());
    EXPECT_EQ(editor->nameField()->text(), "");
    editor->nameField()->setText(QStringLiteral("Grüße"));
    editor->memo()->setPlainText("Hallo  Welt");
    QTextCursor caret = editor->memo()->textCursor();
    caret.setPosition(6);
    // Selects the second of the two blanks; the picture text replaces the selection, leaving one
    // blank before it.
    caret.setPosition(7, QTextCursor::KeepAnchor);  // one of the two blanks selected
    editor->memo()->setTextCursor(caret);
    editor->addPicture();
    EXPECT_EQ(editor->memo()->toPlainText(), "Hallo <img src=\"images/a.jpg\">Welt");
    // The inserted picture text stays selected.
    EXPECT_EQ(editor->memo()->textCursor().selectedText(), "<img src=\"images/a.jpg\">");
    saveScreenshot(editor, "content-editor");
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  });
  // Opens the editor through the popup action found by object name.
  binding.popup()->findChild<QAction*>("miNewContent")->trigger();
  TContentEditForm::setPictureChooser(nullptr);

  EXPECT_EQ(listed(*names), (QStringList{QStringLiteral("Grüße"), "Kopf", "Versand"}));
  // Found by its upper-case name: the lookup folds umlauts too.
  ASSERT_TRUE(locateContent(tdm->ContentPool, "GR\xDC\xDF" "E"));
  EXPECT_EQ(tdm->ContentPool["Text"].asString(), "Hallo <img src=\"images/a.jpg\">Welt");
  // The new content becomes the current item.
  EXPECT_EQ(names->currentItem()->text(), QStringLiteral("Grüße"));
  page.resize(320, 360);
  saveScreenshot(&page, "content-texts-page");
}

TEST_F(ContentWindowsTest, EditorImportsRefusesATakenNameAndCancels) {
  addContent("Versand", "frei Haus");
  addContent("Kopf", "alt");
  // ContentTarget::Current edits the located record, so the editor opens on "Kopf".
  ASSERT_TRUE(locateContent(tdm->ContentPool, "Kopf"));
  writeFile(dir.file("kopf.html"), "<h1>Gr\xC3\xBCntee</h1>\n<p>neu</p>\n");
  // Answers the file dialog of the import button.
  answers.fileAnswers = {dir.file("kopf.html")};
  whenDialog<TContentEditForm>([&](TContentEditForm* editor) {
    EXPECT_EQ(editor->nameField()->text(), "Kopf");
    QTest::mouseClick(editor->importButton(), Qt::LeftButton);
    // The UTF-8 file is read in and its final line end dropped.
    EXPECT_EQ(editor->memo()->toPlainText(), QStringLiteral("<h1>Grüntee</h1>\n<p>neu</p>"));
    editor->nameField()->setText("VERSAND");
    // "VERSAND" is taken without regard to case, so OK is refused with one message.
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);  // refused: stays open
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(answers.log.size(), 1u);
    editor->nameField()->setText("Kopf");
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  });
  // exec returns true when the editor is closed with OK.
  EXPECT_TRUE(TContentEditForm::exec(*tdm, ContentTarget::Current, nullptr));
  // Stored with CRLF between lines and the umlaut as a single byte.
  EXPECT_EQ(tdm->ContentPool["Text"].asString(), "<h1>Gr\xFCntee</h1>\r\n<p>neu</p>");

  whenDialog<TContentEditForm>([&](TContentEditForm* editor) {
    editor->memo()->setPlainText("verworfen");
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
  });
  // Cancel returns false and leaves the stored text unchanged.
  EXPECT_FALSE(TContentEditForm::exec(*tdm, ContentTarget::Current, nullptr));
  EXPECT_EQ(tdm->ContentPool["Text"].asString(), "<h1>Gr\xFCntee</h1>\r\n<p>neu</p>");
}

TEST_F(ContentWindowsTest, KeywordListWindowEditsTheKeywords) {
  appendKeyword(tdm->ContentTags, "Kopf");
  appendKeyword(tdm->ContentTags, "Fuss");
  whenDialog<TContentTagsForm>([&](TContentTagsForm* form) {
    QTableWidget* grid = form->grid();
    EXPECT_EQ(grid->rowCount(), 2);
    // Editing the cell renames the second keyword.
    grid->item(1, 0)->setText(QStringLiteral("Fußzeile"));
    // The navigator button is found by this text; inserting adds a row and opens a cell editor.
    QTest::mouseClick(form->navigatorButton(QStringLiteral("Datensatz einfügen")), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 3);
    // The open cell editor is a line edit inside the grid's viewport.
    if (auto* editor = grid->viewport()->findChild<QLineEdit*>())
      editor->setText("Versand");
    else
      ADD_FAILURE() << "no cell editor";
    saveScreenshot(form, "content-keyword-list");
    QTest::mouseClick(form->findChild<QPushButton*>("btnOk"), Qt::LeftButton);  // posts the open edit
  });
  TContentTagsForm::exec(*tdm, nullptr);
  std::string keywords;
  for (const auto& row : keywordRows(tdm->ContentTags)) keywords += row.keyword + " ";
  // Rows keep the order they were added in.
  EXPECT_EQ(keywords, "Kopf Fu\xDFzeile Versand ");

  // Deleting a row asks first; "Yes" is queued.
  answers.answers = {Answer::Yes};
  whenDialog<TContentTagsForm>([&](TContentTagsForm* form) {
    form->grid()->setCurrentCell(0, 0);
    QTest::mouseClick(form->navigatorButton(QStringLiteral("Datensatz löschen")), Qt::LeftButton);
    EXPECT_EQ(form->grid()->rowCount(), 2);
    // accept() closes the window without the OK button.
    form->accept();
  });
  TContentTagsForm::exec(*tdm, nullptr);
  // The deletion reached the table.
  EXPECT_EQ(tdm->ContentTags.recordCount(), 2);
}

TEST_F(ContentWindowsTest, DroppingAContentOnAKeywordAssignsItOnce) {
  const long long tee = addGroup("Tee");
  addContent("VersandTee", "per Bote");
  addContent("Versand", "frei");
  appendKeyword(tdm->ContentTags, "Versand");
  appendKeyword(tdm->ContentTags, "Kopf");
  // The stored keyword differs in case, so the binding must match it without regard to case.
  assignContent(tdm->KatTags, tee, "VERSAND", "Versand");  // stored in other letter case

  QWidget page;
  auto* keywords = new QTreeWidget(&page);
  auto* contents = new QListWidget(&page);
  auto* text = new QPlainTextEdit(&page);
  auto* layout = new QGridLayout(&page);
  layout->addWidget(keywords, 0, 0);
  layout->addWidget(contents, 0, 1);
  layout->addWidget(text, 1, 0, 1, 2);
  ContentAssignBinding binding(*tdm, keywords, contents, text);
  page.resize(500, 300);
  page.show();
  // Before a group is set, the tree has no header text and no rows.
  EXPECT_EQ(keywords->headerItem()->text(0), "");  // no group selected
  EXPECT_EQ(keywords->topLevelItemCount(), 0);
  binding.setGroup(tee);
  ASSERT_EQ(keywords->topLevelItemCount(), 2);
  EXPECT_EQ(keywords->headerItem()->text(0), "Keyword");
  EXPECT_EQ(keywords->headerItem()->text(1), "Content");
  EXPECT_EQ(keywords->topLevelItem(0)->text(1), "Versand");
  // An unassigned keyword shows its own name as the content.
  EXPECT_EQ(keywords->topLevelItem(1)->text(1), "Kopf");  // unassigned: the keyword itself

  // Dropping onto the keyword line; below the lines nothing may be dropped.
  QTreeWidgetItem* versand = keywords->topLevelItem(0);
  const QPoint at = keywords->visualItemRect(versand).center();
  // A point near the bottom of the viewport lies below both rows, so the drop is refused.
  EXPECT_FALSE(binding.dropContent(QPoint(5, keywords->viewport()->height() - 2), "Versand"));
  // The drop replaces the existing row rather than adding one, so one row remains.
  EXPECT_TRUE(binding.dropContent(at, "VersandTee"));
  EXPECT_EQ(versand->text(1), "VersandTee");
  EXPECT_EQ(tdm->KatTags.recordCount(), 1);
  EXPECT_EQ(contentNameForKeyword(tdm->KatTags, tee, "Versand"), "VersandTee");
  saveScreenshot(&page, "content-assign-page");

  // Del removes it; removing again only resets the line.
  keywords->setCurrentItem(versand);
  // Delete removes the assignment and the line falls back to the keyword name.
  QTest::keyClick(keywords, Qt::Key_Delete);
  EXPECT_EQ(versand->text(1), "Versand");
  EXPECT_EQ(tdm->KatTags.recordCount(), 0);
  // Removing again changes nothing but the line.
  binding.removeAssignment();
  EXPECT_EQ(versand->text(1), "Versand");

  binding.setGroup(std::nullopt);  // the root: nothing can be dropped
  // Without a group no drop is accepted, even on a row's position.
  EXPECT_FALSE(binding.canDropAt(at));
}

}  // namespace
}  // namespace quarvel::test
