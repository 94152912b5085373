// A data folder with fresh catalogue tables, an import set-up on a text file of the
// test's own, and readers of what the import wrote.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/table_store.h"
#include "core/messages.h"
#include "import/import_run.h"
#include "support/temp_dir.h"

namespace quarvel::test {

using Record = std::map<std::string, std::string>;

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingCatalogueTables(dataFolder());
    setup.openWindow();
    importMessageLog().clear();
  }
  std::string dataFolder() const { return dir.path() + "data/"; }

  // Writes the source file and chooses it as the window would (kind decides the delimiter).
  void chooseSource(const std::string& content, const std::string& kind = "CSV") {
    const std::string path = dir.file(kind == "CSV" ? "quelle.csv" : "quelle.txt");
    writeFile(path, content);
    setup.chooseSourceKind(kind);
    setup.acceptSourceFile(setup.prepareSourceFile(path));
  }
  // New content for the chosen file; columns and rows stay.
  void rewriteSource(const std::string& content) { writeFile(setup.sourceFile(), content); }
  // Rows of source text and target label, set directly.
  void assign(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto& a = setup.assignments;
    a.lbImportZuord.clear();
    a.lbKatalogZuord.clear();
    a.lboxZuordnungen.clear();
    for (const auto& [source, target] : rows) {
      a.lbImportZuord.push_back(source);
      a.lbKatalogZuord.push_back(target);
      a.lboxZuordnungen.push_back(source + " ---> " + target);
    }
  }
  ImportRunResult run(ArticleMatching matching = ArticleMatching::ImportAll,
                      ExistingArticles existing = ExistingArticles::Overwrite) {
    options.matching = matching;
    options.existing = existing;
    progress.stopRequested = false;
    return ImportRun(dataFolder(), setup, options, progress);
  }

  // Every record of a table in Count order, each field as text.
  std::vector<Record> records(const TableDef& def) {
    Table t(dataFolder(), def.fileName);
    t.open();
    std::vector<Record> out;
    for (t.first(); !t.atEnd(); t.next()) {
      Record r;
      for (int i = 0; i < t.fieldCount(); ++i) r[t.field(i).name()] = t.field(i).asString();
      out.push_back(r);
    }
    return out;
  }
  std::vector<Record> articles() { return records(catalogueTableDef()); }
  std::vector<Record> groups() { return records(productGroupsTableDef()); }
  // "Name/Parent/Sequence" of every group in Count order.
  std::string groupList() {
    std::string out;
    for (auto& g : groups())
      out += (out.empty() ? "" : " ") + g["ProductGroup"] + "/" + g["Parent"] + "/" + g["Sequence"];
    return out;
  }
  std::string column(const std::string& field) {
    std::string out;
    for (auto& a : articles()) out += (out.empty() ? "" : " ") + a[field];
    return out;
  }

  TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  TextImportSettings settings;
  ImportSetup setup{settings};
  ImportRunOptions options;
  ImportProgress progress;
};

}  // namespace quarvel::test
