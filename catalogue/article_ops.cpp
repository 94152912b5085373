#include "catalogue/article_ops.h"

#include <filesystem>
#include <system_error>

#include "catalogue/group_tree.h"
#include "catalogue/table_rebuild.h"
#include "catalogue/table_scopes.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/messages.h"
#include "core/text.h"

namespace quarvel {

namespace {

const char* const kChooseGroupFirst =
    "Wählen Sie zunächst eine Warengruppe, bevor Sie Datensätze einfügen oder anhängen!";
const char* const kPleaseWait = "Bitte warten...";
// Bulk work commits in slices, so a crash keeps most of it and the journal stays small.
constexpr int kCommitEvery = 500;

bool isPositionField(const std::string& name) {
  return sameText(name, "Count") || sameText(name, "ProductGroup") || sameText(name, "Sequence");
}

// A second cursor on the article file: scans and look-ups that must not move the data
// module's article table (and with it the window) use it.
class ArticleReader {
 public:
  explicit ArticleReader(Tdm& tdm)
      : table_(folderOf(tdm.Catalogue.filePath()), fileNameOf(tdm.Catalogue.filePath())) {
    table_.setIndexName("ProductsToGroups");
    table_.open();
  }
  Table& table() { return table_; }
  // Restricts the view to the articles of one group.
  void showGroup(long long group) { table_.setRange({Value::fromInt(group)}, {Value::fromInt(group)}); }
  // The same view as the article table: the current group's articles while the link is
  // on, all articles while it is off.
  void showViewOf(Tdm& tdm) {
    if (tdm.groupLinkActive()) showGroup(tdm.ProductGroups.bookmark() ? tdm.ProductGroups["Count"].asInteger() : -1);
  }

 private:
  Table table_;
};

}  // namespace

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

char foldedAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `text`, with its letters a-z in capitals, contains `upperText`; compared in
// place, as the search runs over every text of the whole catalogue.
bool containsFolded(std::string_view text, std::string_view upperText) {
  if (upperText.empty()) return true;
  if (text.size() < upperText.size()) return false;
  const char first = upperText.front();
  const size_t last = text.size() - upperText.size();
  for (size_t i = 0; i <= last; ++i) {
    if (foldedAscii(text[i]) != first) continue;
    size_t k = 1;
    while (k < upperText.size() && foldedAscii(text[i + k]) == upperText[k]) ++k;
    if (k == upperText.size()) return true;
  }
  return false;
}

}  // namespace

bool articleContains(Table& table, const std::string& upperText) {
  // Number and flag texts consist of few characters: a search text with any other
  // character cannot occur in them, and formatting them is skipped.
  const bool mayBeNumber = upperText.find_first_not_of("0123456789-+E,.INFA") == std::string::npos;
  std::string folded;
  for (int i = 0; i < table.fieldCount(); ++i) {
    Field field = table.field(i);
    switch (field.def().type) {
      case FieldType::Text:
      case FieldType::Memo: {
        const Value& v = field.value();
        if (v.kind == Value::Kind::Text) {
          if (containsFolded(v.text, upperText)) return true;
          continue;
        }
        if (v.kind == Value::Kind::Null) {
          folded.clear();
        } else {
          folded = upperAscii(field.asString());
        }
        break;
      }
      case FieldType::Boolean:
        if (field.isNull()) continue;
        folded = field.asBoolean() ? "TRUE" : "FALSE";
        break;
      default:
        if (!mayBeNumber || field.isNull()) continue;
        folded = upperAscii(field.asString());
    }
    if (folded.find(upperText) != std::string::npos) return true;
  }
  return false;
}

ArticleCommands::ArticleCommands(Tdm& tdm, ProductGroupTree& tree, const CommandHooks& hooks,
                                 std::vector<std::string>& articleClipboard,
                                 std::vector<std::string>& markedClipboard)
    : tdm_(tdm),
      tree_(tree),
      hooks_(hooks),
      articleClipboard_(articleClipboard),
      markedClipboard_(markedClipboard) {}

bool ArticleCommands::requireGroup() {
  if (tdm_.groupLinkActive()) return true;
  showInformation(kChooseGroupFirst);
  return false;
}

// ---- navigation, saving, deleting ---------------------------------------------------------

void ArticleCommands::firstArticle() { tdm_.Catalogue.first(); }
void ArticleCommands::priorArticle() { tdm_.Catalogue.prior(); }
void ArticleCommands::nextArticle() { tdm_.Catalogue.next(); }
void ArticleCommands::lastArticle() { tdm_.Catalogue.last(); }
// Unlike closing the program, saving shows why a record cannot be posted and keeps the
// edit, so a mistyped value is corrected instead of silently lost.
void ArticleCommands::saveChanges() {
  tdm_.Catalogue.checkBrowseMode();
  tdm_.ProductGroups.checkBrowseMode();
}

bool ArticleCommands::deleteArticle() {
  Table& articles = tdm_.Catalogue;
  // Deleting a new, never posted article only discards it; it must not take the
  // article that was current before it with it.
  if (articles.state() == Table::State::Insert) {
    articles.cancel();
    return true;
  }
  if (articles.bookmark() == 0) return false;
  return articles.deleteRecord();
}

// ---- inserting and moving ----------------------------------------------------------------

bool ArticleCommands::insertHere() {
  if (!requireGroup()) return false;
  Table& articles = tdm_.Catalogue;
  articles.checkBrowseMode();
  const long long place = articles.bookmark() ? articles["Sequence"].asInteger() : 0;
  {
    FrozenControls frozen(articles);
    BulkScope bulk({&articles});
    articles.last();
    while (articles.bookmark() != 0) {
      const long long sequence = articles["Sequence"].asInteger();
      if (sequence < place) break;
      articles.edit();
      articles["Sequence"].setInteger(sequence + 1);
      articles.post();
      articles.prior();
      if (articles.atStart()) break;
    }
  }
  articles.insert();
  articles["Sequence"].setInteger(place);
  articles.post();
  return true;
}

bool ArticleCommands::appendArticle() {
  if (!requireGroup()) return false;
  tdm_.Catalogue.append();
  return true;
}

bool ArticleCommands::moveArticle(int direction) {
  Table& articles = tdm_.Catalogue;
  if (!tdm_.groupLinkActive()) return false;
  articles.checkBrowseMode();
  const Table::Bookmark moved = articles.bookmark();
  if (moved == 0) return false;
  FrozenControls frozen(articles);
  struct RefreshOff {
    ProductGroupTree& tree;
    ~RefreshOff() { tree.setDetailRefreshEnabled(true); }
  } refreshOff{tree_};
  tree_.setDetailRefreshEnabled(false);
  const long long a = articles["Sequence"].asInteger();
  if (direction < 0) articles.prior();
  else articles.next();
  if (articles.bookmark() == moved) return false;  // first or last of the group
  const long long b = articles["Sequence"].asInteger();
  articles.edit();
  articles["Sequence"].setInteger(a);
  articles.post();
  articles.gotoBookmark(moved);
  articles.edit();
  articles["Sequence"].setInteger(b);
  articles.post();
  return true;
}

bool ArticleCommands::moveArticleUp() { return moveArticle(-1); }
bool ArticleCommands::moveArticleDown() { return moveArticle(1); }

// ---- single-article clipboard ---------------------------------------------------------------

void ArticleCommands::appendFieldTexts(std::vector<std::string>& clipboard) {
  Table& articles = tdm_.Catalogue;
  for (int i = 0; i < articles.fieldCount(); ++i) clipboard.push_back(articles.field(i).asString());
}

void ArticleCommands::assignFieldTexts(const std::vector<std::string>& lines, size_t first) {
  Table& articles = tdm_.Catalogue;
  // An assignment error ends the assignments; the fields assigned so far stay.
  try {
    for (int i = 0; i < articles.fieldCount() && first + static_cast<size_t>(i) < lines.size(); ++i) {
      Field field = articles.field(i);
      if (isPositionField(field.name())) continue;
      field.setString(lines[first + static_cast<size_t>(i)]);
    }
  } catch (const TableError&) {
  }
}

bool ArticleCommands::copyArticle() {
  Table& articles = tdm_.Catalogue;
  if (articles.bookmark() == 0 && articles.state() != Table::State::Insert) return false;
  articleClipboard_.clear();
  appendFieldTexts(articleClipboard_);
  return true;
}

bool ArticleCommands::cutArticle() {
  if (!copyArticle()) return false;
  ScopedSwitch noQuestion(tdm_.ConfirmArticleDelete, false);
  return deleteArticle();
}

bool ArticleCommands::pasteArticle() {
  if (articleClipboard_.empty()) return false;
  // Without a group the copy would belong to none and be an orphan at once.
  if (!requireGroup()) return false;
  Table& articles = tdm_.Catalogue;
  articles.checkBrowseMode();
  FrozenControls frozen(articles);
  articles.insert();
  assignFieldTexts(articleClipboard_, 0);
  articles.post();
  return true;
}

// ---- marked articles --------------------------------------------------------------------------

std::vector<long long> ArticleCommands::markedBookmarks() {
  ArticleReader reader(tdm_);
  Table& t = reader.table();
  t.setFilter("IsMarked='True'");
  t.setFiltered(true);
  std::vector<long long> marked;
  for (t.first(); !t.atEnd(); t.next()) marked.push_back(t.bookmark());
  return marked;
}

void ArticleCommands::copyMarked() {
  tdm_.PostPendingEdits();
  BusyScope busy(hooks_);
  // Read on a cursor of its own: the article table keeps its group and its record.
  ArticleReader reader(tdm_);
  Table& t = reader.table();
  t.setFilter("IsMarked='True'");
  t.setFiltered(true);
  markedClipboard_.clear();
  if (t.recordCount() > 10) hooks_.status(kPleaseWait);
  for (t.first(); !t.atEnd(); t.next())
    for (int i = 0; i < t.fieldCount(); ++i) markedClipboard_.push_back(t.field(i).asString());
  hooks_.status("");
}

void ArticleCommands::cutMarked() {
  copyMarked();
  Table& articles = tdm_.Catalogue;
  FrozenControls frozen(articles);
  BusyScope busy(hooks_);
  const Table::Bookmark current = articles.bookmark();
  const std::vector<long long> marked = markedBookmarks();
  {
    LinkScope wholeCatalogue(articles, false);
    ScopedSwitch noQuestion(tdm_.ConfirmArticleDelete, false);
    ScopedSwitch noRenumbering(tdm_.RenumberAfterDelete, false);
    if (articles.recordCount() > 100) hooks_.status(kPleaseWait);
    BulkScope bulk({&articles});
    int done = 0;
    for (long long bookmark : marked) {
      if (articles.gotoBookmark(bookmark)) articles.deleteRecord();
      if (++done % kCommitEvery == 0) bulk.checkpoint();
      pumpEvents();
    }
  }
  if (current) articles.gotoBookmark(current);  // gone when it was marked
  hooks_.status("");
}

bool ArticleCommands::pasteMarked() {
  if (markedClipboard_.empty()) return false;
  if (!requireGroup()) return false;
  Table& articles = tdm_.Catalogue;
  tdm_.PostPendingEdits();
  BusyScope busy(hooks_);
  FrozenControls frozen(articles);
  BulkScope bulk({&articles});
  const size_t fields = static_cast<size_t>(articles.fieldCount());
  int done = 0;
  for (size_t line = 0; line < markedClipboard_.size(); line += fields) {
    articles.insert();
    assignFieldTexts(markedClipboard_, line);
    articles.post();
    if (++done % kCommitEvery == 0) bulk.checkpoint();
    pumpEvents();
  }
  return true;
}

void ArticleCommands::clearAllMarks() {
  tdm_.PostPendingEdits();
  Table& articles = tdm_.Catalogue;
  BusyScope busy(hooks_);
  const Table::Bookmark current = articles.bookmark();
  FrozenControls frozen(articles);
  const std::vector<long long> marked = markedBookmarks();
  {
    LinkScope wholeCatalogue(articles, false);
    if (articles.recordCount() > 100) hooks_.status(kPleaseWait);
    BulkScope bulk({&articles});
    int done = 0;
    for (long long bookmark : marked) {
      if (!articles.gotoBookmark(bookmark)) continue;
      articles.edit();
      articles["IsMarked"].setBoolean(false);
      articles.post();
      if (++done % kCommitEvery == 0) bulk.checkpoint();
    }
  }
  if (current) articles.gotoBookmark(current);
  hooks_.status("");
}

void ArticleCommands::markAllInGroup() {
  tdm_.PostPendingEdits();
  Table& articles = tdm_.Catalogue;
  const Table::Bookmark current = articles.bookmark();
  FrozenControls frozen(articles);
  // Articles marked already need no write; the others are visited by bookmark.
  std::vector<long long> unmarked;
  {
    ArticleReader reader(tdm_);
    reader.showViewOf(tdm_);
    Table& t = reader.table();
    const int markField = t.fieldIndex("IsMarked");
    for (t.first(); !t.atEnd(); t.next())
      if (!t.field(markField).asBoolean()) unmarked.push_back(t.bookmark());
  }
  BulkScope bulk({&articles});
  int done = 0;
  for (long long bookmark : unmarked) {
    if (!articles.gotoBookmark(bookmark)) continue;
    articles.edit();
    articles["IsMarked"].setBoolean(true);
    articles.post();
    if (++done % kCommitEvery == 0) bulk.checkpoint();
  }
  if (current) articles.gotoBookmark(current);
}

// ---- search -------------------------------------------------------------------------------------

void ArticleCommands::setSearchText(const std::string& text) {
  if (text != searchText_) restart_ = true;
  searchText_ = text;
}

void ArticleCommands::setWindowSearchText(const std::string& text) {
  if (text != windowText_) windowRestart_ = true;
  windowText_ = text;
}

void ArticleCommands::setWindowSearchAllGroups(bool on) {
  if (on != windowAllGroups_) windowRestart_ = true;
  windowAllGroups_ = on;
}

namespace {

bool isSearchable(const std::string& text) { return !text.empty() && text.compare("!") >= 0; }

// From the reader's current record to the end of its view; the hit's bookmark or 0.
Table::Bookmark scanForward(Table& t, const std::string& upperText) {
  for (; t.bookmark() != 0 && !t.atEnd(); t.next())
    if (articleContains(t, upperText)) return t.bookmark();
  return 0;
}

}  // namespace

bool ArticleCommands::findArticle(const std::string& upperText, bool restart, bool allGroups) {
  Table& articles = tdm_.Catalogue;
  articles.checkBrowseMode();
  if (restart) foundBefore_ = false;
  const Table::Bookmark current = articles.bookmark();
  ArticleReader reader(tdm_);
  Table& t = reader.table();

  // Positions the reader where the search starts inside its view: the first article on a
  // restart, else the one after the current article.
  auto startInView = [&]() {
    if (!restart && current && t.gotoBookmark(current)) {
      t.next();
      if (t.atEnd()) return false;
    } else {
      t.first();
    }
    return t.bookmark() != 0;
  };

  if (!allGroups) {
    Table::Bookmark hit = 0;
    {
      // One read transaction for the whole scan instead of one per page of records.
      BulkScope oneRead({&t});
      reader.showViewOf(tdm_);
      if (!startInView()) return false;
      hit = scanForward(t, upperText);
    }
    if (!hit) return false;
    articles.gotoBookmark(hit);
    foundBefore_ = true;
    return true;
  }

  // Over the groups from the current one onwards, in the group table's order.
  Table& groupTable = tdm_.ProductGroups;
  if (groupTable.bookmark() == 0) return false;
  Table groups(folderOf(groupTable.filePath()), fileNameOf(groupTable.filePath()));
  groups.setIndexName("idxSequence");
  groups.open();
  long long group = 0;
  Table::Bookmark hit = 0;
  {
    BulkScope oneRead({&t, &groups});
    if (!groups.gotoBookmark(groupTable.bookmark())) return false;
    const int countField = groups.fieldIndex("Count");
    bool firstGroup = true;
    for (; !groups.atEnd(); groups.next()) {
      group = groups.field(countField).asInteger();
      reader.showGroup(group);  // on the group's first article already
      const bool started = firstGroup ? startInView() : true;
      firstGroup = false;
      if (started) hit = scanForward(t, upperText);
      if (hit) break;
    }
  }
  if (hit) {
    tree_.SelectGroupNode(group);
    if (!tree_.selected() || tree_.selected()->number != group) {
      groupTable.locate("Count", std::to_string(group), false);
      tdm_.setGroupLinkActive(true);
    }
    articles.gotoBookmark(hit);
    foundBefore_ = true;
    return true;
  }
  return false;
}

bool ArticleCommands::searchInView() {
  if (!isSearchable(searchText_)) return false;
  const bool found = findArticle(upperAscii(searchText_), restart_, false);
  restart_ = !found;
  if (!found)
    showInformation(foundBefore_ ? "Kein weiterer passender Datensatz gefunden." : "Kein passender Datensatz gefunden.");
  return found;
}

bool ArticleCommands::searchWindowNext() {
  if (!isSearchable(windowText_)) return false;
  const bool found = findArticle(upperAscii(windowText_), windowRestart_, windowAllGroups_);
  // Unlike the tool bar search, a failed search does not start over at the first article.
  windowRestart_ = false;
  if (!found)
    showInformation(foundBefore_ ? "Kein weiterer passender Datensatz gefunden." : "Kein passender Datensatz gefunden.");
  return found;
}

// ---- emptying the shop ------------------------------------------------------------------------------

bool ArticleCommands::emptyShop(const AppFolders& folders) {
  if (!askYesNo("Achtung! \n\nAlle Daten, Bilder und sonstige Dateien in diesem Shop werden gelöscht. Sind Sie sicher?"))
    return false;
  if (!askYesNo("Achtung! Letze Chance! \n\nWollen Sie wirklich alle Daten löschen?")) return false;

  Table& articles = tdm_.Catalogue;
  FrozenControls frozen(articles);
  BusyScope busy(hooks_);
  Table* emptied[] = {&tdm_.ProductGroups, &tdm_.Catalogue, &tdm_.FTPLog};
  try {
    tdm_.CloseAllTables();
    // All three exclusively before the first record goes, so a refused table empties none.
    for (Table* t : emptied) t->openExclusive();
    for (Table* t : emptied) t->emptyTable();
    tdm_.setGroupLinkActive(false);
    for (Table* t : emptied) t->close();
    for (Table* t : emptied) RebuildTable(*t, PackOption::Pack);
    tdm_.OpenAllTables();
    Table& groups = tdm_.ProductGroups;
    groups.append();
    groups["ProductGroup"].setString("Neue Warengruppe");
    groups["Parent"].setInteger(0);
    groups["Sequence"].setInteger(0);
    groups.post();
    tdm_.setGroupLinkActive(true);
    tree_.BuildGroupTree();
  } catch (...) {
    // The tables are never left closed or exclusive; the pictures stay with the data.
    for (Table* t : emptied)
      if (t->isExclusive()) t->close();
    try {
      tdm_.OpenAllTables();
      tdm_.setGroupLinkActive(true);
      tree_.BuildGroupTree();
    } catch (...) {
    }
    throw;
  }

  std::vector<std::string> failed;
  for (const std::string* folder : {&folders.ImagesFolder, &folders.XmlFolder, &folders.ShopFolder, &folders.FilesFolder,
                                    &folders.AttributesFolder, &folders.SmallImagesFolder, &folders.MediumImagesFolder,
                                    &folders.BigImagesFolder}) {
    if (folder->empty()) continue;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code statusError;
      if (it->symlink_status(statusError).type() == std::filesystem::file_type::directory) continue;
      std::error_code removeError;
      if (!std::filesystem::remove(it->path(), removeError) && removeError) failed.push_back(it->path().string());
    }
  }
  if (!failed.empty()) {
    std::string text = "Folgende Dateien konnten nicht gelöscht werden:";
    for (size_t i = 0; i < failed.size() && i < 10; ++i) text += "\n" + utf8ToCp1252(failed[i]);
    if (failed.size() > 10) text += "\n...";
    showWarning(text);
  }
  return true;
}

}  // namespace quarvel
