/*
 * Builds the article view straight from SQLite. articleViewBookmarks runs one query on the article
 * table's file and returns rowids as bookmarks, limited to the current product group while the
 * group link is on. readArticleRows takes such bookmarks and opens a separate Table on the same
 * file to read every field's text.
 */
#include "catalogue/article_view.h"

#include <sqlite3.h>

#include "catalogue/tdm.h"
#include "core/file_util.h"

namespace quarvel {

namespace {

// Double quotes make SQLite read the name as an identifier, so Catalogue becomes "Catalogue".
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::vector<Table::Bookmark> articleViewBookmarks(Tdm& tdm) {
  Table& articles = tdm.Catalogue;
  std::vector<Table::Bookmark> rows;
  if (!articles.isOpen()) return rows;
  const bool linked = tdm.groupLinkActive();
  long long group = 0;
  if (linked) {
    Table& groups = tdm.ProductGroups;
    // With the link on, a closed group table or no current group record (bookmark 0) gives an
    // empty list, not all articles.
    if (!groups.isOpen() || groups.bookmark() == 0) return rows;
    // The group's Count value is compared with the articles' ProductGroup column.
    group = groups["Count"].asInteger();
  }
  // The order of the index ProductsToGroups, ties by rowid, exactly as the cursor walks.
  const std::string sql = "SELECT rowid FROM " + quoted(articles.tableName()) +
                          (linked ? " WHERE \"ProductGroup\" = ?" : "") +
                          " ORDER BY \"ProductGroup\", \"Sequence\", rowid";
  sqlite3_stmt* stmt = nullptr;
  // On a failed prepare, the statement is finalized and the SQLite message is passed on in a
  // TableError that names the file.
  if (sqlite3_prepare_v2(articles.connection(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(articles.connection());
    sqlite3_finalize(stmt);
    throw TableError("Fehler in der Tabelle \"" + articles.filePath() + "\": " + message);
  }
  // The single placeholder exists only in the linked query.
  if (linked) sqlite3_bind_int64(stmt, 1, group);
  while (sqlite3_step(stmt) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(stmt, 0));
  sqlite3_finalize(stmt);
  return rows;
}

std::vector<ArticleRow> readArticleRows(Tdm& tdm, const std::vector<Table::Bookmark>& bookmarks) {
  std::vector<ArticleRow> rows;
  if (bookmarks.empty() || !tdm.Catalogue.isOpen()) return rows;
  Table reader(folderOf(tdm.Catalogue.filePath()), fileNameOf(tdm.Catalogue.filePath()));
  reader.open();
  // A bookmark of 0, or one the reader cannot reach, still adds a row with empty texts, so the
  // result has one row per input bookmark.
  for (Table::Bookmark bookmark : bookmarks) {
    ArticleRow row;
    row.bookmark = bookmark;
    if (bookmark != 0 && reader.gotoBookmark(bookmark))
      for (int i = 0; i < reader.fieldCount(); ++i) row.texts.push_back(reader.field(i).asString());
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quarvel
