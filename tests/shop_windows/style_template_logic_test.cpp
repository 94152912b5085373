// Which style templates are offered, the mode the choice opens in, and the group table
// behind per-group templates.
#include <gtest/gtest.h>

#include <cerrno>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "support/temp_dir.h"
#include "templates/group_templates.h"
#include "templates/style_template_choice.h"

namespace quarvel {
namespace {

using test::TempDir;
using test::writeFile;

// Only subfolders are offered, sorted without regard to case, with JavaScript left out. The loose
// file readme.txt is not an entry.
TEST(StyleTemplateList, OffersSubfoldersSortedWithoutScriptFolder) {
  TempDir dir;
  const std::string templates = dir.path() + "templates/";
  for (const char* folder : {"Kontor", "fjord", "JavaScript", "alpha"}) writeFile(templates + folder + "/index.html", "x");
  writeFile(templates + "readme.txt", "not a template");
  const TemplateEntries entries = listStyleTemplates(templates);
  EXPECT_EQ(entries.error, 0);
  EXPECT_EQ(entries.names, (std::vector<std::string>{"alpha", "fjord", "Kontor"}));
}

// The error field carries ENOENT and the list stays empty.
TEST(StyleTemplateList, MissingFolderReportsPathNotFound) {
  TempDir dir;
  const TemplateEntries entries = listStyleTemplates(dir.path() + "nowhere/");
  EXPECT_EQ(entries.error, ENOENT);
  EXPECT_TRUE(entries.names.empty());
}

// List mode applies when the path's parent folder is the templates folder, compared without case
// and with or without a final separator. Any other folder opens in Directory mode, even one nested
// deeper inside the templates folder.
TEST(StyleTemplateChoice, OpeningModeFollowsTheParentFolder) {
  const std::string templates = "/prog/Templates/";
  struct Case {
    const char* path;
    std::optional<TemplateChoiceMode> mode;
  } cases[] = {
      {"/prog/Templates/Fjord/", TemplateChoiceMode::List},
      {"/prog/templates/fjord/", TemplateChoiceMode::List},  // case is ignored
      {"/prog/Templates/Fjord", TemplateChoiceMode::List},
      {"/home/anna/vorlagen/Eigen/", TemplateChoiceMode::Directory},
      {"/prog/Templates/Fjord/teile/", TemplateChoiceMode::Directory},
      {"", std::nullopt},   // nothing chosen yet
      {"/", std::nullopt},  // what an empty choice leaves behind
  };
  for (const Case& c : cases) EXPECT_EQ(openingMode(c.path, templates), c.mode) << c.path;
  // The last folder name is taken from a path with a final separator, and "/" gives an empty name.
  EXPECT_EQ(lastFolderName("/prog/Templates/Fjord/"), "Fjord");
  EXPECT_EQ(lastFolderName("/"), "");
}

TEST(StyleTemplateChoice, OkInListModeWithoutSelectionLeavesALoneSeparator) {
  // List mode with no selected entry yields an empty path. Adding the separator then leaves "/",
  // which openingMode reads as nothing chosen.
  std::string path = templatePathAfterOk(TemplateChoiceMode::List, "", "/prog/Templates/", nullptr);
  appendFinalSeparator(path);
  EXPECT_EQ(path, "/");
  const std::string entry = "Kontor";
  // With an entry, List mode joins the templates folder and the entry name and ignores the current
  // path "/x/".
  EXPECT_EQ(templatePathAfterOk(TemplateChoiceMode::List, "/x/", "/prog/Templates/", &entry), "/prog/Templates/Kontor/");
  // A typed folder is taken as typed; the separator comes when the window closes.
  path = templatePathAfterOk(TemplateChoiceMode::Directory, "/nicht/da", "/prog/Templates/", &entry);
  appendFinalSeparator(path);
  EXPECT_EQ(path, "/nicht/da/");
}

class GroupTemplates : public ::testing::Test {
 protected:
  // Creates the catalogue tables in the temporary folder and opens a data module over them.
  GroupTemplates() {
    createMissingCatalogueTables(dir.path());
    tdm = std::make_unique<Tdm>(dir.path());
  }
  // Returns the Count the table assigned on post, so it can serve as a parent id.
  long long addGroup(const std::string& name, long long parent, int sequence, const std::string& file = {}) {
    Table& g = tdm->ProductGroups;
    g.append();
    g["ProductGroup"].setString(name);
    g["Parent"].setInteger(parent);
    g["Sequence"].setInteger(sequence);
    g["TemplateFile"].setString(file);
    g.post();
    return g["Count"].asInteger();
  }
  TempDir dir;
  std::unique_ptr<Tdm> tdm;
};

// Rows come depth-first from the roots, with siblings ordered by Sequence and each path joined by
// "/". A group whose parent does not exist is left out.
TEST_F(GroupTemplates, RowsFollowTheTreeWithFullPaths) {
  // Appended out of tree order on purpose: Sequence and Parent decide.
  const long long garden = addGroup("Garten", 0, 1);
  const long long house = addGroup("Haushalt", 0, 0);
  const long long lamps = addGroup("Lampen", house, 0, "/t/lampen.htm");
  const long long table = addGroup("Tischlampen", lamps, 0);
  const long long pots = addGroup("T\xF6pfe", house, 1);  // Töpfe
  addGroup("Verwaist", 999, 0);                             // parent missing: not in the tree
  const auto rows = groupTemplateRows(*tdm);
  // Six groups were appended and five of them are in the tree.
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::pair<long long, std::string>> expected = {
      {house, "Haushalt"}, {lamps, "Haushalt/Lampen"}, {table, "Haushalt/Lampen/Tischlampen"},
      {pots, "Haushalt/T\xF6pfe"}, {garden, "Garten"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i].count, expected[i].first);
    EXPECT_EQ(rows[i].path, expected[i].second);
  }
  // The template file travels with its row: Lampen has one and Haushalt has none.
  EXPECT_EQ(rows[1].templateFile, "/t/lampen.htm");
  EXPECT_EQ(rows[0].templateFile, "");
}

// With no groups there are no rows.
TEST_F(GroupTemplates, EmptyGroupTableGivesNoRows) { EXPECT_TRUE(groupTemplateRows(*tdm).empty()); }

// storeGroupTemplateFile writes any text without checking it and keeps the current record. It
// reports false for an unknown Count, for which groupTemplateFile gives nullopt rather than an
// empty string.
TEST_F(GroupTemplates, StoringKeepsTheGroupTablePosition) {
  const long long first = addGroup("Erste", 0, 0);
  const long long second = addGroup("Zweite", 0, 1, "/alt.htm");
  ASSERT_TRUE(tdm->ProductGroups.locate("Count", std::to_string(first), false));

  EXPECT_EQ(groupTemplateFile(*tdm, second), "/alt.htm");
  EXPECT_TRUE(storeGroupTemplateFile(*tdm, second, "/gibt/es/nicht.htm"));  // stored as typed
  // The current record is still the first group.
  EXPECT_EQ(tdm->ProductGroups["Count"].asInteger(), first);
  EXPECT_EQ(groupTemplateFile(*tdm, second), "/gibt/es/nicht.htm");
  // Zweite is row 1 because its Sequence is 1.
  EXPECT_EQ(groupTemplateRows(*tdm)[1].templateFile, "/gibt/es/nicht.htm");

  // An empty value is stored too, and it reads back as empty, not as nullopt.
  EXPECT_TRUE(storeGroupTemplateFile(*tdm, second, ""));
  EXPECT_EQ(groupTemplateFile(*tdm, second), "");
  EXPECT_FALSE(storeGroupTemplateFile(*tdm, 4711, "/x.htm"));
  EXPECT_EQ(groupTemplateFile(*tdm, 4711), std::nullopt);
}

}  // namespace
}  // namespace quarvel
