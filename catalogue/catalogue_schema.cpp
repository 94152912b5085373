/*
 * Defines the six catalogue tables as function-local static TableDef values. Each is built on its
 * first call and returned by reference, so every caller shares one definition. Small helpers build
 * the field entries, and each index entry gives a name, its columns and three flags.
 * catalogueTableDefs gathers the definitions in a fixed order. createMissingCatalogueTables walks
 * that list and creates only the table files that are absent from the data folder.
 */
#include "catalogue/catalogue_schema.h"

#include "core/file_util.h"

namespace quarvel {

namespace {

// Only text fields carry a width; every other helper passes 0.
FieldDef autoInc(const char* n) { return {n, FieldType::AutoInc, 0}; }
FieldDef integer(const char* n) { return {n, FieldType::Integer, 0}; }
FieldDef text(const char* n, int width) { return {n, FieldType::Text, width}; }
FieldDef memo(const char* n) { return {n, FieldType::Memo, 0}; }
FieldDef real(const char* n) { return {n, FieldType::Float, 0}; }
FieldDef boolean(const char* n) { return {n, FieldType::Boolean, 0}; }

}  // namespace

const TableDef& catalogueTableDef() {
  // Fields are listed in stored order. The ProductsToGroups index on ProductGroup, then Sequence,
  // is the order the article view query sorts by, with ties broken by rowid.
  static const TableDef def{
      "Catalogue",
      "Catalogue.DB",
      {autoInc("Count"), integer("ProductGroup"), integer("Sequence"), text("ItemNumber", 16),
       text("ItemDescription", 60), text("ItemLink", 254), memo("ItemText"), memo("DetailText1"),
       memo("DetailText2"), text("SmallImageFile", 254), text("SmallImageLink", 254),
       text("MediumImageFile", 254), text("MediumImageLink", 254), text("BigImageFile", 254),
       text("BigImageLink", 254), text("Attribute1", 60), text("Attribute2", 60), text("Attribute3", 60),
       real("Price"), real("GraduatePriceScale1"), real("GraduatePriceScale2"), real("GraduatePriceScale3"),
       real("GraduatePriceScale4"), real("GraduatePriceScale5"), real("GraduateQty1"), real("GraduateQty2"),
       real("GraduateQty3"), real("GraduateQty4"), real("GraduateQty5"), integer("VATRate"), real("Weight"),
       integer("LinkCount"), boolean("IsActive"), boolean("IsOnIndexPage"), boolean("IsMarked"),
       boolean("IsVariant"), boolean("IsTextInput"), boolean("IsLink"), boolean("HasDetail"), boolean("Flag1"),
       boolean("Flag2"), boolean("Flag3"), integer("Int1"), integer("Int2")},
      {{"tblCatalogueIndex1", {"Count"}, true, true, false},
       {"LinkToCount", {"LinkCount"}, false, false, true},
       {"idxItemNumber", {"ItemNumber"}, false, false, true},
       {"ProductsToGroups", {"ProductGroup", "Sequence"}, false, false, true}}};
  return def;
}

const TableDef& productGroupsTableDef() {
  // Count is the key that articles hold in their ProductGroup field; idxSequence orders by Parent,
  // then Sequence.
  static const TableDef def{
      "ProductGroups",
      "ProductGroups.DB",
      {autoInc("Count"), text("ProductGroup", 255), text("TemplateFile", 255), text("ImageFile", 255),
       integer("Parent"), integer("Sequence")},
      {{"tblProductGroupsIndex1", {"Count"}, true, true, false},
       {"idxSequence", {"Parent", "Sequence"}, false, false, true}}};
  return def;
}

const TableDef& contentPoolTableDef() {
  static const TableDef def{"ContentPool",
                            "contentpool.DB",
                            {autoInc("Count"), text("Name", 64), memo("Text")},
                            {{"contentpoolIndex1", {"Count"}, true, true, false},
                             {"idxContentName", {"Name"}, false, false, true}}};
  return def;
}

const TableDef& contentTagsTableDef() {
  // This is the only table without an auto-increment Count field: its single text field is also
  // its only index.
  static const TableDef def{
      "ContentTags", "ContentTags.DB", {text("ContentTag", 64)}, {{"idxContentTag", {"ContentTag"}, false, false, true}}};
  return def;
}

const TableDef& katTagsTableDef() {
  static const TableDef def{"KatTags",
                            "KatTags.DB",
                            {autoInc("Count"), integer("KatCount"), text("Tag", 64), text("TextName", 64)},
                            {{"KatTagsIndex1", {"Count"}, true, true, false},
                             {"idxKatTag", {"KatCount", "Tag"}, false, false, true}}};
  return def;
}

const TableDef& ftpLogTableDef() {
  static const TableDef def{"FTPLog",
                            "ftplog.db",
                            {autoInc("Count"), text("Site", 60), text("Path", 60), text("Filename", 255),
                             integer("CRC"), integer("Filesize")},
                            {{"ftplogIndex1", {"Count"}, true, true, false},
                             {"idxFilename", {"Site", "Path", "Filename"}, false, false, true}}};
  return def;
}

// The pointers refer to the static definitions, so they stay valid for the rest of the program.
std::vector<const TableDef*> catalogueTableDefs() {
  return {&productGroupsTableDef(), &catalogueTableDef(), &contentPoolTableDef(),
          &katTagsTableDef(),       &contentTagsTableDef(), &ftpLogTableDef()};
}

std::vector<std::string> createMissingCatalogueTables(const std::string& dataFolder) {
  std::vector<std::string> created;
  // The folder is created before any table file; if that fails, the function throws before
  // touching a table.
  if (!makeFolders(dataFolder)) throw TableError("Der Datenordner \"" + dataFolder + "\" kann nicht angelegt werden.");
  for (const TableDef* def : catalogueTableDefs()) {
    // Only the file name is checked, so an existing file is kept even if its fields differ from
    // the definition. For example, if only Catalogue.DB is missing, the result is
    // {"Catalogue.DB"}.
    if (fileExists(withTrailingSeparator(dataFolder) + def->fileName)) continue;
    // If createTableFile throws, files created earlier in this loop stay on disk and no list is
    // returned.
    createTableFile(dataFolder, *def);
    created.push_back(def->fileName);
  }
  return created;
}

}  // namespace quarvel
