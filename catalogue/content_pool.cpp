/*
 * Holds the table logic behind the content forms for the content pool, the keyword table and the
 * assignment table. It saves and deletes contents with a check against duplicate names, imports
 * and exports a content's text as files, copies a chosen picture into the images folder, and keeps
 * keyword and assignment records keyed by group and keyword. Walks over a table go through
 * KeepPosition, which silences the table's views and returns it to its record afterwards. Failed
 * edits are cancelled before an exception leaves or an error is shown, so the table is not left in
 * edit or insert state.
 */
#include "catalogue/content_pool.h"

#include <filesystem>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

namespace {

const char* const kContentFileFilter =
    "Text-Dateien (*.txt)|*.txt|HTML-Dateien (*.htm;*.html)|*.htm;*.html|Alle Dateien (*.*)|*.*";
const char* const kPictureFileFilter =
    "Bilder (*.gif;*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff)|*.gif;*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff|"
    "Alle Dateien (*.*)|*.*";
constexpr size_t kNameWidth = 64;

// Walks a table without its views hearing about it and returns it to its record.
class KeepPosition {
 public:
  explicit KeepPosition(Table& table) : table_(table), record_(table.bookmark()) { table_.disableControls(); }
  // Restoring is best effort. A failing gotoBookmark is swallowed so the destructor never throws,
  // and controls are re-enabled in every case.
  ~KeepPosition() {
    try {
      if (record_) table_.gotoBookmark(record_);
    } catch (...) {
    }
    table_.enableControls();
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  Table& table_;
  Table::Bookmark record_;
};

bool isEditing(const Table& t) { return t.state() == Table::State::Edit || t.state() == Table::State::Insert; }

void cancelQuietly(Table& t) {
  try {
    if (isEditing(t)) t.cancel();
  } catch (...) {
  }
}

// Takes the number of continuation bytes from the lead byte's range and checks that each has the
// top bits 10. For example, C3 A9 passes with one continuation byte, while a lone C3 at the end
// fails the bound check.
bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

bool hasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

std::string displayPath(const std::string& path) { return utf8ToCp1252(path); }

}  // namespace

// ---- contents -------------------------------------------------------------------------

bool locateContent(Table& pool, std::string_view name) { return pool.locate("Name", name, true); }

// except skips the record being edited, so keeping a content's own name is not a clash; passing 0
// checks every record.
bool isContentNameTaken(Table& pool, std::string_view name, Table::Bookmark except) {
  KeepPosition keep(pool);
  for (pool.first(); !pool.atEnd(); pool.next())
    if (pool.bookmark() != except && sameText(pool["Name"].asString(), name)) return true;
  return false;
}

bool saveContent(Table& pool, ContentTarget target, std::string_view name, const std::vector<std::string>& lines) {
  try {
    pool.checkBrowseMode();
    const bool isNew = target == ContentTarget::New || pool.isEmpty();
    const std::string_view stored = name.substr(0, std::min(name.size(), kNameWidth));
    // The generator finds a content by its name without regard to case: a second content
    // of the same name would never be used.
    if (isFilled(stored) && isContentNameTaken(pool, stored, isNew ? 0 : pool.bookmark())) {
      showInformation("Es gibt bereits einen Content mit dem Namen \"" + std::string(stored) + "\".");
      return false;
    }
    if (isNew)
      pool.append();
    else
      pool.edit();
    pool["Name"].setString(name);
    pool["Text"].setLines(lines);
    pool.post();
    return true;
  } catch (const TableError& e) {
    // Returns the pool to browse mode before the error is shown.
    cancelQuietly(pool);
    showError(e.what());
    return false;
  }
}

bool deleteCurrentContent(Table& pool) {
  try {
    pool.checkBrowseMode();
    if (pool.isEmpty()) return false;
    if (!askYesNo("Diesen Content löschen?")) return false;
    return pool.deleteRecord();
  } catch (const TableError& e) {
    showError(e.what());
    return false;
  }
}

bool readChosenTextFile(const std::string& path, std::vector<std::string>& lines) {
  std::string content;
  if (!readFileBytes(path, content)) return false;
  // A leading three-byte prefix is removed. Text that has non-ASCII bytes and is valid UTF-8 is
  // then converted with utf8ToCp1252; pure ASCII and other text are kept as read.
  if (startsWith(content, "\xEF\xBB\xBF")) content.erase(0, 3);
  if (hasNonAscii(content) && isValidUtf8(content)) content = utf8ToCp1252(content);
  lines = splitLines(content);
  return true;
}

std::optional<std::vector<std::string>> importContentText() {
  const auto path = messages().chooseOpenFile("Datei laden", "", kContentFileFilter);
  if (!path) return std::nullopt;
  std::vector<std::string> lines;
  if (!readChosenTextFile(*path, lines)) {
    showError("Fehler beim Lesen der Datei");
    return std::nullopt;
  }
  return lines;
}

bool exportContentText(const std::vector<std::string>& lines) {
  auto path = messages().chooseSaveFile("Content speichern unter...", "", kContentFileFilter);
  if (!path) return false;
  // A name without any dot gets .txt: notes becomes notes.txt, while notes.htm is kept.
  if (fileNameOf(*path).find('.') == std::string::npos) {
    *path += ".txt";
    // The dialog asked about the name without the extension.
    if (fileExists(*path) &&
        !askYesNo("Die Datei " + displayPath(*path) + " ist bereits vorhanden. Soll sie ersetzt werden?"))
      return false;
  }
  std::string content;
  // Every line ends with CR LF, the last one too: the lines a and b are written as a, CR LF, b, CR
  // LF.
  for (const auto& line : lines) content += line + "\r\n";
  if (!writeFileAtomically(*path, content)) {
    showError("Fehler beim Schreiben der Datei");
    return false;
  }
  return true;
}

// Builds the tag from ImagesUrl and the name as given: the picture x.png gives an img tag whose
// src is ImagesUrl followed by x.png.
std::string contentImageText(const AppFolders& folders, std::string_view pictureName) {
  return "<img src=\"" + folders.ImagesUrl + std::string(pictureName) + "\">";
}

std::optional<std::string> chooseContentPicture(const AppFolders& folders) {
  const auto path = messages().chooseOpenFile("Bild auswählen", folders.ImagesFolder, kPictureFileFilter);
  if (!path) return std::nullopt;
  const std::string name = fileNameOf(*path);
  const std::string target = folders.ImagesFolder + name;
  namespace fs = std::filesystem;
  std::error_code ec;
  // equivalent reports false, with an error in ec, when the target does not exist yet, so a
  // picture from elsewhere is copied. A picture already inside the folder is used as it is.
  if (!fs::equivalent(*path, target, ec)) {
    // The page links the picture inside the images folder: it has to lie there.
    if (fileExists(target) &&
        !askYesNo("Im Bildverzeichnis gibt es schon eine Datei " + utf8ToCp1252(name) + ". Soll sie ersetzt werden?"))
      return std::nullopt;
    makeFolders(folders.ImagesFolder);
    if (!fs::copy_file(*path, target, fs::copy_options::overwrite_existing, ec)) {
      showError("Die Datei " + displayPath(*path) + " kann nicht in das Verzeichnis " +
                displayPath(folders.ImagesFolder) + " kopiert werden.");
      return std::nullopt;
    }
  }
  // Returns only the file name, converted with utf8ToCp1252, as the editor's chooser type expects.
  return utf8ToCp1252(name);
}

// ---- keywords -------------------------------------------------------------------------

std::vector<KeywordRow> keywordRows(Table& tags) {
  std::vector<KeywordRow> rows;
  tags.checkBrowseMode();
  KeepPosition keep(tags);
  // Rows come in table order, each with its bookmark, and the table returns to its record
  // afterwards.
  for (tags.first(); !tags.atEnd(); tags.next()) rows.push_back({tags.bookmark(), tags["ContentTag"].asString()});
  return rows;
}

Table::Bookmark appendKeyword(Table& tags, std::string_view keyword) {
  tags.checkBrowseMode();
  tags.append();
  try {
    tags["ContentTag"].setString(keyword);
    tags.post();
  } catch (...) {
    cancelQuietly(tags);
    throw;
  }
  // The bookmark of the record the table sits on after the post, which cellChanged stores in the
  // grid row.
  return tags.bookmark();
}

bool setKeyword(Table& tags, Table::Bookmark record, std::string_view keyword) {
  tags.checkBrowseMode();
  // Returns false when the record is gone, and nothing is changed then.
  if (!tags.gotoBookmark(record)) return false;
  tags.edit();
  try {
    tags["ContentTag"].setString(keyword);
    tags.post();
  } catch (...) {
    cancelQuietly(tags);
    throw;
  }
  return true;
}

bool deleteKeyword(Table& tags, Table::Bookmark record) {
  tags.checkBrowseMode();
  if (!tags.gotoBookmark(record)) return false;
  return tags.deleteRecord();
}

// ---- assignments ----------------------------------------------------------------------

bool locateAssignment(Table& katTags, long long group, std::string_view keyword) {
  // The group is matched as its decimal text, 12 as "12", together with the keyword.
  return katTags.locateFields({"KatCount", "Tag"}, {std::to_string(group), std::string(keyword)}, true);
}

void assignContent(Table& katTags, long long group, std::string_view keyword, std::string_view contentName) {
  // An existing pair is overwritten and otherwise a record is appended, so this path creates no
  // second record for the same group and keyword.
  if (locateAssignment(katTags, group, keyword))
    katTags.edit();
  else
    katTags.append();
  try {
    katTags["KatCount"].setInteger(group);
    katTags["Tag"].setString(keyword);
    katTags["TextName"].setString(contentName);
    katTags.post();
  } catch (...) {
    cancelQuietly(katTags);
    throw;
  }
}

bool removeAssignment(Table& katTags, long long group, std::string_view keyword) {
  if (!locateAssignment(katTags, group, keyword)) return false;
  return katTags.deleteRecord();
}

// Without a group, or without an assignment, the keyword itself names the content: an unassigned
// keyword Preis gives Preis.
std::string contentNameForKeyword(Table& katTags, std::optional<long long> group, std::string_view keyword) {
  if (group && locateAssignment(katTags, *group, keyword)) return katTags["TextName"].asString();
  return std::string(keyword);
}

std::vector<KeywordLine> keywordLines(Tdm& tdm, long long group) {
  std::vector<KeywordLine> lines;
  for (const KeywordRow& row : keywordRows(tdm.ContentTags)) {
    // Starts unassigned with the keyword as its content, the same default contentNameForKeyword
    // uses. An assignment found for the group replaces the content and sets assigned.
    KeywordLine line{row.keyword, row.keyword, false};
    if (locateAssignment(tdm.KatTags, group, row.keyword)) {
      line.content = tdm.KatTags["TextName"].asString();
      line.assigned = true;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace quarvel
