/*
 * Keeps attribute lists as text files in one folder, each file one list and each line one value.
 * List names are held in Windows-1252, while file names on disk may be UTF-8 or raw bytes. The
 * free functions list, check and locate the files, and attributeListPath resolves a name to a file
 * in three steps. AttributeListEditor holds the current list's name, its values, one selection
 * flag per value and a modified flag. Choosing another list, opening the text editor and OK all go
 * through saveIfModified, while cancel asks first; the last three functions serve the separate
 * text editor.
 */
#include "attributes/attribute_lists.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "catalogue/content_pool.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

namespace {

// Article fields Attribute1 to Attribute3 hold this many characters.
constexpr size_t kListNameWidth = 60;

// A list as it is shown (name) and the directory entry it came from; the two differ when the file
// name was UTF-8.
struct ListFile {
  std::string name;      // Windows-1252
  std::string diskName;  // as stored in the folder
};

// A file name that is UTF-8 for characters Windows-1252 has is shown as those
// characters; any other name is taken byte for byte.
std::string nameOfDiskName(const std::string& diskName) {
  const std::string converted = utf8ToCp1252(diskName);
  return cp1252ToUtf8(converted) == diskName ? converted : diskName;
}

std::vector<ListFile> listFiles(const std::string& folder) {
  std::vector<ListFile> files;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  while (dirent* entry = ::readdir(dir)) {
    const std::string diskName = entry->d_name;
    if (diskName == "." || diskName == "..") continue;
    // Only entries that fileExists accepts are listed. folder must end in a separator, as the
    // editor's folder_ does.
    if (!fileExists(folder + diskName)) continue;
    files.push_back({nameOfDiskName(diskName), diskName});
  }
  ::closedir(dir);
  // Sorted ignoring case, with byte order breaking ties, so names that differ only in case, such
  // as "abc" and "ABC", always come out in the same order.
  std::sort(files.begin(), files.end(), [](const ListFile& a, const ListFile& b) {
    const int c = compareTextIgnoreCase(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return files;
}

// A name that stays inside the folder. Names of files already in the folder always are.
bool staysInFolder(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Values are lines of the file: a line break inside one would split it.
std::string oneLine(std::string_view value) {
  // For example, "a\r\nb" becomes "a  b", with two spaces.
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string displayPath(const std::string& path) { return utf8ToCp1252(path); }

std::string withCrLf(const std::vector<std::string>& lines) {
  std::string content;
  // Every line, the last one included, ends in CR LF; a list with no values gives an empty file.
  for (const auto& line : lines) content += line + "\r\n";
  return content;
}

std::string deleteFailure(int error) {
  switch (error) {
    case ENOENT: return "Die Datei ist nicht vorhanden.";
    case EACCES:
    case EPERM:
    case EROFS: return "Zugriff verweigert.";
    case EISDIR: return "Es handelt sich um einen Ordner.";
    case EBUSY: return "Die Datei wird von einem anderen Programm verwendet.";
    // Any other error code falls back to the system's own message text.
    default: return std::strerror(error);
  }
}

}  // namespace

std::vector<std::string> attributeListNames(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& f : listFiles(folder)) names.push_back(std::move(f.name));
  return names;
}

std::string attributeListPath(const std::string& folder, std::string_view name) {
  // Tried in order: the UTF-8 file name, the raw bytes, then any file whose shown name matches
  // ignoring case. If none is found, the UTF-8 name is returned, so a new list is written under a
  // UTF-8 file name.
  const std::string utf8 = cp1252ToUtf8(name);
  if (fileExists(folder + utf8)) return folder + utf8;
  const std::string raw(name);
  if (fileExists(folder + raw)) return folder + raw;
  for (const ListFile& f : listFiles(folder))
    if (sameText(f.name, name)) return folder + f.diskName;
  return folder + utf8;
}

std::string attributeListNameError(std::string_view name) {
  // Returns the first problem found as a message, or an empty string when the name can be used;
  // blank or whitespace-only names are refused first.
  if (trim(name).empty()) return "Bitte geben Sie einen Namen für die Attributliste ein.";
  // Bytes below 0x20 count as control characters; Windows-1252 letters above 0x7F are allowed.
  const bool controlCharacter =
      std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (!staysInFolder(name) || controlCharacter || name.find_first_of("\\:") != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return "Der Name \"" + std::string(name) +
           "\" kann nicht als Dateiname einer Attributliste verwendet werden. Ein Name darf die Zeichen "
           "/ \\ : und .. sowie Steuerzeichen nicht enthalten.";
  // The length is counted in bytes, which for Windows-1252 are characters: 60 passes and 61 is
  // refused.
  if (name.size() > kListNameWidth)
    return "Der Name einer Attributliste darf höchstens " + std::to_string(kListNameWidth) +
           " Zeichen lang sein, mehr nimmt ein Artikel nicht auf.";
  return {};
}

// ---- AttributeListEditor --------------------------------------------------------------

AttributeListEditor::AttributeListEditor(std::string folder) : folder_(withTrailingSeparator(folder)) {}

void AttributeListEditor::readNames() { names_ = attributeListNames(folder_); }

std::vector<std::string> AttributeListEditor::shownNames() const {
  std::vector<std::string> shown = names_;
  // A current list that has no file yet (a new one) is still offered. It goes before the first
  // name that sorts after it ignoring case, e.g. "Marken" between "Farben" and "Stoffe", or at the
  // end.
  if (hasCurrentList() && std::find(shown.begin(), shown.end(), currentName_) == shown.end()) {
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [&](const std::string& n) { return compareTextIgnoreCase(n, currentName_) > 0; });
    shown.insert(at, currentName_);
  }
  return shown;
}

std::string AttributeListEditor::currentPath() const { return attributeListPath(folder_, currentName_); }

void AttributeListEditor::open() {
  readNames();
  // A flag left from the last opening (closed with "No") must not save over a list now.
  modified_ = false;
  // A preselected name that is empty or could leave the folder falls back to the first list, or to
  // none when the folder is empty.
  if (preselectedName.empty() || !staysInFolder(preselectedName))
    preselectedName = names_.empty() ? std::string() : names_.front();
  load(preselectedName);
}

void AttributeListEditor::load(std::string_view name) {
  currentName_ = std::string(name);
  // An article may name a list in other letter case than its file.
  if (!fileExists(folder_ + cp1252ToUtf8(name)) && !fileExists(folder_ + currentName_))
    for (const std::string& n : names_)
      if (sameText(n, name)) currentName_ = n;
  // A list that cannot be read shows as empty and keeps its modified flag; only a successful read
  // clears the flag.
  values_.clear();
  selected_.clear();
  std::vector<std::string> lines;
  if (staysInFolder(currentName_) && readTextLines(currentPath(), lines)) {
    values_ = std::move(lines);
    modified_ = false;
  }
  // One flag per value, with nothing selected.
  selected_.assign(values_.size(), false);
}

bool AttributeListEditor::save() {
  const std::string path = currentPath();
  bool ok = false;
  if (staysInFolder(currentName_)) {
    makeFolders(folder_);
    ok = writeFileAtomically(path, withCrLf(values_));
  }
  if (ok)
    modified_ = false;
  else
    showError("Fehler beim Schreiben der Datei " + displayPath(path));
  // The names are read again even after a failure, so a newly written list joins names_.
  readNames();
  return ok;
}

bool AttributeListEditor::choose(std::string_view name) {
  // A failed save keeps the old list current and returns false.
  if (!saveIfModified()) return false;
  load(name);
  return true;
}

bool AttributeListEditor::startNewList(std::string_view name) {
  // An empty name (the input dialog left blank) is refused without a message; other bad names get
  // a warning.
  if (name.empty()) return false;
  if (const std::string error = attributeListNameError(name); !error.empty()) {
    showWarning(error);
    return false;
  }
  readNames();
  load(name);  // takes over a file of that name, in whatever letter case
  // Only a name that has no file becomes an empty list marked modified, so it is written when the
  // user leaves it or confirms.
  if (!fileExists(currentPath())) {
    values_.clear();
    selected_.clear();
    modified_ = true;
  }
  return true;
}

bool AttributeListEditor::deleteCurrentList() {
  if (!hasCurrentList()) return false;
  if (!askYesNo("Attributliste wirklich löschen?")) return false;
  const std::string path = currentPath();
  if (!staysInFolder(currentName_) || ::unlink(path.c_str()) != 0) {
    // A name that could leave the folder is never passed to unlink and is reported as a missing
    // file.
    const int error = staysInFolder(currentName_) ? errno : ENOENT;
    showError("Die Datei " + displayPath(path) + " kann nicht gelöscht werden: " + deleteFailure(error));
    return false;
  }
  const std::string deleted = currentName_;
  // The deleted list's unsaved changes must not bring its file back.
  modified_ = false;
  readNames();
  std::string next = preselectedName;
  // The next list is the preselected one unless that was the one deleted; otherwise it is the
  // first remaining list, or none.
  if (next.empty() || sameText(next, deleted)) next = names_.empty() ? std::string() : names_.front();
  load(next);
  return true;
}

bool AttributeListEditor::isSelected(int index) const {
  // Out-of-range indexes count as not selected, and setSelected ignores them in the same way.
  return index >= 0 && index < static_cast<int>(selected_.size()) && selected_[static_cast<size_t>(index)];
}

std::vector<int> AttributeListEditor::selection() const {
  std::vector<int> out;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) out.push_back(static_cast<int>(i));
  return out;
}

void AttributeListEditor::setSelection(const std::vector<int>& indexes) {
  selected_.assign(values_.size(), false);
  for (int i : indexes) setSelected(i, true);
}

void AttributeListEditor::setSelected(int index, bool selected) {
  if (index >= 0 && index < static_cast<int>(selected_.size())) selected_[static_cast<size_t>(index)] = selected;
}

int AttributeListEditor::selectedCount() const {
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

int AttributeListEditor::singleSelected() const {
  const std::vector<int> s = selection();
  return s.size() == 1 ? s.front() : -1;
}

AttributeListEditor::ButtonStates AttributeListEditor::buttonStates() const {
  const int count = selectedCount();
  if (count == 0) return {};
  // One selected value enables change, remove, up and down; several enable only remove; none
  // enables nothing.
  if (count == 1) return {true, true, true, true};
  return {false, true, false, false};
}

bool AttributeListEditor::canAdd(std::string_view text) const { return !text.empty() && hasCurrentList(); }

void AttributeListEditor::add(std::string_view value) {
  if (!hasCurrentList()) return;
  values_.push_back(oneLine(value));
  // The new value is selected in addition to any values already selected.
  selected_.push_back(true);
  markModified();
}

void AttributeListEditor::removeSelected() {
  if (selectedCount() == 0) return;
  std::vector<std::string> kept;
  for (size_t i = 0; i < values_.size(); ++i)
    if (!selected_[i]) kept.push_back(values_[i]);
  values_ = std::move(kept);
  // After removing, nothing is selected.
  selected_.assign(values_.size(), false);
  markModified();
}

void AttributeListEditor::moveUp() {
  const int i = singleSelected();
  // -1 (no single selection) and the first row both stop here.
  if (i <= 0) return;
  const auto u = static_cast<size_t>(i);
  std::swap(values_[u], values_[u - 1]);
  // The flags move with the values, so the selection follows the moved value. vector<bool> needs
  // its static swap because its elements are proxy references.
  std::vector<bool>::swap(selected_[u], selected_[u - 1]);
  markModified();
}

void AttributeListEditor::moveDown() {
  const int i = singleSelected();
  if (i < 0 || i + 1 >= static_cast<int>(values_.size())) return;
  const auto u = static_cast<size_t>(i);
  std::swap(values_[u], values_[u + 1]);
  std::vector<bool>::swap(selected_[u], selected_[u + 1]);
  markModified();
}

void AttributeListEditor::changeSelected(const std::function<std::string(const std::string&)>& ask) {
  const std::vector<int> chosen = selection();
  if (chosen.empty()) return;
  for (int i : chosen) values_[static_cast<size_t>(i)] = oneLine(ask(values_[static_cast<size_t>(i)]));
  markModified();
}

void AttributeListEditor::drag(int from, int target) {
  const int count = static_cast<int>(values_.size());
  if (from < 0 || from >= count) return;
  // A target outside the list (-1 for a drop below the last row) means the end.
  if (target < 0 || target >= count) target = count - 1;
  std::string value = std::move(values_[static_cast<size_t>(from)]);
  // Erasing first shifts the later rows up: with values A B C D, from 0 and target 2 give B C A D,
  // and only A stays selected.
  values_.erase(values_.begin() + from);
  values_.insert(values_.begin() + target, std::move(value));
  selected_.assign(values_.size(), false);
  selected_[static_cast<size_t>(target)] = true;
  markModified();
}

std::optional<std::string> AttributeListEditor::prepareTextEdit() {
  // Returns the path only for a usable current list whose changes, if any, have been saved, so the
  // text editor opens the file as the dialog shows it.
  if (!hasCurrentList() || !staysInFolder(currentName_)) return std::nullopt;
  if (!saveIfModified()) return std::nullopt;
  return currentPath();
}

bool AttributeListEditor::confirm() { return saveIfModified(); }

bool AttributeListEditor::cancel() {
  if (!modified_) return true;
  // Yes saves and allows closing only if the save succeeds; No drops the changes; Cancel keeps the
  // dialog open.
  switch (messages().ask("Änderungen speichern ?", {Answer::Yes, Answer::No, Answer::Cancel})) {
    case Answer::Yes: return save();
    case Answer::No: return true;
    default: return false;
  }
}

// ---- the text editor ------------------------------------------------------------------

std::vector<std::string> readAttributeListFile(const std::string& path) {
  std::vector<std::string> lines;
  // A failed read gives an empty list, not partly read lines.
  if (!readTextLines(path, lines)) lines.clear();
  return lines;
}

bool writeAttributeListFile(const std::string& path, const std::vector<std::string>& lines) {
  if (writeFileAtomically(path, withCrLf(lines))) return true;
  showError("Fehler beim Schreiben der Datei " + displayPath(path));
  return false;
}

std::optional<std::vector<std::string>> loadAttributeListText() {
  // The filter lists pairs of description and pattern, separated by |.
  const auto path =
      messages().chooseOpenFile("Attributliste laden", "", "Text-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
  if (!path) return std::nullopt;
  std::vector<std::string> lines;
  // A chosen file that cannot be read shows an error and returns nothing, just as cancelling the
  // dialog does.
  if (!readChosenTextFile(*path, lines)) {
    showError("Fehler beim Lesen der Datei");
    return std::nullopt;
  }
  return lines;
}

}  // namespace quarvel
