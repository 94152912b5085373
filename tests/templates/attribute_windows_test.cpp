// The window "Attributliste bearbeiten", its text editor and the six attribute boxes.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "attributes/attribute_form.h"
#include "attributes/text_edit_form.h"
#include "core/file_util.h"
#include "window_support.h"

namespace quarvel::test {
namespace {

// Exercises the attribute-list window TAttributForm against a real attributes folder and an
// AttributeBoxes object that holds six combo boxes. Each test writes list files, registers a
// whenDialog handler that drives the window once it is shown, and then calls editLists or the box
// popup, which opens the window and blocks until it closes. Afterwards the test checks the bytes
// on disk, what the boxes offer and the messages recorded in answers.log. The helpers read combo
// items and list values back as string lists, and press buttons by object name as a user would.
class AttributeWindowsTest : public WindowTest {
 protected:
  AttributeWindowsTest() {
    // The folder is made before AttributeBoxes receives its path; the failure test later creates a
    // subfolder inside it.
    makeFolders(folders.AttributesFolder);
    boxes = std::make_unique<AttributeBoxes>(folders.AttributesFolder, &window);
    for (int i = 0; i < 6; ++i) {
      // The boxes are children of window, so Qt deletes them with it; boxStorage only keeps the
      // raw pointers.
      boxStorage.push_back(new QComboBox(&window));
      boxes->addBox(boxStorage.back());
    }
  }
  void writeList(const std::string& name, const std::string& content) {
    writeFile(folders.AttributesFolder + name, content);
  }
  static QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  static QStringList values(TAttributForm* form) {
    QStringList out;
    for (int i = 0; i < form->valueList()->count(); ++i) out << form->valueList()->item(i)->text();
    return out;
  }
  // ASSERT_TRUE in a void helper leaves only the helper, so a missing button fails the test with
  // its name and the click is skipped.
  static void click(TAttributForm* form, const char* button) {
    QPushButton* b = form->button(button);
    ASSERT_TRUE(b) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Values go through the value box and "btnAdd" as typed input would; the box keeps its text
  // afterwards.
  static void addValue(TAttributForm* form, const QString& value) {
    form->valueBox()->setText(value);
    click(form, "btnAdd");
  }

  // Members are destroyed in reverse order, so boxes goes before window while its combo boxes
  // still exist.
  QWidget window;
  std::unique_ptr<AttributeBoxes> boxes;
  std::vector<QComboBox*> boxStorage;
};

TEST_F(AttributeWindowsTest, NewListFarbenIsOfferedInAllSixBoxes) {
  // The handler runs while editLists is blocked on the open window, so every check inside happens
  // with the window on screen.
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    EXPECT_EQ(form->listBox()->count(), 0);  // empty folder
    EXPECT_EQ(form->valueList()->count(), 0);
    // With no list chosen, adding is disabled.
    EXPECT_FALSE(form->button("btnAdd")->isEnabled());
    const QString name = "Farben";
    // Supplies the name for the prompt that "btnNew" opens.
    answerInput(&name);
    click(form, "btnNew");
    EXPECT_EQ(form->listBox()->currentText(), "Farben");
    for (const QString& v : {QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")}) addValue(form, v);
    EXPECT_EQ(values(form), (QStringList{"Rot", QStringLiteral("Grün"), "Blau"}));
    EXPECT_EQ(form->valueBox()->text(), "Blau");  // the value box keeps its text
    saveScreenshot(form, "attribute-form");
    click(form, "btnOK");
  });
  boxes->editLists();
  // Each value ends with CRLF, the last one too, and the umlaut is stored as a single byte.
  EXPECT_EQ(readFile(folders.AttributesFolder + "Farben"), "Rot\r\nGr\xFCn\r\nBlau\r\n");
  // All six boxes are refilled with the new list name.
  for (QComboBox* box : boxes->boxes()) EXPECT_EQ(items(box), QStringList{"Farben"});
  // OK saves without a question, so nothing is logged.
  EXPECT_TRUE(answers.log.empty());
}

TEST_F(AttributeWindowsTest, ButtonStatesAndValueCommands) {
  writeList("Farben", "Rot\r\nGr\xFCn\r\nBlau\r\n");
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    // Builds one digit per button in the order Change, Remove, Up, Down; "0100" means only Remove
    // is enabled.
    auto enabled = [&] {
      QString s;
      for (const char* b : {"btnChange", "btnRemove", "btnUp", "btnDown"}) s += form->button(b)->isEnabled() ? "1" : "0";
      return s;
    };
    EXPECT_EQ(enabled(), "0000");
    form->valueList()->item(0)->setSelected(true);
    EXPECT_EQ(enabled(), "1111");
    form->valueList()->item(2)->setSelected(true);
    EXPECT_EQ(enabled(), "0100");  // two selected: only "&Entfernen"

    form->valueList()->clearSelection();
    form->valueList()->item(2)->setSelected(true);
    // Moves "Blau" from row 2 to row 1, and the selection moves with it.
    click(form, "btnUp");
    EXPECT_EQ(values(form), (QStringList{"Rot", "Blau", QStringLiteral("Grün")}));
    EXPECT_TRUE(form->valueList()->item(1)->isSelected());
    const QString changed = "Dunkelblau";
    answerInput(&changed);
    // Replaces the selected row 1 ("Blau") with the answered text.
    click(form, "btnChange");
    // Moves row 1 to row 0, giving Dunkelblau, Rot, Grün; "Dunkelblau" stays selected, so the next
    // step selects two rows.
    form->dropValue(1, 0);  // what dragging it onto "Rot" does
    EXPECT_EQ(values(form), (QStringList{"Dunkelblau", "Rot", QStringLiteral("Grün")}));
    form->valueList()->item(2)->setSelected(true);
    click(form, "btnRemove");  // both selected values go
    EXPECT_EQ(values(form), QStringList{"Rot"});
    EXPECT_EQ(enabled(), "0000");
    // Closing asks; "No" leaves the file as it was.
    answers.answers = {Answer::No};
    click(form, "btnCancel");
  });
  boxes->editLists();
  // Confirms the question was asked before the file was left unchanged.
  EXPECT_EQ(answers.log.back().text, "\xC4nderungen speichern ?");
  EXPECT_EQ(readFile(folders.AttributesFolder + "Farben"), "Rot\r\nGr\xFCn\r\nBlau\r\n");
}

TEST_F(AttributeWindowsTest, SwitchingListsSavesWithoutAskingAndTypingGoesToTheValueBox) {
  writeList("Farben", "Rot\r\n");
  // A file written straight into the folder keeps its extension in the offered name, unlike lists
  // made in the window.
  writeList("Groessen.txt", "S\r\nM\r\n");  // copied in by hand: offered by its full name
  // The lists were written after construction, so the boxes have to read the folder again.
  boxes->refill();
  EXPECT_EQ(items(boxes->boxes()[0]), (QStringList{"Farben", "Groessen.txt"}));
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    EXPECT_EQ(form->listBox()->currentText(), "Farben");
    addValue(form, "Blau");
    form->listBox()->setFocus();
    // A key press in the list box does not select "Groessen.txt"; the window passes focus to the
    // value box instead.
    QTest::keyClick(form->listBox(), Qt::Key_G);  // ignored, focus moves on
    EXPECT_EQ(form->listBox()->currentText(), "Farben");
    EXPECT_EQ(form->focusWidget(), form->valueBox());
    form->listBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it to mimic choosing the list.
    emit form->listBox()->activated(1);
    // The switch has saved "Farben" without a question, as the empty log and the file bytes below
    // show.
    EXPECT_EQ(values(form), (QStringList{"S", "M"}));
    click(form, "btnOK");
  });
  boxes->editLists();
  EXPECT_EQ(readFile(folders.AttributesFolder + "Farben"), "Rot\r\nBlau\r\n");
  EXPECT_TRUE(answers.log.empty());
}

TEST_F(AttributeWindowsTest, PopupOfTheSecondBoxOpensTheArticlesList) {
  writeList("Farben", "Rot\r\n");
  writeList("Groessen", "S\r\nM\r\n");
  boxes->refill();
  QComboBox* second = boxes->boxes()[1];
  // Sets the edit text as an article's value would, so the popup opens the window on that list.
  second->setEditText("Groessen");  // the article's Attribute2
  QString openedOn;
  whenPopup([&](QWidget* popup) {
    if (auto* edit = popup->findChild<QAction*>("miEditAttributeLists")) {
      EXPECT_EQ(edit->text(), "Attributlisten bearbeiten...");
      edit->trigger();
    } else {
      ADD_FAILURE() << "no entry to edit the lists";
    }
    // The menu is closed so the window can open once it is gone.
    popup->close();
  });
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    openedOn = form->listBox()->currentText();
    EXPECT_EQ(values(form), (QStringList{"S", "M"}));
    click(form, "btnOK");
  });
  // The popup comes from the line edit's context-menu signal, not from the combo box itself.
  emit second->lineEdit()->customContextMenuRequested(QPoint(5, 5));
  QTest::qWait(300);  // the window opens once the menu is gone
  EXPECT_EQ(openedOn, "Groessen");
  EXPECT_EQ(second->currentText(), "Groessen");  // the box keeps the article's value
}

TEST_F(AttributeWindowsTest, AsTextEditsTheWholeList) {
  writeList("Farben", "Rot\r\n");
  // The source file is UTF-8 with LF line ends, unlike the list files.
  writeFile(dir.file("quelle.txt"), "Gelb\nGr\xC3\xBCn\n");
  // Answers the file dialog that the editor's load button opens.
  answers.fileAnswers = {dir.file("quelle.txt")};
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    addValue(form, "Blau");
    // The nested handler is registered inside the outer one and runs when "btnAsText" opens the
    // editor.
    whenDialog<TTextEdit>([&](TTextEdit* editor) {
      // The modified list was saved before the editor opened.
      EXPECT_EQ(editor->memo()->toPlainText(), "Rot\nBlau");
      saveScreenshot(editor, "attribute-text-editor");
      QTest::mouseClick(editor->loadButton(), Qt::LeftButton);
      EXPECT_EQ(editor->memo()->toPlainText(), QStringLiteral("Gelb\nGrün"));
      QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    });
    click(form, "btnAsText");
    // On OK the editor's lines replace the values in the window.
    EXPECT_EQ(values(form), (QStringList{"Gelb", QStringLiteral("Grün")}));
    click(form, "btnOK");
  });
  boxes->editLists();
  // The list is saved back in its own single-byte form with CRLF line ends.
  EXPECT_EQ(readFile(folders.AttributesFolder + "Farben"), "Gelb\r\nGr\xFCn\r\n");
}

TEST_F(AttributeWindowsTest, UnwritableListKeepsTheWindowOpen) {
  // A directory with the list's name makes writing the file fail.
  makeFolders(folders.AttributesFolder + "Kaputt");  // a folder where the file would go
  whenDialog<TAttributForm>([&](TAttributForm* form) {
    const QString name = "Kaputt";
    answerInput(&name);
    click(form, "btnNew");
    addValue(form, "x");
    click(form, "btnOK");
    // A failed save keeps the window open and reports the full path.
    EXPECT_TRUE(form->isVisible());
    // Guards against calling back() on an empty log.
    EXPECT_EQ(answers.log.empty() ? std::string() : answers.log.back().text, "Fehler beim Schreiben der Datei " + folders.AttributesFolder + "Kaputt");
    // Cancelling then asks about saving; "No" closes without trying again.
    answers.answers = {Answer::No};
    click(form, "btnCancel");
  });
  boxes->editLists();
}

}  // namespace
}  // namespace quarvel::test
