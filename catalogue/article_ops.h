// The article commands of the main window: navigation, saving, deleting, inserting and
// appending, moving inside the group, the single-article and marked-articles clipboards,
// the full-text search and emptying the whole shop. Every change goes through the data
// module's article table, so the record rules run for each of them.
//
// Commands that switch the group link, the delete switches, a filter or the screen
// updates put them back when they end, also when a table error ends them early; the
// records changed up to the error stay changed.
#pragma once

#include <string>
#include <vector>

#include "catalogue/command_hooks.h"

namespace quarvel {

class ProductGroupTree;
class Table;
class Tdm;
struct AppFolders;

class ArticleCommands {
 public:
  // The clipboards belong to the main window; they hold one text per field of the
  // article table, in field order (several articles one after the other).
  ArticleCommands(Tdm& tdm, ProductGroupTree& tree, const CommandHooks& hooks,
                  std::vector<std::string>& articleClipboard, std::vector<std::string>& markedClipboard);
  ArticleCommands(const ArticleCommands&) = delete;
  ArticleCommands& operator=(const ArticleCommands&) = delete;

  void firstArticle();
  void priorArticle();
  void nextArticle();
  void lastArticle();
  // "Änderungen speichern": posts the article and the group table; a table error is
  // passed on and the record stays in edit state.
  void saveChanges();
  // The current article, after the record rules' question; a new article that was never
  // posted is only discarded. False when nothing was deleted.
  bool deleteArticle();

  // A new article at the place of the current one (which moves down with all after it);
  // refused with a message while the tree root is selected.
  bool insertHere();
  // A new article that goes to the end of the group when it is posted.
  bool appendArticle();
  bool moveArticleUp();
  bool moveArticleDown();

  bool copyArticle();
  bool cutArticle();
  // A copy of the clipboard article at the end of the view's group; false when the
  // clipboard is empty or no group is selected.
  bool pasteArticle();

  void copyMarked();
  void cutMarked();
  bool pasteMarked();
  void clearAllMarks();
  void markAllInGroup();

  // The tool bar search: setting the text restarts the search at the first article.
  void setSearchText(const std::string& text);
  const std::string& searchText() const { return searchText_; }
  bool searchInView();

  // The search window: its own text, scope and restart flag.
  void setWindowSearchText(const std::string& text);
  void setWindowSearchAllGroups(bool on);
  const std::string& windowSearchText() const { return windowText_; }
  bool windowSearchAllGroups() const { return windowAllGroups_; }
  // "&Weitersuchen".
  bool searchWindowNext();

  // "Shop vollständig leeren...": after two questions, removes every group, article and
  // upload log entry, leaves one group "Neue Warengruppe" and deletes the files of the
  // shop folders. False when a question was not answered Yes.
  bool emptyShop(const AppFolders& folders);

  std::vector<std::string>& articleClipboard() { return articleClipboard_; }
  std::vector<std::string>& markedClipboard() { return markedClipboard_; }

 private:
  bool requireGroup();
  void appendFieldTexts(std::vector<std::string>& clipboard);
  // Assigns clipboard lines from `first` to the fields of the new record, skipping the
  // record's identity, group and position.
  void assignFieldTexts(const std::vector<std::string>& lines, size_t first);
  bool findArticle(const std::string& text, bool restart, bool allGroups);
  bool moveArticle(int direction);
  std::vector<long long> markedBookmarks();

  Tdm& tdm_;
  ProductGroupTree& tree_;
  const CommandHooks& hooks_;
  std::vector<std::string>& articleClipboard_;
  std::vector<std::string>& markedClipboard_;

  std::string searchText_;
  bool restart_ = true;
  bool foundBefore_ = false;
  std::string windowText_;
  bool windowAllGroups_ = false;
  bool windowRestart_ = true;
};

// Whether an article's field texts contain `upperText` (letters a-z already in capitals),
// comparing each field's text form with its letters a-z in capitals.
bool articleContains(Table& table, const std::string& upperText);
// The text with the letters a-z turned into capitals; other characters stay.
std::string upperAscii(std::string_view text);

}  // namespace quarvel
