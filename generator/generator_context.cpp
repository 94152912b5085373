/*
 * Holds the per-run state of the template interpreter. The constructor loads the group and article
 * tables into cursors and builds the group tree from the group rows. The accessors compute names,
 * template lines, file lookups, content texts and attribute lists on first request, then keep them
 * in maps for the rest of the run. Per-group and per-article values live in vectors indexed by the
 * cursor's current row plus one. The destructor puts the real tables on the cursors' rows.
 */
#include "generator/generator_context.h"

#include <filesystem>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"
#include "generator/file_lookup.h"
#include "generator/page_names.h"

namespace quarvel {

namespace {

// The article fields the generator reads, in the order of ArticleFields.
const std::vector<std::string>& articleFieldNames() {
  // Each name's position is its index into c[] in resolveArticleFields, so adding or moving a name
  // means changing both places; there are exactly 25, matching c[25].
  static const std::vector<std::string> names = {
      "Count", "ItemNumber", "ItemDescription", "ItemLink", "ItemText", "DetailText1", "DetailText2",
      "SmallImageFile", "SmallImageLink", "MediumImageFile", "MediumImageLink", "BigImageFile", "BigImageLink",
      "Attribute1", "Attribute2", "Attribute3", "Price", "GraduatePriceScale1", "GraduatePriceScale2",
      "GraduateQty1", "GraduateQty2", "IsActive", "IsMarked", "IsTextInput", "HasDetail"};
  return names;
}

// Throws rather than returning -1, so a missing field stops resolution before a partial struct is
// stored.
int columnOf(const SnapshotRows& rows, Table& table, const std::string& name) {
  const int i = rows.column(name);
  if (i < 0) throw TableError("Feld '" + name + "' nicht gefunden (Tabelle " + table.tableName() + ").");
  return i;
}

// On a filesystem error the path is returned unchanged, so the cycle check then compares the path
// as written.
std::string canonicalPathOf(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace

GeneratorContext::GeneratorContext(Tdm& tdm_, const ShopSettings& settings_, const DerivedShopValues& derived_,
                                   const AppFolders& folders_, RunState& state_, BuildProgress* progress_)
    : tdm(tdm_), settings(settings_), derived(derived_), folders(folders_), state(state_), progress(progress_) {
  // Read now, before any loop has moved the tables.
  loadCatalogue(tdm.ProductGroups, tdm.Catalogue, articleFieldNames(), groups_, articles_);
  tree_.build(groups_.rows());
}

GeneratorContext::~GeneratorContext() {
  // The tables end on the rows the interpreter left current, as if it had moved them.
  try {
    Table& g = tdm.ProductGroups;
    Table& a = tdm.Catalogue;
    // Only an open table is moved, and only when its cursor holds a nonzero bookmark that differs
    // from the table's own. Exceptions are swallowed because a destructor must not throw.
    if (g.isOpen() && groups_.bookmark() && g.bookmark() != groups_.bookmark()) g.gotoBookmark(groups_.bookmark());
    if (a.isOpen() && articles_.bookmark() && a.bookmark() != articles_.bookmark())
      a.gotoBookmark(articles_.bookmark());
  } catch (...) {
    // A table that fails here fails again where its owner looks at it.
  }
}

const ArticleFields& GeneratorContext::resolveArticleFields() {
  const SnapshotRows& rows = articles_.rows();
  const auto& names = articleFieldNames();
  // columnOf throws on the first missing name, which leaves articleFields_ empty so the next call
  // tries again.
  int c[25];
  for (size_t i = 0; i < names.size(); ++i) c[i] = columnOf(rows, tdm.Catalogue, names[i]);
  ArticleFields f{};
  f.Count = c[0];
  f.ItemNumber = c[1];
  f.ItemDescription = c[2];
  f.ItemLink = c[3];
  f.ItemText = c[4];
  f.DetailText1 = c[5];
  f.DetailText2 = c[6];
  f.SmallImageFile = c[7];
  f.SmallImageLink = c[8];
  f.MediumImageFile = c[9];
  f.MediumImageLink = c[10];
  f.BigImageFile = c[11];
  f.BigImageLink = c[12];
  f.Attribute[0] = c[13];
  f.Attribute[1] = c[14];
  f.Attribute[2] = c[15];
  f.Price = c[16];
  f.GraduatePriceScale[0] = c[17];
  f.GraduatePriceScale[1] = c[18];
  f.GraduateQty[0] = c[19];
  f.GraduateQty[1] = c[20];
  f.IsActive = c[21];
  f.IsMarked = c[22];
  f.IsTextInput = c[23];
  f.HasDetail = c[24];
  articleFields_ = f;
  return *articleFields_;
}

const GroupFields& GeneratorContext::resolveGroupFields() {
  const SnapshotRows& rows = groups_.rows();
  Table& t = tdm.ProductGroups;
  groupFields_ = GroupFields{columnOf(rows, t, "Count"), columnOf(rows, t, "ProductGroup"),
                             columnOf(rows, t, "TemplateFile"), columnOf(rows, t, "Parent")};
  return *groupFields_;
}

long long GeneratorContext::currentGroupCount() {
  groupFields();  // a table without the field fails here, as it does when the field is read
  return groups_.isOpen() ? groups_.currentCount() : 0;
}

GeneratorContext::GroupNames& GeneratorContext::currentNames() {
  const long long count = currentGroupCount();
  // Slot 0 for no current group, then one per row of the group table.
  if (groupNames_.empty()) groupNames_.resize(groups_.rows().size() + 1);
  GroupNames& names = groupNames_[static_cast<size_t>(groups_.currentRow() + 1)];
  if (!names.pathKnown) {
    // Computed on first use per row, then kept for the run.
    names.path = tree_.groupPath(count);
    names.pathKnown = true;
  }
  return names;
}

const std::string& GeneratorContext::currentGroupPath() { return currentNames().path; }

const std::string& GeneratorContext::currentPageBaseName(char prefix) {
  GroupNames& names = currentNames();
  // Only 'C' has its own slot; every other prefix is kept in pageP.
  std::optional<std::string>& name = prefix == 'C' ? names.pageC : names.pageP;
  if (!name) name = PageBaseName(names.path, std::string_view(&prefix, 1), longNameLimit(), currentGroupCount());
  return *name;
}

const std::string& GeneratorContext::currentPageFile(int form) {
  std::optional<std::string>& file = currentNames().pageFile[form];
  if (!file) {
    const std::string plain = currentPageBaseName('P') + ".htm";
    // form indexes a three-slot array, so it must be 0, 1 or 2. EscapeText gets true only for form
    // 2.
    file = form == 0 ? plain : EscapeText(plain, form == 2);
  }
  return *file;
}

const std::string& GeneratorContext::currentDetailPageFile() {
  const ArticleFields& f = articleFields();
  // Uses the same slot scheme as the group names: the current article row plus one.
  if (detailPageFiles_.empty()) detailPageFiles_.resize(articles_.rows().size() + 1);
  std::optional<std::string>& file = detailPageFiles_[static_cast<size_t>(articles_.currentRow() + 1)];
  if (!file)
    file = DetailPageName(articles_.field(f.ItemNumber).asString(), articles_.field(f.ItemDescription).asString(),
                          articles_.field(f.Count).asInteger(), longNameLimit()) +
           ".htm";
  return *file;
}

const std::string& GeneratorContext::pathPageBaseName(const std::string& text) {
  const long long count = currentGroupCount();
  // The key is the text, a tab and the group Count, for example "Shoes\t12". Reusing the pathKey_
  // buffer means no new key string is built on each call.
  pathKey_.assign(text);
  pathKey_ += '\t';
  pathKey_ += std::to_string(count);
  auto it = pathPageNames_.find(pathKey_);
  if (it == pathPageNames_.end()) it = pathPageNames_.emplace(pathKey_, PageBaseName(text, "P", longNameLimit(), count)).first;
  return it->second;
}

bool GeneratorContext::selectGroup(long long count) {
  if (!groups_.isOpen()) return false;
  // Already on a row with this Count, so nothing is moved.
  if (groups_.bookmark() != 0 && groups_.field(groupFields().Count).asInteger() == count) return true;
  return groups_.gotoCount(count);
}

const std::vector<std::string>* GeneratorContext::templateLines(const std::string& path) {
  if (const auto it = templates_.find(path); it != templates_.end()) return &it->second;
  std::string content;
  // A failed read is not stored, so each later call tries the file again.
  if (!readFileBytes(path, content)) return nullptr;
  return &templates_.emplace(path, splitLines(content)).first->second;
}

const TemplatePieces* GeneratorContext::templatePieces(const std::string& path) {
  if (const auto it = templatePieces_.find(path); it != templatePieces_.end()) return &it->second;
  const std::vector<std::string>* lines = templateLines(path);
  if (!lines) return nullptr;
  return &templatePieces_.emplace(path, splitTemplateLines(*lines)).first->second;
}

const GeneratorContext::LoopBody& GeneratorContext::loopBody(const std::vector<std::string>& lines, size_t begin,
                                                             size_t end) {
  // Keyed by the address of `lines` and by begin, but not by end. The body made by the first call
  // for a pair serves every later call with that pair.
  const auto key = std::make_pair(static_cast<const void*>(&lines), begin);
  if (const auto it = loopBodies_.find(key); it != loopBodies_.end()) return it->second;
  LoopBody body;
  body.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(begin), lines.begin() + static_cast<std::ptrdiff_t>(end));
  body.pieces = splitTemplateLines(body.lines);
  return loopBodies_.emplace(key, std::move(body)).first->second;
}

const std::string& GeneratorContext::canonicalPath(const std::string& path) {
  if (const auto it = canonical_.find(path); it != canonical_.end()) return it->second;
  return canonical_.emplace(path, canonicalPathOf(path)).first->second;
}

const std::optional<std::string>& GeneratorContext::findFile(const std::string& folder, std::string_view name) {
  std::string key = folder;
  // A NUL separates folder and name, so ("ab", "c") and ("a", "bc") get different keys. A file
  // that is not found is kept too, as nullopt.
  key += '\0';
  key += name;
  if (const auto it = found_.find(key); it != found_.end()) return it->second;
  return found_.emplace(std::move(key), findFileIgnoringCase(folder, name)).first->second;
}

const std::optional<double>& GeneratorContext::vatRate() {
  // The outer optional marks that the setting was read, so an unparsable value is parsed only
  // once.
  if (!vatRate_) vatRate_ = parseRegionalFloat(settings.edVatRate);
  return *vatRate_;
}

int GeneratorContext::longNameLimit() const { return derived.longNameLimit; }

void GeneratorContext::loadContent() {
  // Set first, so a table that throws during the scan is not read again on the next lookup.
  contentLoaded_ = true;
  auto readAll = [](Table& t, auto&& onRow) {
    if (!t.isOpen()) return;
    // The scan returns each table to the row it started on; a zero bookmark is not gone back to.
    const Table::Bookmark row = t.bookmark();
    t.disableControls();
    for (t.first(); !t.atEnd(); t.next()) onRow(t);
    if (row) t.gotoBookmark(row);
    t.enableControls();
  };
  readAll(tdm.ContentPool, [&](Table& t) {
    // emplace keeps the first row when an upper-cased Name repeats; KatTags keys behave the same
    // way.
    content_.emplace(upperCase(t.field("Name").asString()), t.field("Text").lines());
  });
  readAll(tdm.KatTags, [&](Table& t) {
    keywordAssignments_.emplace(std::make_pair(t.field("KatCount").asInteger(), upperCase(t.field("Tag").asString())),
                                t.field("TextName").asString());
  });
}

const std::vector<std::string>* GeneratorContext::contentText(std::string_view name) {
  if (!contentLoaded_) loadContent();
  upperScratch_.assign(name);
  // Upper-cased into a reused buffer, so a lookup builds no new string.
  for (char& c : upperScratch_) c = upperChar(c);
  const auto it = content_.find(upperScratch_);
  return it == content_.end() ? nullptr : &it->second;
}

const std::string* GeneratorContext::keywordAssignment(long long katCount, std::string_view tag) {
  if (!contentLoaded_) loadContent();
  const auto it = keywordAssignments_.find({katCount, upperCase(tag)});
  return it == keywordAssignments_.end() ? nullptr : &it->second;
}

const std::vector<std::string>& GeneratorContext::attributeList(const std::string& name) {
  if (const auto it = attributeLists_.find(name); it != attributeLists_.end()) return it->second;
  std::vector<std::string> lines;
  // A name that could leave the folder is logged and stored as an empty list. Since the result is
  // kept, the message appears once per name.
  if (leavesFolder(name)) {
    BuildLog::instance().add("Attributliste " + name + " liegt nicht im Ordner " + folders.AttributesFolder +
                             " und wird nicht gelesen");
  } else if (const auto path = findFileIgnoringCase(folders.AttributesFolder, name)) {
    readTextLines(*path, lines);
  }
  return attributeLists_.emplace(name, std::move(lines)).first->second;
}

}  // namespace quarvel
