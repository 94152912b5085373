/*
 * Ties the catalogue editing parts to the main window. The constructor builds the group tree, the
 * article commands and a record binding on tdm.Catalogue, creates the pages, the search window and
 * the panel menu, and fills in the CommandHooks that the tree and commands call back into. Each
 * slot runs its command through guarded, which turns a TableError into the standard error box.
 * setBusy counts nested busy requests and keeps the wait cursor and input filter in place while
 * the count is above zero. An observer on Catalogue refreshes the link and picture texts after
 * each table change.
 */
#include "catalogue/catalogue_workspace_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include "catalogue/article_pages_form.h"
#include "catalogue/group_tree_form.h"
#include "catalogue/record_binding_form.h"
#include "catalogue/search_form.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "core/qt_text.h"

namespace quarvel {

namespace {

// While a long command runs, the main window takes no input: the command lets pending
// events through (repaints), and a click must not start a second command in the middle.
// Dialogs opened meanwhile (a question, an error) stay usable.
class InputBlocker : public QObject {
 public:
  // window_ is a QPointer, so if the window is destroyed during a command, the filter blocks
  // nothing instead of comparing with a dangling pointer.
  InputBlocker(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  // The filter is installed on the whole application and sees events for every object. It swallows
  // input only for widgets whose top-level window is the main window, so a dialog, which is its
  // own window, still gets its clicks and keys.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride: {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && window_ && widget->window() == window_;
      }
      // Paint, timer and all other events pass, so repaints still happen during a command.
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

// hooks_ is declared before tree_ and commands_, so it is already built when they take it by
// reference; its callbacks are assigned in the body.
CatalogueWorkspace::CatalogueWorkspace(Tdm& tdm, std::vector<std::string>& articleClipboard,
                                       std::vector<std::string>& markedClipboard, QWidget* window)
    : QObject(window),
      tdm_(tdm),
      window_(window),
      tree_(tdm, hooks_),
      commands_(tdm, tree_, hooks_, articleClipboard, markedClipboard) {
  hooks_.setBusy = [this](bool on) { setBusy(on); };
  // Until setStatusPanels supplies a label, this does nothing. repaint draws at once, so the text
  // shows even while a long command holds the event loop.
  hooks_.setStatusText = [this](const std::string& text) {
    if (!statusCount_) return;
    statusCount_->setText(toQString(text));
    statusCount_->repaint();
  };
  binding_ = new RecordBinding(tdm.Catalogue, this);
  binding_->onError = [](const std::string& message) { showError(message); };
  treeWidget_ = new GroupTreeWidget(tree_, window);
  standardPage_ = new StandardArticlePage(window);
  standardPage_->attach(&tdm, binding_);
  detailPage_ = new DetailArticlePage(window);
  detailPage_->attach(binding_);
  searchForm_ = new TSearchForm(window);
  // Search window settings go straight to the commands; only "find next" runs a command and is
  // guarded.
  connect(searchForm_, &TSearchForm::searchTextChanged, this,
          [this](const QString& text) { commands_.setWindowSearchText(fromQString(text)); });
  connect(searchForm_, &TSearchForm::allGroupsChanged, this, [this](bool on) { commands_.setWindowSearchAllGroups(on); });
  connect(searchForm_, &TSearchForm::findNextRequested, this, [this] { guarded([this] { commands_.searchWindowNext(); }); });

  panelMenu_ = new QMenu(window);
  panelMenu_->setObjectName("ArticlePopup");
  panelMenu_->addAction(QStringLiteral("Artikel &ausschneiden"), this, &CatalogueWorkspace::cutArticle);
  panelMenu_->addAction(QStringLiteral("Artikel &kopieren"), this, &CatalogueWorkspace::copyArticle);
  panelMenu_->addAction(QStringLiteral("Artikel &einfügen"), this, &CatalogueWorkspace::pasteArticle);
  panelMenu_->addAction(QStringLiteral("Artikel &löschen"), this, &CatalogueWorkspace::deleteArticle);
  panelMenu_->addSeparator();
  panelMenu_->addAction(QStringLiteral("Neuen Artikel &hier einfügen"), this, &CatalogueWorkspace::insertArticle);
  panelMenu_->addAction(QStringLiteral("&Neuen Artikel am Ende anfügen"), this, &CatalogueWorkspace::appendArticle);
  standardPage_->setPanelMenu(panelMenu_);
  widgets_ = {standardPage_, treeWidget_, detailPage_, searchForm_, panelMenu_};

  // The id is kept for removeObserver in the destructor; without that, the table would call into a
  // destroyed workspace.
  observer_ = tdm_.Catalogue.addObserver([this](Table&, TableChange) { refreshDetailDisplay(); });
}

CatalogueWorkspace::~CatalogueWorkspace() {
  tdm_.Catalogue.removeObserver(observer_);
  // The widgets refer to the tree and the binding of this workspace: they go first.
  if (widgets_[0]) standardPage_->attach(nullptr, nullptr);
  for (auto& widget : widgets_) delete widget.data();
  // The binding goes after the pages that used it.
  delete binding_;
}

void CatalogueWorkspace::setStatusPanels(QLabel* count, QLabel* link, QLabel* picture) {
  statusCount_ = count;
  statusLink_ = link;
  statusPicture_ = picture;
  // Shows the tree's current count at once instead of waiting for the next command to set it.
  if (statusCount_) statusCount_->setText(toQString(tree_.statusText()));
  refreshDetailDisplay();
}

void CatalogueWorkspace::connectSearchField(QLineEdit* field) {
  connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { commands_.setSearchText(fromQString(text)); });
  connect(field, &QLineEdit::returnPressed, this, &CatalogueWorkspace::searchInView);
}

void CatalogueWorkspace::setAttributeListNames(const QStringList& names) {
  standardPage_->setAttributeListNames(names);
  detailPage_->setAttributeListNames(names);
}

std::vector<QComboBox*> CatalogueWorkspace::attributeChoosers() const {
  std::vector<QComboBox*> boxes;
  // This yields kVisibleRows times three panel boxes, then the detail page's three. With, say, 5
  // rows that is 15 + 3 = 18, in panel order.
  for (int i = 0; i < StandardArticlePage::kVisibleRows; ++i)
    for (int n = 0; n < 3; ++n) boxes.push_back(standardPage_->panel(i)->attribute(n));
  for (int n = 0; n < 3; ++n) boxes.push_back(detailPage_->attribute(n));
  return boxes;
}

void CatalogueWorkspace::setActivePage(Page page) {
  page_ = page;
  if (statusLink_) statusLink_->clear();
  if (statusPicture_) statusPicture_->clear();
  refreshDetailDisplay();
}

void CatalogueWorkspace::refreshDetailDisplay() {
  Table& articles = tdm_.Catalogue;
  // Nothing is shown for a closed table or a content page. Otherwise the current Catalogue record
  // supplies the link and picture texts.
  if (!articles.isOpen() || page_ == Page::Other) return;
  std::string link = articles["ItemLink"].asString();
  std::string picture = articles["MediumImageLink"].asString();
  if (page_ == Page::Detail) {
    // While the tree has detail refresh off, the detail page changes nothing, not even the status
    // texts.
    if (!tree_.detailRefreshEnabled()) return;
    const std::string file = articles["MediumImageFile"].asString();
    // On the detail page, an empty image link falls back to the file name, and the picture is
    // loaded from the file.
    if (picture.empty()) picture = file;
    detailPage_->picture()->setPictureFile(file);
  }
  if (statusLink_) statusLink_->setText(toQString(link));
  if (statusPicture_) statusPicture_->setText(toQString(picture));
}

// Returns whether the command ended without a TableError; other exceptions pass through.
bool CatalogueWorkspace::guarded(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const TableError& e) {
    showError(e.what());
    return false;
  }
}

void CatalogueWorkspace::setBusy(bool on) {
  if (on) {
    // Only the outermost "on" sets the cursor and installs the filter. For on, on, off, off the
    // depth goes 1, 2, 1, 0, and the cursor is restored only at the last call.
    if (busyDepth_++ > 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    inputBlocker_ = new InputBlocker(window_, this);
    qApp->installEventFilter(inputBlocker_);
    return;
  }
  // An "off" at depth 0 is ignored, so a stray call cannot restore a cursor that was never set.
  if (busyDepth_ == 0 || --busyDepth_ > 0) return;
  // Deleting the filter object also removes it from the application.
  delete inputBlocker_;
  inputBlocker_ = nullptr;
  QApplication::restoreOverrideCursor();
}

void CatalogueWorkspace::buildGroupTree() {
  guarded([this] { tree_.BuildGroupTree(); });
}

void CatalogueWorkspace::firstArticle() { guarded([this] { commands_.firstArticle(); }); }
void CatalogueWorkspace::priorArticle() { guarded([this] { commands_.priorArticle(); }); }
void CatalogueWorkspace::nextArticle() { guarded([this] { commands_.nextArticle(); }); }
void CatalogueWorkspace::lastArticle() { guarded([this] { commands_.lastArticle(); }); }
void CatalogueWorkspace::saveChanges() { guarded([this] { commands_.saveChanges(); }); }
void CatalogueWorkspace::deleteArticle() { guarded([this] { commands_.deleteArticle(); }); }
void CatalogueWorkspace::insertArticle() { guarded([this] { commands_.insertHere(); }); }
void CatalogueWorkspace::appendArticle() { guarded([this] { commands_.appendArticle(); }); }
void CatalogueWorkspace::moveArticleUp() { guarded([this] { commands_.moveArticleUp(); }); }
void CatalogueWorkspace::moveArticleDown() { guarded([this] { commands_.moveArticleDown(); }); }
void CatalogueWorkspace::cutArticle() { guarded([this] { commands_.cutArticle(); }); }
void CatalogueWorkspace::copyArticle() { guarded([this] { commands_.copyArticle(); }); }
void CatalogueWorkspace::pasteArticle() { guarded([this] { commands_.pasteArticle(); }); }
void CatalogueWorkspace::cutMarked() { guarded([this] { commands_.cutMarked(); }); }
void CatalogueWorkspace::copyMarked() { guarded([this] { commands_.copyMarked(); }); }
void CatalogueWorkspace::pasteMarked() { guarded([this] { commands_.pasteMarked(); }); }
void CatalogueWorkspace::clearAllMarks() { guarded([this] { commands_.clearAllMarks(); }); }
void CatalogueWorkspace::markAllInGroup() { guarded([this] { commands_.markAllInGroup(); }); }
void CatalogueWorkspace::searchInView() { guarded([this] { commands_.searchInView(); }); }

void CatalogueWorkspace::showSearchWindow() {
  // From a content page, the Standard page is shown first through the callback, if one is set.
  if (page_ == Page::Other && showStandardPage) showStandardPage();
  searchForm_->show();
  searchForm_->raise();
  searchForm_->activateWindow();
  searchForm_->searchText()->setFocus();
}

void CatalogueWorkspace::emptyShop(const AppFolders& folders) {
  // folders is captured by reference; the command runs synchronously, so it outlives the call.
  guarded([&] { commands_.emptyShop(folders); });
}

}  // namespace quarvel
