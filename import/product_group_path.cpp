/*
 * Resolves a separator-delimited group path to the Count of the group at its last level in
 * ProductGroups, walking from parent 0 one level at a time. findOrCreate looks a level up by name
 * and parent and appends it when absent, taking its Sequence from NextGroupSequence. The last path
 * and its answer are cached, and the prepared statement lives until the destructor finalizes it.
 */
#include "import/product_group_path.h"

#include <sqlite3.h>

#include "catalogue/catalogue_schema.h"

namespace quarvel {

TProdGrp::TProdGrp(const std::string& dataFolder) {
  groups_.setLocation(dataFolder, productGroupsTableDef().fileName);
  groups_.setIndexName("");  // primary order: Count
  groups_.open();
}

TProdGrp::~TProdGrp() {
  // sqlite3_finalize accepts a null statement, so this also holds when NextGroupSequence never
  // ran; close's exceptions are swallowed because a destructor must not throw.
  sqlite3_finalize(lastChild_);
  try {
    groups_.close();
  } catch (...) {
  }
}

long long TProdGrp::ResolveGroupPath(std::string_view path) {
  if (hasLast_ && path == lastPath_) return lastGroup_;
  lastPath_.assign(path);
  hasLast_ = true;
  lastGroup_ = 0;  // a failure below leaves no stale answer for this path
  long long parent = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = path.find(GroupPathSeparator, start);
    // Example: "A||B" gives the levels "A", "" and "B"; the empty middle level is found or created
    // as a group with an empty name under A.
    const std::string level(path.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    try {
      parent = findOrCreate(level, parent);
    } catch (...) {
      // Without this, a repeated call with the same path would return the cached 0 instead of
      // walking again.
      hasLast_ = false;
      throw;
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  lastGroup_ = parent;
  return parent;
}

long long TProdGrp::findOrCreate(const std::string& name, long long parent) {
  if (groups_.locateFields({"ProductGroup", "Parent"}, {name, std::to_string(parent)}, false))
    return groups_["Count"].asInteger();
  const long long sequence = NextGroupSequence(parent);
  groups_.append();
  groups_["ProductGroup"].setString(name);
  groups_["Parent"].setInteger(parent);
  groups_["Sequence"].setInteger(sequence);
  groups_.post();
  // Count is read from the row just posted, the same field a found row answers with.
  return groups_["Count"].asInteger();
}

long long TProdGrp::NextGroupSequence(long long parent) {
  // The parent's children in Count order, the last one: asked directly, as a filtered
  // view of the table would fetch the children page by page.
  sqlite3* db = groups_.connection();
  if (!lastChild_) {
    const std::string sql = "SELECT \"Sequence\" FROM \"" + groups_.tableName() +
                            "\" WHERE \"Parent\" = ?1 ORDER BY \"Count\" DESC LIMIT 1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &lastChild_, nullptr) != SQLITE_OK)
      throw TableError(sqlite3_errmsg(db));
  }
  // Reset before binding, so the statement is at its start whatever the previous call left behind.
  sqlite3_reset(lastChild_);
  sqlite3_bind_int64(lastChild_, 1, parent);
  long long result = 1;
  const int rc = sqlite3_step(lastChild_);
  // Example: the child with the highest Count has Sequence 7, so the result is 8; with no child
  // the step gives SQLITE_DONE and 1 stays.
  if (rc == SQLITE_ROW) result = sqlite3_column_int64(lastChild_, 0) + 1;
  sqlite3_reset(lastChild_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw TableError(sqlite3_errmsg(db));
  return result;
}

}  // namespace quarvel
