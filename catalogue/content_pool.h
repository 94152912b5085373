// The content pool: named texts (usually HTML fragments) that templates insert by keyword,
// the keyword list, and the assignment of a content to a keyword per product group.
//
// Content of keyword K for group G, as the generator reads it: the content named by the
// TextName of the assignment (G, K) when there is one, else the content named K. Names and
// keywords compare without regard to case, and there is at most one assignment per group
// and keyword, whatever the letter case.
//
// Texts are Windows-1252; paths are file-system bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/table_store.h"

namespace quarvel {

struct AppFolders;
class Tdm;

// ---- contents (table ContentPool) ---------------------------------------------------

// Moves the pool to the first content named `name` (without regard to case); false, and
// the position unchanged, when there is none.
bool locateContent(Table& pool, std::string_view name);

// True when a content other than the record `except` (0: none) is named `name`, without
// regard to case. The pool keeps its position.
bool isContentNameTaken(Table& pool, std::string_view name, Table::Bookmark except);

// What the content editor saves: the current content (Edit) or a new one (New).
enum class ContentTarget { Current, New };

// The content editor's "Ok": writes `name` and `lines` into the current content (or a new
// one) and posts it. Refuses a name that another content has already (message, false).
// Table errors are shown; the content is then left unposted and false is returned.
bool saveContent(Table& pool, ContentTarget target, std::string_view name, const std::vector<std::string>& lines);

// "&Löschen": asks "Diesen Content löschen?"; true when the current content was deleted.
// Assignments that name it stay.
bool deleteCurrentContent(Table& pool);

// "&Importieren...": the file dialog, then the file's lines; nullopt when cancelled or
// after the message "Fehler beim Lesen der Datei".
std::optional<std::vector<std::string>> importContentText();
// "&Exportieren...": the file dialog (".txt" added to a name without extension), then
// the lines are written; false when cancelled or after "Fehler beim Schreiben der Datei".
bool exportContentText(const std::vector<std::string>& lines);

// The text "Bild hinzufügen..." inserts for a picture file in the images folder.
std::string contentImageText(const AppFolders& folders, std::string_view pictureName);
// Picks a picture for "Bild hinzufügen..." with a file dialog on ImagesFolder; a file
// picked elsewhere is copied there (asking before it replaces a different file of that
// name). Returns the picture's name (Windows-1252), nullopt when nothing was chosen.
std::optional<std::string> chooseContentPicture(const AppFolders& folders);

// Lines of a text file the user picked: a file that is valid UTF-8 with non-ASCII bytes
// is converted, anything else is taken as Windows-1252. False when it cannot be read.
bool readChosenTextFile(const std::string& path, std::vector<std::string>& lines);

// ---- keywords (table ContentTags) -----------------------------------------------------

struct KeywordRow {
  Table::Bookmark record = 0;
  std::string keyword;
};
// All keywords in table order. The table keeps its position.
std::vector<KeywordRow> keywordRows(Table& tags);
// Appends a keyword and returns its record.
Table::Bookmark appendKeyword(Table& tags, std::string_view keyword);
// Changes the keyword of `record`; false when the record is gone.
bool setKeyword(Table& tags, Table::Bookmark record, std::string_view keyword);
// Deletes `record`; false when it is gone. Assignments of the keyword stay.
bool deleteKeyword(Table& tags, Table::Bookmark record);

// ---- assignments (table KatTags) ------------------------------------------------------

// Moves KatTags to the assignment (group, keyword), keyword without regard to case.
bool locateAssignment(Table& katTags, long long group, std::string_view keyword);
// Assigns the content `contentName` to `keyword` for `group`: replaces the existing
// assignment (whatever the keyword's letter case) or appends one.
void assignContent(Table& katTags, long long group, std::string_view keyword, std::string_view contentName);
// Removes the assignment (group, keyword); false when there was none.
bool removeAssignment(Table& katTags, long long group, std::string_view keyword);
// The name of the content that `keyword` stands for on the pages of `group` (no group:
// pages that belong to none).
std::string contentNameForKeyword(Table& katTags, std::optional<long long> group, std::string_view keyword);

// One line of the keyword list of "&Content zuordnen".
struct KeywordLine {
  std::string keyword;
  std::string content;  // the assigned content, else the keyword itself
  bool assigned = false;
};
// Every keyword in table order with its content for `group`.
std::vector<KeywordLine> keywordLines(Tdm& tdm, long long group);

}  // namespace quarvel
