// Everything the template interpreter reads during one build run: the catalogue tables,
// the shop settings, the folders, the run state and the progress hooks; plus what the run
// reads once and keeps (group tree, content pool, keyword assignments, attribute lists),
// since nothing edits them while a build runs. One context per run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generator/catalogue_snapshot.h"
#include "generator/group_tree.h"
#include "generator/run_state.h"
#include "generator/template_pieces.h"

namespace quarvel {

class Tdm;
class Table;

struct ShopSettings;
struct DerivedShopValues;
struct AppFolders;

// Hash and equality of string keys that also find string_views, without making a string.
struct TextKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename T>
using TextKeyMap = std::unordered_map<std::string, T, TextKeyHash, std::equal_to<>>;

// A file named by an inclusion, found once per run: where it is and what it holds.
struct IncludeTarget {
  std::string path;
  const std::vector<std::string>* lines = nullptr;  // nullptr: the file cannot be read
  const TemplatePieces* pieces = nullptr;
  const std::string* canonical = nullptr;
};

// Columns of the fields the generator reads in the run's snapshot, resolved once.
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

  // The catalogue as the run reads it (catalogue_snapshot.h); the tables themselves are put
  // on these cursors' rows when the context ends.
  ArticleCursor& articles() { return articles_; }
  GroupCursor& groups() { return groups_; }
  const ArticleFields& articleFields() { return articleFields_ ? *articleFields_ : resolveArticleFields(); }
  const GroupFields& groupFields() { return groupFields_ ? *groupFields_ : resolveGroupFields(); }
  // Read when the context is made.
  const GroupTree& tree() const { return tree_; }
  // The group's page-name input: GroupPath of the current group.
  const std::string& currentGroupPath();
  long long currentGroupCount();
  // PageBaseName of the current group's path with the prefix "P" or "C" (kept per group).
  const std::string& currentPageBaseName(char prefix);
  // The current group's catalogue page file: the "P" name with ".htm", as it is (form 0) or
  // escaped for HTML (1) or XML (2) pages; kept per group, since every page links to many.
  const std::string& currentPageFile(int form);
  // The current article's detail page file: DetailPageName with ".htm", kept per article
  // (its catalogue page, category page and the detail page itself all name it).
  const std::string& currentDetailPageFile();
  // PageBaseName(text, "P", ...) for the current group, kept per text and group: the path
  // links of every page repeat the same few names.
  const std::string& pathPageBaseName(const std::string& text);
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

  // Lines of a template file, read once per run; nullptr when it cannot be read.
  const std::vector<std::string>* templateLines(const std::string& path);
  // Those lines split into text and tags, once per run; nullptr when they cannot be read.
  const TemplatePieces* templatePieces(const std::string& path);
  // The file's canonical path (for the inclusion cycle check), once per path.
  const std::string& canonicalPath(const std::string& path);
  // findFileIgnoringCase, once per folder and name (the template folder does not change
  // during a run).
  const std::optional<std::string>& findFile(const std::string& folder, std::string_view name);

  // The file included by the name `name` (as the tag writes it, in upper case), resolved
  // by `resolve` the first time the run meets the name.
  template <typename Resolve>
  const IncludeTarget& includeTarget(std::string_view name, Resolve&& resolve) {
    if (const auto it = includes_.find(name); it != includes_.end()) return it->second;
    IncludeTarget target;
    target.path = resolve();
    target.lines = templateLines(target.path);
    target.pieces = target.lines ? templatePieces(target.path) : nullptr;
    target.canonical = &canonicalPath(target.path);
    return includes_.emplace(std::string(name), std::move(target)).first->second;
  }

  // Canonical paths of the files being expanded right now, outermost first (to refuse an
  // inclusion cycle); they point into the context's own store.
  std::vector<const std::string*> activeFiles;

  // Buffers the interpreter instances of the run share: a product loop starts one instance
  // per article, and none of these is in use across a nested instance.
  struct Scratch {
    std::string escaped;                      // emitEscaped
    std::vector<std::string_view> lineViews;  // textBlock, productName
    std::string pageFile;                     // path part page links
  } scratch;

  // Lines [begin, end) of `lines`, copied and split once per run: the body of a product
  // loop, which every catalogue page runs. `lines` must stay unchanged until the run ends.
  struct LoopBody {
    std::vector<std::string> lines;
    TemplatePieces pieces;
  };
  const LoopBody& loopBody(const std::vector<std::string>& lines, size_t begin, size_t end);

  // The VAT rate setting (edVatRate) as a number, read once per run; empty when it is none.
  const std::optional<double>& vatRate();

  // Long-name limit of page names (edSwitchFilename).
  int longNameLimit() const;

 private:
  void loadContent();
  const ArticleFields& resolveArticleFields();
  const GroupFields& resolveGroupFields();
  struct GroupNames {
    bool pathKnown = false;
    std::string path;
    std::optional<std::string> pageP, pageC;
    std::optional<std::string> pageFile[3];
  };
  GroupNames& currentNames();

  GroupCursor groups_;
  ArticleCursor articles_;
  std::optional<ArticleFields> articleFields_;
  std::optional<GroupFields> groupFields_;
  GroupTree tree_;
  std::vector<GroupNames> groupNames_;
  std::vector<std::optional<std::string>> detailPageFiles_;  // slot 0: no current article
  std::unordered_map<std::string, std::vector<std::string>> templates_;
  std::unordered_map<std::string, TemplatePieces> templatePieces_;
  std::unordered_map<std::string, std::string> canonical_;
  std::unordered_map<std::string, std::optional<std::string>> found_;
  bool contentLoaded_ = false;
  TextKeyMap<IncludeTarget> includes_;
  std::optional<std::optional<double>> vatRate_;
  std::map<std::pair<const void*, size_t>, LoopBody> loopBodies_;
  TextKeyMap<std::vector<std::string>> content_;  // upper-cased Name
  std::string upperScratch_;
  std::map<std::pair<long long, std::string>, std::string> keywordAssignments_;  // (KatCount, upper Tag)
  std::unordered_map<std::string, std::vector<std::string>> attributeLists_;
  std::unordered_map<std::string, std::string> pathPageNames_;  // text, tab, group Count
  std::string pathKey_;
};

}  // namespace quarvel
