/*
 * Rebuilds the indexes of the catalogue tables and checks their consistency, writing each step as
 * a protocol line through addLine, which also calls onLine. rebuildIndexes closes every table,
 * rebuilds six of them in a fixed order and reopens all of them whatever happened before.
 * checkConsistency switches off the article link and the delete confirmation, renumbers the
 * subgroups, and collects the articles whose group number does not occur among the groups. It can
 * delete those articles and then renumber the rest once. runWithDetachedArticles wraps a window in
 * the detached state and restores the link, cursors, tree and views afterwards.
 */
#include "maintenance/database_service.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/group_tree.h"
#include "catalogue/table_scopes.h"
#include "catalogue/tdm.h"
#include "core/event_pump.h"
#include "core/file_util.h"

namespace quarvel {

namespace {

// A second Table object over the same file, so that scanning it does not move the cursor of the
// data module's table or the views that follow it.
Table readerOn(const Table& table) { return Table(folderOf(table.filePath()), fileNameOf(table.filePath())); }

}  // namespace

DatabaseService::DatabaseService(Tdm& tdm, const CommandHooks& hooks) : tdm_(tdm), hooks_(hooks) {}

void DatabaseService::addLine(const std::string& line) {
  protocol_.push_back(line);
  if (onLine) onLine(line);
}

// The first TableError stops the loop, so the tables after the failing one are neither rebuilt nor
// packed.
bool DatabaseService::rebuildIndexes(PackOption pack) {
  BusyScope busy(hooks_);
  lastError_.clear();
  bool ok = true;
  try {
    // The rebuild works on the files, so every shared table is closed before it.
    tdm_.CloseAllTables();
    for (Table* t : {&tdm_.ProductGroups, &tdm_.Catalogue, &tdm_.ContentPool, &tdm_.ContentTags, &tdm_.KatTags,
                     &tdm_.FTPLog})
      RebuildTable(*t, pack);
    addLine(pack == PackOption::Pack ? "Datenbank erfolgreich gepackt und reindiziert!"
                                     : "Datenbank erfolgreich reindiziert!");
  } catch (const TableError& e) {
    ok = false;
    lastError_ = e.what();
    addLine(std::string("Datenbankfehler: ") + e.what());
  }
  // Reopening is a separate try so it also runs after a failed rebuild. An error here overwrites
  // lastError_ and also makes the result false.
  try {
    tdm_.OpenAllTables();
  } catch (const TableError& e) {
    ok = false;
    lastError_ = e.what();
    addLine(std::string("Datenbankfehler: ") + e.what());
  }
  return ok;
}

// Every group's children get 1, 2, 3, ... in their present order. Writing only the values
// that differ ends in the same numbers as renumbering every child, without the detour.
void DatabaseService::renumberSubgroups(std::vector<long long>& groupCounts) {
  struct GroupRow {
    Table::Bookmark bookmark;
    long long parent;
    long long sequence;
  };
  std::vector<GroupRow> rows;
  {
    Table reader = readerOn(tdm_.ProductGroups);
    reader.setIndexName("idxSequence");
    reader.open();
    const int countField = reader.fieldIndex("Count");
    const int parentField = reader.fieldIndex("Parent");
    const int sequenceField = reader.fieldIndex("Sequence");
    // Rows are gathered through the idxSequence index, and that index order is the "present order"
    // the numbers follow. A null Sequence becomes -1, which never equals a number from 1 up, so
    // such a row is always written.
    for (reader.first(); !reader.atEnd(); reader.next()) {
      groupCounts.push_back(reader.field(countField).asInteger());
      const Field sequence = reader.field(sequenceField);
      rows.push_back({reader.bookmark(), reader.field(parentField).asInteger(),
                      sequence.isNull() ? -1 : sequence.asInteger()});
    }
  }
  // The Count values of all groups form the set that Parent (here) and ProductGroup (in
  // checkConsistency) are matched against.
  const std::unordered_set<long long> groups(groupCounts.begin(), groupCounts.end());
  std::unordered_map<long long, long long> nextNumber;
  Table& table = tdm_.ProductGroups;
  BulkScope bulk({&table});
  for (const GroupRow& row : rows) {
    if (!groups.count(row.parent)) continue;  // top-level groups and groups without parent
    // Example: three children of one parent come in the order with Sequence 1, 3, 4. They get 1,
    // 2, 3, so only the second and third rows are edited.
    const long long number = ++nextNumber[row.parent];
    if (row.sequence == number) continue;
    // The bookmark was taken on the reader; a row the shared table cannot reach is left
    // unnumbered.
    if (!table.gotoBookmark(row.bookmark)) continue;
    table.edit();
    table["Sequence"].setInteger(number);
    table.post();
  }
}

bool DatabaseService::checkConsistency(bool deleteOrphans) {
  BusyScope busy(hooks_);
  lastError_.clear();
  // Switched off so deleting orphans asks no question per record; ScopedSwitch restores the
  // previous value on leaving.
  ScopedSwitch noQuestion(tdm_.ConfirmArticleDelete, false);
  Table& articles = tdm_.Catalogue;
  bool countWritten = false;
  long long orphans = 0;
  try {
    LinkScope wholeCatalogue(articles, false);
    addLine("Warengruppen-Datenbank wir geprüft...");
    pumpEvents();
    std::vector<long long> groupCounts;
    renumberSubgroups(groupCounts);
    addLine("Katalog-Datenbank wir geprüft...");
    pumpEvents();

    const std::unordered_set<long long> groups(groupCounts.begin(), groupCounts.end());
    // Bookmarks are collected first and deleted afterwards, so no deletion happens while the
    // reader is still walking the table.
    std::vector<Table::Bookmark> orphaned;
    {
      Table reader = readerOn(articles);
      reader.setIndexName("ProductsToGroups");
      reader.open();
      const int groupField = reader.fieldIndex("ProductGroup");
      for (reader.first(); !reader.atEnd(); reader.next())
        if (!groups.count(reader.field(groupField).asInteger())) orphaned.push_back(reader.bookmark());
    }
    orphans = static_cast<long long>(orphaned.size());
    if (orphans > 0 && deleteOrphans) {
      // Renumbering after each deletion would number the whole catalogue once per
      // orphan; one pass at the end gives the same numbers.
      ScopedSwitch noRenumbering(tdm_.RenumberAfterDelete, false);
      FrozenControls frozen(articles);
      BulkScope bulk({&articles});
      for (Table::Bookmark bookmark : orphaned)
        if (articles.gotoBookmark(bookmark)) articles.deleteRecord();
      articles.renumber("Sequence");
    }
    if (orphans > 0) {
      addLine(std::to_string(orphans) + " verwaiste Katalogeinträge gefunden, die keiner Warengruppe zugeordnet sind");
      countWritten = true;
      if (deleteOrphans) addLine("Fehler korrigiert.");
      addLine("Datenbankprüfung abgeschlossen.");
      if (deleteOrphans) addLine("Fehler korrigiert.");
    } else {
      addLine("Datenbankprüfung abgeschlossen. Keine Fehler festgestellt.");
    }
    pumpEvents();
    return true;
  } catch (const TableError& e) {
    // An interrupted check never reports itself as free of errors.
    lastError_ = e.what();
    // When the count was known but not yet written, it is written before the error line, so the
    // protocol still shows what was found.
    if (!countWritten && orphans > 0)
      addLine(std::to_string(orphans) + " verwaiste Katalogeinträge gefunden, die keiner Warengruppe zugeordnet sind");
    addLine(std::string("Datenbankfehler: ") + e.what());
    addLine("Datenbankprüfung abgebrochen.");
    pumpEvents();
    return false;
  }
}

// The Reattach destructor runs when showWindow returns or throws. It swallows its own errors so
// that enableControls always balances the disableControls call above.
void runWithDetachedArticles(Tdm& tdm, ProductGroupTree& tree, const std::function<void()>& showWindow) {
  Table& articles = tdm.Catalogue;
  articles.disableControls();
  struct Reattach {
    Tdm& tdm;
    ProductGroupTree& tree;
    ~Reattach() {
      try {
        tdm.setGroupLinkActive(true);
        if (tdm.ProductGroups.isOpen()) tdm.ProductGroups.first();
        if (tdm.Catalogue.isOpen()) tdm.Catalogue.first();
        tree.BuildGroupTree();
      } catch (...) {
      }
      tdm.Catalogue.enableControls();
    }
  } reattach{tdm, tree};
  // Reattach already exists at this point, so a failure while detaching is undone as well.
  tdm.setGroupLinkActive(false);
  showWindow();
}

}  // namespace quarvel
