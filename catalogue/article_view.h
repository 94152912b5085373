// What a scrolling view of the article table needs: the records in view, in the table's
// order, as bookmarks (one index query, also for the whole catalogue), and the field texts
// of a few of them, read on a short-lived cursor of its own so the article table and
// exclusive work on the file are not disturbed.
#pragma once

#include <string>
#include <vector>

#include "catalogue/table_store.h"

namespace quarvel {

class Tdm;

// Bookmarks of the article table's view: the current group's articles while the group
// link is on (none when there is no current group), all articles while it is off.
std::vector<Table::Bookmark> articleViewBookmarks(Tdm& tdm);

struct ArticleRow {
  Table::Bookmark bookmark = 0;
  std::vector<std::string> texts;  // Field::asString of every field, in field order
};
// The rows in the given order; a bookmark whose record is gone gives a row without texts.
std::vector<ArticleRow> readArticleRows(Tdm& tdm, const std::vector<Table::Bookmark>& bookmarks);

}  // namespace quarvel
