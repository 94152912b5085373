#include "generator/generator_context.h"

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/file_util.h"
#include "core/text.h"
#include "generator/file_lookup.h"

namespace quarvel {

namespace {

int fieldOf(Table& table, const char* name) {
  const int i = table.fieldIndex(name);
  if (i < 0) throw TableError(std::string("Feld '") + name + "' nicht gefunden (Tabelle " + table.tableName() + ").");
  return i;
}

}  // namespace

GeneratorContext::GeneratorContext(Tdm& tdm_, const ShopSettings& settings_, const DerivedShopValues& derived_,
                                   const AppFolders& folders_, RunState& state_, BuildProgress* progress_)
    : tdm(tdm_), settings(settings_), derived(derived_), folders(folders_), state(state_), progress(progress_) {
  // Read now, before any loop has moved the tables: reading later would have to put the
  // article table back in the middle of a loop.
  tree();
}

GeneratorContext::~GeneratorContext() = default;

Table& GeneratorContext::articles() { return tdm.Catalogue; }
Table& GeneratorContext::groups() { return tdm.ProductGroups; }

const ArticleFields& GeneratorContext::articleFields() {
  if (!articleFields_) {
    Table& t = tdm.Catalogue;
    ArticleFields f{};
    f.Count = fieldOf(t, "Count");
    f.ItemNumber = fieldOf(t, "ItemNumber");
    f.ItemDescription = fieldOf(t, "ItemDescription");
    f.ItemLink = fieldOf(t, "ItemLink");
    f.ItemText = fieldOf(t, "ItemText");
    f.DetailText1 = fieldOf(t, "DetailText1");
    f.DetailText2 = fieldOf(t, "DetailText2");
    f.SmallImageFile = fieldOf(t, "SmallImageFile");
    f.SmallImageLink = fieldOf(t, "SmallImageLink");
    f.MediumImageFile = fieldOf(t, "MediumImageFile");
    f.MediumImageLink = fieldOf(t, "MediumImageLink");
    f.BigImageFile = fieldOf(t, "BigImageFile");
    f.BigImageLink = fieldOf(t, "BigImageLink");
    f.Attribute[0] = fieldOf(t, "Attribute1");
    f.Attribute[1] = fieldOf(t, "Attribute2");
    f.Attribute[2] = fieldOf(t, "Attribute3");
    f.Price = fieldOf(t, "Price");
    f.GraduatePriceScale[0] = fieldOf(t, "GraduatePriceScale1");
    f.GraduatePriceScale[1] = fieldOf(t, "GraduatePriceScale2");
    f.GraduateQty[0] = fieldOf(t, "GraduateQty1");
    f.GraduateQty[1] = fieldOf(t, "GraduateQty2");
    f.IsActive = fieldOf(t, "IsActive");
    f.IsMarked = fieldOf(t, "IsMarked");
    f.IsTextInput = fieldOf(t, "IsTextInput");
    f.HasDetail = fieldOf(t, "HasDetail");
    articleFields_ = f;
  }
  return *articleFields_;
}

const GroupFields& GeneratorContext::groupFields() {
  if (!groupFields_) {
    Table& t = tdm.ProductGroups;
    groupFields_ = GroupFields{fieldOf(t, "Count"), fieldOf(t, "ProductGroup"), fieldOf(t, "TemplateFile"),
                               fieldOf(t, "Parent")};
  }
  return *groupFields_;
}

const GroupTree& GeneratorContext::tree() {
  if (!tree_) {
    tree_ = std::make_unique<GroupTree>();
    tree_->load(tdm);
  }
  return *tree_;
}

long long GeneratorContext::currentGroupCount() {
  Table& g = tdm.ProductGroups;
  if (!g.isOpen() || g.bookmark() == 0) return 0;
  return g.field(groupFields().Count).asInteger();
}

std::string GeneratorContext::currentGroupPath() { return tree().groupPath(currentGroupCount()); }

bool GeneratorContext::selectGroup(long long count) {
  Table& g = tdm.ProductGroups;
  if (!g.isOpen()) return false;
  if (g.bookmark() != 0 && g.field(groupFields().Count).asInteger() == count) return true;
  if (const GroupNode* node = tree().group(count); node && node->bookmark && g.gotoBookmark(node->bookmark))
    return true;
  return g.locate("Count", std::to_string(count), false);
}

int GeneratorContext::longNameLimit() const { return derived.longNameLimit; }

void GeneratorContext::loadContent() {
  contentLoaded_ = true;
  auto readAll = [](Table& t, auto&& onRow) {
    if (!t.isOpen()) return;
    const Table::Bookmark row = t.bookmark();
    t.disableControls();
    for (t.first(); !t.atEnd(); t.next()) onRow(t);
    if (row) t.gotoBookmark(row);
    t.enableControls();
  };
  readAll(tdm.ContentPool, [&](Table& t) {
    content_.emplace(upperCase(t.field("Name").asString()), t.field("Text").lines());
  });
  readAll(tdm.KatTags, [&](Table& t) {
    keywordAssignments_.emplace(std::make_pair(t.field("KatCount").asInteger(), upperCase(t.field("Tag").asString())),
                                t.field("TextName").asString());
  });
}

const std::vector<std::string>* GeneratorContext::contentText(std::string_view name) {
  if (!contentLoaded_) loadContent();
  const auto it = content_.find(upperCase(name));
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
  if (leavesFolder(name)) {
    BuildLog::instance().add("Attributliste " + name + " liegt nicht im Ordner " + folders.AttributesFolder +
                             " und wird nicht gelesen");
  } else if (const auto path = findFileIgnoringCase(folders.AttributesFolder, name)) {
    readTextLines(*path, lines);
  }
  return attributeLists_.emplace(name, std::move(lines)).first->second;
}

}  // namespace quarvel
