// Everything of the main window that edits the catalogue, in one piece the main window
// embeds: the group tree panel, the article pages "&Standard" and "De&tail", the search
// window, the status bar texts and one slot per article command (each shows a table
// error in the standard error box). The main window places the widgets and connects its
// menu entries and tool buttons to the slots.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/article_ops.h"
#include "catalogue/command_hooks.h"
#include "catalogue/group_tree.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;

namespace quarvel {

class DetailArticlePage;
class GroupTreeWidget;
class RecordBinding;
class StandardArticlePage;
class TSearchForm;
class Tdm;
struct AppFolders;

class CatalogueWorkspace : public QObject {
  Q_OBJECT

 public:
  enum class Page { Standard, Detail, Other };

  // `window` is the main window: its input is held back while a long command runs, and
  // it parents the widgets until the main window places them.
  CatalogueWorkspace(Tdm& tdm, std::vector<std::string>& articleClipboard, std::vector<std::string>& markedClipboard,
                     QWidget* window);
  ~CatalogueWorkspace() override;

  Tdm& dataModule() const { return tdm_; }
  ProductGroupTree& tree() { return tree_; }
  ArticleCommands& commands() { return commands_; }
  RecordBinding& binding() const { return *binding_; }
  CommandHooks& hooks() { return hooks_; }
  GroupTreeWidget* treeWidget() const { return treeWidget_; }
  StandardArticlePage* standardPage() const { return standardPage_; }
  DetailArticlePage* detailPage() const { return detailPage_; }
  TSearchForm* searchForm() const { return searchForm_; }
  QMenu* panelMenu() const { return panelMenu_; }

  void setStatusPanels(QLabel* count, QLabel* link, QLabel* picture);
  // The tool bar search field: typing restarts the search, Enter searches.
  void connectSearchField(QLineEdit* field);
  void setAttributeListNames(const QStringList& names);
  // The attribute choosers of both pages (three per standard panel, three on the detail
  // page), for the code that fills them with the attribute lists.
  std::vector<QComboBox*> attributeChoosers() const;
  // The article page that became active (page change or the view menu).
  void setActivePage(Page page);
  Page activePage() const { return page_; }
  // Status panels 2 and 3 and the detail picture for the current article.
  void refreshDetailDisplay();
  // Called before the search window shows the Standard page when a content page is up.
  std::function<void()> showStandardPage;

 public slots:
  void buildGroupTree();
  void firstArticle();
  void priorArticle();
  void nextArticle();
  void lastArticle();
  void saveChanges();
  void deleteArticle();
  void insertArticle();
  void appendArticle();
  void moveArticleUp();
  void moveArticleDown();
  void cutArticle();
  void copyArticle();
  void pasteArticle();
  void cutMarked();
  void copyMarked();
  void pasteMarked();
  void clearAllMarks();
  void markAllInGroup();
  void searchInView();
  void showSearchWindow();
  void emptyShop(const AppFolders& folders);

 private:
  bool guarded(const std::function<void()>& command);
  void setBusy(bool on);

  Tdm& tdm_;
  QWidget* window_;
  CommandHooks hooks_;
  ProductGroupTree tree_;
  ArticleCommands commands_;
  RecordBinding* binding_;
  GroupTreeWidget* treeWidget_;
  StandardArticlePage* standardPage_;
  DetailArticlePage* detailPage_;
  TSearchForm* searchForm_;
  QMenu* panelMenu_;
  QLabel* statusCount_ = nullptr;
  QLabel* statusLink_ = nullptr;
  QLabel* statusPicture_ = nullptr;
  QObject* inputBlocker_ = nullptr;
  std::vector<QPointer<QWidget>> widgets_;  // deleted with the workspace unless gone before
  int observer_ = 0;
  int busyDepth_ = 0;
  Page page_ = Page::Standard;
};

}  // namespace quarvel
