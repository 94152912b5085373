// Everything the template interpreter reads during one build run: the catalogue tables,
// the shop settings, the folders, the run state and the progress hooks; plus what the run
// reads once and keeps (group tree, content pool, keyword assignments, attribute lists),
// since nothing edits them while a build runs. One context per run.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generator/group_tree.h"
#include "generator/run_state.h"

namespace quarvel {

class Tdm;
class Table;
struct ShopSettings;
struct DerivedShopValues;
struct AppFolders;

// Positions of the fields the generator reads, resolved once.
struct ArticleFields {
  int Count, ItemNumber, ItemDescription, ItemLink, ItemText, DetailText1, DetailText2;
  int SmallImageFile, SmallImageLink, MediumImageFile, MediumImageLink, BigImageFile, BigImageLink;
  int Attribute[3];
  int Price, GraduatePriceScale[2], GraduateQty[2];
  int IsActive, IsMarked, IsTextInput, HasDetail;
};
struct GroupFields {
  int Count, ProductGroup, TemplateFile, Parent;
};

class GeneratorContext {
 public:
  GeneratorContext(Tdm& tdm, const ShopSettings& settings, const DerivedShopValues& derived,
                   const AppFolders& folders, RunState& state, BuildProgress* progress = nullptr);
  ~GeneratorContext();
  GeneratorContext(const GeneratorContext&) = delete;
  GeneratorContext& operator=(const GeneratorContext&) = delete;

  Tdm& tdm;
  const ShopSettings& settings;
  const DerivedShopValues& derived;
  const AppFolders& folders;
  RunState& state;
  BuildProgress* progress;

  Table& articles();
  Table& groups();
  const ArticleFields& articleFields();
  const GroupFields& groupFields();
  // Read when the context is made; the tables return to their rows.
  const GroupTree& tree();
  // The group's page-name input: GroupPath of the current group.
  std::string currentGroupPath();
  long long currentGroupCount();
  // Makes the group with this Count the current row of the group table (the article
  // table follows it); false when it is not in view.
  bool selectGroup(long long count);

  // Lines of the ContentPool text named `name` (compared without regard to case);
  // nullptr when there is none.
  const std::vector<std::string>* contentText(std::string_view name);
  // TextName of the KatTags row of group `katCount` and keyword `tag`; nullptr if none.
  const std::string* keywordAssignment(long long katCount, std::string_view tag);
  // Lines of the attribute list file `name` in AttributesFolder; no lines when the file
  // is missing, unreadable, or the name would leave the folder (logged once).
  const std::vector<std::string>& attributeList(const std::string& name);

  // Files being expanded right now, outermost first (to refuse an inclusion cycle).
  std::vector<std::string> activeFiles;

  // Long-name limit of page names (edSwitchFilename).
  int longNameLimit() const;

 private:
  void loadContent();

  std::optional<ArticleFields> articleFields_;
  std::optional<GroupFields> groupFields_;
  std::unique_ptr<GroupTree> tree_;
  bool contentLoaded_ = false;
  std::unordered_map<std::string, std::vector<std::string>> content_;          // upper-cased Name
  std::map<std::pair<long long, std::string>, std::string> keywordAssignments_;  // (KatCount, upper Tag)
  std::unordered_map<std::string, std::vector<std::string>> attributeLists_;
};

}  // namespace quarvel
