// Attribute lists: the named value lists an article offers as choices (a colour, a size).
// A list is one file in the attribute folder, named exactly as the list, one value per
// line, Windows-1252 text with CR LF; every file there counts, subfolders do not.
// Article fields Attribute1 to Attribute3 hold list names.
//
// List names are Windows-1252 text. On disk a name is stored in its UTF-8 form; files
// named in an 8-bit code page (copied from elsewhere) are found by their bytes as well.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The list names: all files of `folder`, sorted without regard to case.
std::vector<std::string> attributeListNames(const std::string& folder);
// The file of list `name`: the existing file of that name (exact spelling first, then
// without regard to case), else where a new list of that name is written.
std::string attributeListPath(const std::string& folder, std::string_view name);
// Why `name` cannot name a list file (it could leave the folder or never be found again
// through an article field); "" when it can.
std::string attributeListNameError(std::string_view name);

// The window "Attributliste bearbeiten" without its controls: the current list, its
// values with their selection, the modified flag, and every command.
//
// States: no current list (empty folder) -> a current list, unmodified -> modified (any
// change of the values) -> unmodified again by save() or load(). A failed save keeps the
// modified flag, and the commands that save first then stop.
class AttributeListEditor {
 public:
  explicit AttributeListEditor(std::string folder);

  const std::string& folder() const { return folder_; }
  // The list names as last read from the folder.
  const std::vector<std::string>& names() const { return names_; }
  // The names for the selection box: the folder's names plus the current list when it
  // has no file yet.
  std::vector<std::string> shownNames() const;
  void readNames();

  // Set by the main window's attribute boxes; kept from one opening to the next.
  std::string preselectedName;

  const std::string& currentName() const { return currentName_; }
  bool hasCurrentList() const { return !currentName_.empty(); }
  std::string currentPath() const;
  const std::vector<std::string>& values() const { return values_; }
  bool isModified() const { return modified_; }

  // Opening the window: reads the names, takes the first list when none is preselected
  // (or the preselected name cannot name a list) and loads it.
  void open();
  // Makes `name` the current list and reads its values; a file that cannot be read gives
  // no values and leaves the modified flag as it was.
  void load(std::string_view name);
  // Writes the values to the current list's file; on failure shows "Fehler beim
  // Schreiben der Datei " + path and keeps the modified flag. Reads the names again.
  bool save();
  bool saveIfModified() { return !modified_ || save(); }

  // Choosing another list in the selection box: saves a modified list first, then loads
  // `name`. False (current list unchanged) when the save failed.
  bool choose(std::string_view name);
  // "&Neu..." after the name was asked for (the caller saves first, see saveIfModified):
  // an empty name does nothing, an unusable one is refused with a message; otherwise
  // the name becomes the current, modified list, loaded when its file exists.
  bool startNewList(std::string_view name);
  // "&Löschen": asks, deletes the current list's file, reads the names again and loads
  // the preselected list (the first one when none is preselected or it was deleted).
  bool deleteCurrentList();

  // ---- values ------------------------------------------------------------------------
  bool isSelected(int index) const;
  std::vector<int> selection() const;
  void setSelection(const std::vector<int>& indexes);
  void setSelected(int index, bool selected);
  int selectedCount() const;

  struct ButtonStates {
    bool change = false, remove = false, up = false, down = false;
  };
  // With none selected all four are off, with one all on, with more only "&Entfernen".
  ButtonStates buttonStates() const;
  // "Hin&zufügen" is offered while the value box holds text and a list is current.
  bool canAdd(std::string_view text) const;

  void add(std::string_view value);  // appended and selected in addition
  void removeSelected();
  void moveUp();    // the single selected value, with the one above
  void moveDown();  // with the one below
  // "&Ändern...": each selected value is replaced by what `ask` returns for it.
  void changeSelected(const std::function<std::string(const std::string&)>& ask);
  // Drag of the single selected value onto the value at `target` (past the end: last).
  void drag(int from, int target);

  // "Als Text...": saves a modified list first; the file to edit, nullopt when there is
  // no current list or the save failed. Afterwards call load(currentName()) on "OK".
  std::optional<std::string> prepareTextEdit();
  // "OK": saves a modified list; true when the window may close.
  bool confirm();
  // "Abbrechen" or closing: for a modified list asks "Änderungen speichern ?" (Yes, No,
  // Cancel); true when the window may close.
  bool cancel();

 private:
  void markModified() { modified_ = true; }
  int singleSelected() const;

  std::string folder_;
  std::vector<std::string> names_;
  std::string currentName_;
  std::vector<std::string> values_;
  std::vector<bool> selected_;
  bool modified_ = false;
};

// The list file's lines for the text editor TTextEdit: "" when it cannot be read.
std::vector<std::string> readAttributeListFile(const std::string& path);
// TTextEdit's "OK": writes the lines (CR LF); false after "Fehler beim Schreiben der Datei ".
bool writeAttributeListFile(const std::string& path, const std::vector<std::string>& lines);
// TTextEdit's "Laden...": the file dialog "Attributliste laden", then the file's lines;
// nullopt when cancelled or after "Fehler beim Lesen der Datei".
std::optional<std::vector<std::string>> loadAttributeListText();

}  // namespace quarvel
