// Attribute list files and the commands of the list window, on a real attribute folder.
#include "attributes/attribute_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_util.h"
#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {
namespace {

// The fixture runs an editor on an attributes folder inside the temp folder; dir is declared first
// so folder() is valid when editor is initialized, and the sink routes messages to answers for the
// whole test.
class AttributeListsTest : public ::testing::Test {
 protected:
  std::string folder() const { return dir.path() + "attributes/"; }
  void writeList(const std::string& fileName, const std::string& content) { writeFile(folder() + fileName, content); }
  // Values are joined by commas, with each selected one marked "*": "Rot*,Blau" means only the
  // first is selected.
  std::string values() const {
    std::string out;
    for (size_t i = 0; i < editor.values().size(); ++i)
      out += (i ? "," : "") + editor.values()[i] + (editor.isSelected(static_cast<int>(i)) ? "*" : "");
    return out;
  }
  // Empty string when nothing was logged.
  std::string lastMessage() const { return answers.log.empty() ? std::string() : answers.log.back().text; }

  TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  AttributeListEditor editor{folder()};
};

// A new list lives only in the editor until confirm, which writes each value as a CRLF-terminated
// line and clears the modified flag.
TEST_F(AttributeListsTest, NewListBecomesAThreeLineFileOnConfirm) {
  makeFolders(folder());
  editor.open();
  EXPECT_EQ(editor.currentName(), "");  // empty folder: no list, no values
  EXPECT_TRUE(editor.values().empty());
  // Without a current list nothing can be added.
  EXPECT_FALSE(editor.canAdd("Rot"));

  ASSERT_TRUE(editor.startNewList("Farben"));
  EXPECT_TRUE(editor.isModified());
  EXPECT_FALSE(fileExists(folder() + "Farben"));  // written at the next save only
  EXPECT_EQ(editor.shownNames(), std::vector<std::string>{"Farben"});
  for (const char* v : {"Rot", "Gr\xFCn", "Blau"}) editor.add(v);
  // Each added value comes out selected.
  EXPECT_EQ(values(), "Rot*,Gr\xFCn*,Blau*");
  EXPECT_TRUE(editor.confirm());
  EXPECT_EQ(readFile(folder() + "Farben"), "Rot\r\nGr\xFCn\r\nBlau\r\n");
  EXPECT_FALSE(editor.isModified());
  EXPECT_EQ(attributeListNames(folder()), std::vector<std::string>{"Farben"});
}

// Only files count as names, sorted without regard to case; a UTF-8 file name is reported in the
// same single-byte form as the others, and attributeListPath maps names back to the bytes on disk,
// ignoring case, and gives the UTF-8 spelling for a name with no file.
TEST_F(AttributeListsTest, NamesAreEveryFileSortedWithoutCase) {
  writeList("groessen.txt", "S\r\nM\r\n");
  writeList("Farben", "");
  writeList("\xC3\x9C" "bergr\xC3\xB6\xC3\x9F" "en", "XL\r\n");  // UTF-8 file name from a file manager
  writeList("alt\xE4", "1\r\n");                                  // a file named in an 8-bit code page
  writeList("Unterordner/innen", "x");
  const std::vector<std::string> expected{"alt\xE4", "Farben", "groessen.txt", "\xDC" "bergr\xF6\xDF" "en"};
  EXPECT_EQ(attributeListNames(folder()), expected);
  EXPECT_EQ(attributeListPath(folder(), "\xDC" "bergr\xF6\xDF" "en"), folder() + "\xC3\x9C" "bergr\xC3\xB6\xC3\x9F" "en");
  EXPECT_EQ(attributeListPath(folder(), "alt\xE4"), folder() + "alt\xE4");
  EXPECT_EQ(attributeListPath(folder(), "GROESSEN.TXT"), folder() + "groessen.txt");
  EXPECT_EQ(attributeListPath(folder(), "Neu\xE4"), folder() + "Neu\xC3\xA4");
}

TEST_F(AttributeListsTest, OpeningLoadsThePreselectedOrTheFirstList) {
  // Mixed CRLF and LF line ends, and a last line without one, are all split into values.
  writeList("Groessen.txt", "S\r\nM\nL");
  writeList("Farben", "Rot\r\n");
  editor.open();
  // With no preselection, the first name in sorted order is chosen and written back to
  // preselectedName.
  EXPECT_EQ(editor.preselectedName, "Farben");
  EXPECT_EQ(values(), "Rot");

  editor.preselectedName = "groessen.TXT";  // as an article may spell it
  editor.open();
  EXPECT_EQ(editor.currentName(), "Groessen.txt");
  EXPECT_EQ(values(), "S,M,L");

  editor.preselectedName = "../Farben";  // from article data: never leaves the folder
  editor.open();
  EXPECT_EQ(editor.currentName(), "Farben");
}

TEST_F(AttributeListsTest, ButtonStatesFollowTheSelection) {
  writeList("Farben", "Rot\r\nGr\xFCn\r\nBlau\r\n");
  editor.open();
  struct Case {
    std::vector<int> selection;
    bool change, remove, up, down;
  };
  // No selection disables every button; one middle value enables all four; two or more enable only
  // remove.
  for (const Case& c : std::vector<Case>{{{}, false, false, false, false},
                                         {{1}, true, true, true, true},
                                         {{0, 2}, false, true, false, false},
                                         {{0, 1, 2}, false, true, false, false}}) {
    editor.setSelection(c.selection);
    const auto s = editor.buttonStates();
    EXPECT_EQ(s.change, c.change) << c.selection.size();
    EXPECT_EQ(s.remove, c.remove) << c.selection.size();
    EXPECT_EQ(s.up, c.up) << c.selection.size();
    EXPECT_EQ(s.down, c.down) << c.selection.size();
  }
}

TEST_F(AttributeListsTest, ValueCommands) {
  writeList("Farben", "A\r\nB\r\nC\r\nD\r\n");
  editor.open();
  struct Step {
    const char* name;
    std::function<void()> run;
    const char* expected;
    bool modified;
  };
  // The steps run in order on one list, and each expectation is the state after its step; for
  // example, drag(0, 2) on B,A,C,D takes B out and puts it at index 2, giving A,C,B,D with the
  // selection following B, and add turns a line break into a space.
  const std::vector<Step> steps{
      {"up at the top stays", [&] { editor.setSelection({0}); editor.moveUp(); }, "A*,B,C,D", false},
      {"down", [&] { editor.moveDown(); }, "B,A*,C,D", true},
      {"down at the bottom stays", [&] { editor.setSelection({3}); editor.moveDown(); }, "B,A,C,D*", true},
      {"drag down onto C", [&] { editor.setSelection({0}); editor.drag(0, 2); }, "A,C,B*,D", true},
      {"drag up onto A", [&] { editor.drag(3, 0); }, "D*,A,C,B", true},
      {"drag below the last", [&] { editor.drag(0, 99); }, "A,C,B,D*", true},
      {"add keeps the selection", [&] { editor.setSelection({1}); editor.add("E\nF"); }, "A,C*,B,D,E F*", true},
      {"remove all selected", [&] { editor.removeSelected(); }, "A,B,D", true},
      {"change each selected",
       [&] {
         // The removal before left A,B,D; changing rows 0 and 2 doubles A and D and keeps both
         // selected.
         editor.setSelection({0, 2});
         editor.changeSelected([](const std::string& v) { return v + v; });
       },
       "AA*,B,DD*", true},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(values(), s.expected) << s.name;
    EXPECT_EQ(editor.isModified(), s.modified) << s.name;
  }
  // A change that returns the value as it was still counts as a change.
  EXPECT_TRUE(editor.save());
  editor.setSelection({1});
  editor.changeSelected([](const std::string& v) { return v; });
  EXPECT_TRUE(editor.isModified());
}

// Switching lists writes the pending value to the old file without any message, then loads the new
// list unmodified.
TEST_F(AttributeListsTest, SwitchingListsSavesTheModifiedOneWithoutAsking) {
  writeList("Farben", "Rot\r\n");
  writeList("Groessen", "S\r\n");
  editor.open();
  editor.add("Blau");
  EXPECT_TRUE(editor.choose("Groessen"));
  EXPECT_EQ(readFile(folder() + "Farben"), "Rot\r\nBlau\r\n");
  EXPECT_EQ(values(), "S");
  EXPECT_FALSE(editor.isModified());
  EXPECT_TRUE(answers.log.empty());
}

TEST_F(AttributeListsTest, BadNamesAreRefusedAndNothingLeavesTheFolder) {
  makeFolders(folder());
  editor.open();
  // An empty name means the input was cancelled: false, with no message.
  EXPECT_FALSE(editor.startNewList(""));  // cancelled input: silently nothing
  EXPECT_TRUE(answers.log.empty());
  // Each bad name, the 61-character one included, gives exactly one message, and
  // attributeListNameError agrees that it is bad.
  for (const char* bad : {"   ", ".", "..", "../ausserhalb", "a/b", "C:\\liste", "a..b", "Zeile\nZwei",
                          "123456789012345678901234567890123456789012345678901234567890x"}) {
    answers.log.clear();
    EXPECT_FALSE(editor.startNewList(bad)) << bad;
    EXPECT_EQ(answers.log.size(), 1u) << bad;
    EXPECT_FALSE(attributeListNameError(bad).empty()) << bad;
  }
  EXPECT_FALSE(editor.hasCurrentList());
  // Spaces around a name and a single dot inside it are allowed.
  for (const char* good : {"Farben", "Gr\xF6\xDF" "en (EU)", "Gr\xF6\xDF" "en.txt", " mit Leerzeichen "})
    EXPECT_EQ(attributeListNameError(good), "") << good;
  // Only attributes/ exists in the temp folder, so no refused name created anything.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // just attributes/
}

// A new list named like an existing file, ignoring case, opens that file unmodified instead of
// starting an empty list.
TEST_F(AttributeListsTest, NewListTakesOverAFileOfThatName) {
  writeList("Farben", "Rot\r\n");
  writeList("Groessen", "S\r\n");
  editor.open();
  ASSERT_TRUE(editor.startNewList("groessen"));
  EXPECT_EQ(editor.currentName(), "Groessen");
  EXPECT_EQ(values(), "S");
  EXPECT_FALSE(editor.isModified());
}

TEST_F(AttributeListsTest, WriteErrorKeepsTheModifiedFlagAndTheList) {
  writeList("Farben", "Rot\r\n");
  // A folder named Kaputt makes writing a list file of that name fail.
  makeFolders(folder() + "Kaputt");  // a folder where the list file would go
  editor.open();
  editor.add("Blau");
  ASSERT_TRUE(editor.saveIfModified());  // "&Neu..." saves before it asks for the name
  ASSERT_TRUE(editor.startNewList("Kaputt"));
  // Only "Farben" was saved; the new list cannot be.
  EXPECT_EQ(readFile(folder() + "Farben"), "Rot\r\nBlau\r\n");
  editor.add("x");
  EXPECT_FALSE(editor.confirm());
  EXPECT_EQ(lastMessage(), "Fehler beim Schreiben der Datei " + folder() + "Kaputt");
  EXPECT_TRUE(editor.isModified());
  // Switching away must not throw the values away.
  EXPECT_FALSE(editor.choose("Farben"));
  EXPECT_EQ(editor.currentName(), "Kaputt");
  EXPECT_EQ(values(), "x*");
  // prepareTextEdit must save first, so while the write fails it returns nothing.
  EXPECT_FALSE(editor.prepareTextEdit().has_value());
  // Closing asks; Cancel stays, Yes fails again and stays, No closes.
  answers.answers = {Answer::Cancel, Answer::Yes, Answer::No};
  EXPECT_FALSE(editor.cancel());
  EXPECT_FALSE(editor.cancel());
  EXPECT_TRUE(editor.cancel());
  EXPECT_EQ(answers.log.back().text, "\xC4nderungen speichern ?");
}

// cancel asks only when there are changes; Yes saves before closing.
TEST_F(AttributeListsTest, CancelAsksOnlyWhenModified) {
  writeList("Farben", "Rot\r\n");
  editor.open();
  EXPECT_TRUE(editor.cancel());
  EXPECT_TRUE(answers.log.empty());
  editor.add("Blau");
  answers.answers = {Answer::Yes};
  EXPECT_TRUE(editor.cancel());
  EXPECT_EQ(readFile(folder() + "Farben"), "Rot\r\nBlau\r\n");
}

TEST_F(AttributeListsTest, DeletingAList) {
  writeList("Farben", "Rot\r\n");
  writeList("Groessen", "S\r\n");
  editor.preselectedName = "Groessen";
  editor.open();
  ASSERT_TRUE(editor.choose("Farben"));
  // Answers are taken in order: No keeps the file; Yes deletes it, and the editor falls back to
  // the preselected list.
  answers.answers = {Answer::No, Answer::Yes};
  EXPECT_FALSE(editor.deleteCurrentList());
  EXPECT_TRUE(fileExists(folder() + "Farben"));
  EXPECT_TRUE(editor.deleteCurrentList());
  EXPECT_EQ(answers.log.back().text, "Attributliste wirklich l\xF6schen?");
  EXPECT_FALSE(fileExists(folder() + "Farben"));
  EXPECT_EQ(editor.currentName(), "Groessen");  // the preselected list

  // The preselected list itself: the first remaining list follows; its unsaved changes
  // do not bring the file back.
  writeList("Anders", "1\r\n");
  // readNames picks up Anders, which was written after open.
  editor.readNames();
  // The delete drops this pending value on Groessen, so confirm has nothing to write.
  editor.add("M");
  answers.answers = {Answer::Yes};
  EXPECT_TRUE(editor.deleteCurrentList());
  EXPECT_EQ(editor.currentName(), "Anders");
  EXPECT_FALSE(editor.isModified());
  EXPECT_TRUE(editor.confirm());
  EXPECT_FALSE(fileExists(folder() + "Groessen"));

  // A new list that was never saved: the file system's complaint, nothing deleted.
  ASSERT_TRUE(editor.startNewList("Neu"));
  answers.answers = {Answer::Yes};
  EXPECT_FALSE(editor.deleteCurrentList());
  EXPECT_NE(lastMessage().find("kann nicht gel\xF6scht werden"), std::string::npos);
  EXPECT_EQ(editor.currentName(), "Neu");
  EXPECT_TRUE(fileExists(folder() + "Anders"));
}

TEST_F(AttributeListsTest, TextEditorFiles) {
  writeList("Farben", "Rot\r\n");
  editor.open();
  editor.add("Blau");
  // The returned path is the current list's file, which already holds Blau.
  const auto path = editor.prepareTextEdit();  // saves first
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(readAttributeListFile(*path), (std::vector<std::string>{"Rot", "Blau"}));
  // A missing file reads as no values.
  EXPECT_TRUE(readAttributeListFile(folder() + "fehlt").empty());

  writeFile(dir.file("quelle.txt"), "Gr\xC3\xBCn\nGelb\n");  // UTF-8 from any editor
  // Each loadAttributeListText call takes the next file answer; the second names a missing file
  // and fails with a message.
  answers.fileAnswers = {dir.file("quelle.txt"), dir.file("fehlt.txt")};
  const auto loaded = loadAttributeListText();
  ASSERT_TRUE(loaded.has_value());
  // The UTF-8 source comes back in the single-byte form the editor shows.
  EXPECT_EQ(*loaded, (std::vector<std::string>{"Gr\xFCn", "Gelb"}));
  EXPECT_FALSE(loadAttributeListText().has_value());
  EXPECT_EQ(lastMessage(), "Fehler beim Lesen der Datei");

  // After writing over the list file, load shows the loaded values, none of them selected.
  EXPECT_TRUE(writeAttributeListFile(*path, *loaded));
  editor.load(editor.currentName());
  EXPECT_EQ(values(), "Gr\xFCn,Gelb");
  // writeAttributeListFile does not create folders: a missing one makes it fail, with the path in
  // the message.
  EXPECT_FALSE(writeAttributeListFile(dir.file("kein/ordner"), {"x"}));
  EXPECT_EQ(lastMessage(), "Fehler beim Schreiben der Datei " + dir.file("kein/ordner"));
}

}  // namespace
}  // namespace quarvel::test
