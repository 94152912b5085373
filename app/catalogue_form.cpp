/*
 * Builds the main window: menus, tool bars, the group tree beside the article pages, the status
 * panels and the stored window state. It then wires the commands to the catalogue's working
 * objects. The constructor creates every action with most of them disabled. Each create*Commands
 * method enables only the commands it connects, and returns early while there is no data module.
 * The order that works is constructor, createDataModule, createWindows, then the first show, which
 * builds the tree, applies the shop settings and hides the features this configuration leaves out.
 */
#include "app/catalogue_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <cstdlib>
#include <ctime>

#include "app/article_pages.h"
#include "app/build_log_form.h"
#include "app/group_tree_panel.h"
#include "app/help.h"
#include "app/page_control.h"
#include "app/settings_form.h"
#include "app/shop_build_commands.h"
#include "app/splash_form.h"
#include "app/window_store.h"
#include "attributes/attribute_lists.h"
#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/group_tree_form.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/program_version.h"
#include "core/qt_text.h"
#include "core/stored_values.h"
#include "import/forms/import_commands.h"
#include "maintenance/db_service_form.h"
#include "maintenance/printing_form.h"
#include "maintenance/report_form.h"
#include "pictures/forms/picture_commands.h"
#include "templates/group_template_forms.h"
#include "publish/forms/publish_commands.h"

namespace quarvel {

namespace {

constexpr const char* MakerWebSite = "https://www.trelmo.de/";

// Small tool bar pictures drawn from a symbol, so the program needs no icon theme.
QIcon glyphIcon(const QString& glyph, const QColor& colour = QColor(40, 70, 120)) {
  // The glyph is drawn centred on a transparent 24x24 pixmap, so only the symbol shows against the
  // tool bar.
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font("DejaVu Sans", 13, QFont::Bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

// Gives each action an object name, so it can be found by name with findChild.
QAction* action(QObject* parent, const QString& caption, const char* name) {
  auto* a = new QAction(caption, parent);
  a->setObjectName(name);
  return a;
}

// Present, but its code is not part of this build yet.
void notYetAvailable(QAction* a) {
  // Disables the action and shows a status tip. The create*Commands methods enable each command
  // they connect and clear this tip.
  a->setEnabled(false);
  a->setStatusTip(QStringLiteral("In dieser Version noch nicht verfügbar"));
}

// A clipboard: board with a clip, for pasting.
QIcon pasteIcon() {
  // Drawn by hand in the same blue as the glyph icons: the board first, then a filled clip on its
  // top edge and two lines for text.
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 70, 120), 1.6));
  p.setBrush(QColor(235, 220, 180));
  p.drawRoundedRect(QRectF(5, 4, 14, 17), 2, 2);
  p.setBrush(QColor(40, 70, 120));
  p.drawRect(QRectF(9, 2.5, 6, 3.5));
  p.drawLine(QPointF(8, 11), QPointF(16, 11));
  p.drawLine(QPointF(8, 15), QPointF(14, 15));
  return QIcon(pixmap);
}

// A ring plus a round-capped handle from its lower right make the magnifier.
QIcon searchIcon() {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 70, 120), 2.2));
  p.drawEllipse(QRectF(4, 4, 11, 11));
  p.setPen(QPen(QColor(40, 70, 120), 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 14), QPointF(20, 20));
  return QIcon(pixmap);
}

}  // namespace

// Commands are created before menus and tool bars, because those only place existing actions. The
// store comes after articlePages_, because its stored properties read and write the pages'
// splitter sizes.
TCatalogueForm::TCatalogueForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("TCatalogueForm");
  setWindowTitle(QStringLiteral("Quarvel Professional"));
  // Sizes grid columns later: a vertical scroll bar and two pixels of border.
  scrollBarWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
  programVersion_ = ProgramVersion;
  articleClipboard_.clear();
  markedClipboard_.clear();

  createCommands();
  createMenus();
  createToolBars();

  // Only the article pages take extra width when the window grows (stretch factors 0 and 1), and
  // neither side can be collapsed to nothing.
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName("Splitter1");
  groupTree_ = new GroupTreePanel(splitter_);
  articlePages_ = new ArticlePages(splitter_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  // The width is read back after the user drags the splitter, so saving stores what is actually on
  // screen.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { groupPanelWidth_ = groupTree_->width(); });
  setCentralWidget(splitter_);
  // Applied before the window has its real size; setGroupPanelWidth copes with a splitter that is
  // still narrow.
  setGroupPanelWidth(groupPanelWidth_);

  // Three fixed-width panels, StatusPanel1 to StatusPanel3, which are later handed to the
  // workspace.
  const int widths[] = {300, 200, 200};
  for (int i = 0; i < 3; ++i) {
    statusPanels_[i] = new QLabel(this);
    statusPanels_[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
    statusPanels_[i]->setFixedWidth(widths[i]);
    statusBar()->addWidget(statusPanels_[i]);
  }

  // Design size and position: used until the window store has something to restore.
  setGeometry(40, 40, 1000, 700);
  // The store writes to the settings file. createStoredProperties then adds the splitter sizes,
  // the tag list columns and the template path to what it keeps.
  store_ = new WindowStore(this, "TCatalogueForm", WindowStore::Keeps::Both);
  store_->setMainWindow(true);
  store_->setIniFileName(appFolders().SettingsFile);
  createStoredProperties();
}

TCatalogueForm::~TCatalogueForm() {
  // The working lists and clipboards go with the window; the data module last, so it
  // can post pending edits before the tables close.
  articleClipboard_.clear();
  markedClipboard_.clear();
  tdm_.reset();
}

// Every command is created here. Only settings, exit, the help entries, the standard and detail
// views, saving and the debug toggle start enabled; all other commands wait for a create*Commands
// method to connect them.
void TCatalogueForm::createCommands() {
  Commands& c = commands_;
  c.importFromDatabase = action(this, QStringLiteral("Aus Datenbank importieren..."), "miImportFromDatabase");
  c.importVersion1Professional = action(this, QStringLiteral("Import aus Trelmo Quarvel 1 Professional"), "miImportV1Pro");
  c.importVersion1 = action(this, QStringLiteral("Import aus Trelmo Quarvel 1"), "miImportV1");
  c.print = action(this, QStringLiteral("D&rucken..."), "miPrint");
  c.chooseTemplate = action(this, QStringLiteral("&Stilvorlage auswählen..."), "miChooseTemplate");
  c.chooseTemplate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  c.buildShop = action(this, QStringLiteral("&Onlineshop erzeugen und anzeigen..."), "miBuildShop");
  c.buildShop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  c.publish = action(this, QStringLiteral("&Veröffentlichen..."), "miPublish");
  c.publish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  c.settings = action(this, QStringLiteral("&Einstellungen..."), "miSettings");
  c.exit = action(this, QStringLiteral("&Beenden"), "miExit");

  c.cutArticle = action(this, QStringLiteral("Artikel &ausschneiden"), "miCutArticle");
  c.copyArticle = action(this, QStringLiteral("Artikel &kopieren"), "miCopyArticle");
  c.pasteArticle = action(this, QStringLiteral("Artikel &einfügen"), "miPasteArticle");
  c.deleteArticle = action(this, QStringLiteral("Artikel &löschen"), "miDeleteArticle");
  c.cutMarked = action(this, QStringLiteral("&Ausschneiden"), "miCutMarked");
  c.copyMarked = action(this, QStringLiteral("&Kopieren"), "miCopyMarked");
  c.pasteMarked = action(this, QStringLiteral("&Einfügen"), "miPasteMarked");
  c.clearMarks = action(this, QStringLiteral("Alle Markierungen &löschen"), "miClearMarks");
  c.markAllInGroup = action(this, QStringLiteral("Alle Artikel in dieser Warengruppe &markieren"), "miMarkAllInGroup");
  c.insertArticle = action(this, QStringLiteral("Neuen Artikel &hier einfügen"), "miInsertArticle");
  c.appendArticle = action(this, QStringLiteral("&Neuen Artikel am Ende anfügen"), "miAppendArticle");
  c.moveGroupUp = action(this, QStringLiteral("Artikel nach oben verschieben"), "miMoveGroupUp");
  c.moveGroupDown = action(this, QStringLiteral("Artikel nach unten verschieben"), "miMoveGroupDown");
  c.editAttributeLists = action(this, QStringLiteral("A&ttributlisten bearbeiten..."), "miAttributeLists");
  c.groupTemplates = action(this, QStringLiteral("Individuelle Stilvorlage pro Warengruppe..."), "miGroupTemplates");
  c.searchArticle = action(this, QStringLiteral("Artikel &suchen..."), "miSearchArticle");
  c.searchArticle->setShortcut(QKeySequence(Qt::Key_F3));
  c.databaseService = action(this, QStringLiteral("Datenbank prüfen und reindizieren..."), "miDatabaseService");
  c.pictureFolderCheck = action(this, QStringLiteral("Bildverzeichnisse überprüfen und aufräumen..."), "miPictureFolderCheck");
  c.resetFtpLog = action(this, QStringLiteral("FTP-Versionskontrolle zurücksetzen..."), "miResetFtpLog");
  c.emptyShop = action(this, QStringLiteral("Shop vollständig leeren..."), "miEmptyShop");

  c.standardView = action(this, QStringLiteral("Katalog &Standardansicht"), "miStandardView");
  c.detailView = action(this, QStringLiteral("Katalog Artikel&details"), "miDetailView");
  c.listView = action(this, QStringLiteral("Katalog &Liste"), "miListView");
  c.contentAssignView = action(this, QStringLiteral("&Content zuordnen"), "miContentAssignView");
  c.contentPoolView = action(this, QStringLiteral("Content &Pool"), "miContentPoolView");
  c.summary = action(this, QStringLiteral("Zusammenfassung anzeigen..."), "miSummary");
  c.summary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));

  c.insertPicture = action(this, QStringLiteral("&Bild einfügen..."), "miInsertPicture");
  c.removePicture = action(this, QStringLiteral("Bild &entfernen..."), "miRemovePicture");
  c.editNameLink = action(this, QStringLiteral("Link des Artikel&namens bearbeiten..."), "miEditNameLink");
  c.editPictureLink = action(this, QStringLiteral("Link des &Bildes bearbeiten..."), "miEditPictureLink");

  c.helpContents = action(this, QStringLiteral("&Inhalt"), "miHelpContents");
  c.helpIndex = action(this, QStringLiteral("I&ndex"), "miHelpIndex");
  c.webSite = action(this, QStringLiteral("Trelmo im Internet"), "miWebSite");
  c.about = action(this, QStringLiteral("&Über..."), "miAbout");

  QStyle* s = style();
  // Tool bar commands also carry their caption as a tooltip, because a tool button shows only its
  // icon by default.
  auto button = [this](const QString& hint, const char* name, const QIcon& icon) {
    QAction* a = action(this, hint, name);
    a->setToolTip(hint);
    a->setIcon(icon);
    return a;
  };
  c.firstArticle = button(QStringLiteral("Erster Artikel"), "tbFirst", s->standardIcon(QStyle::SP_MediaSkipBackward));
  c.priorArticle = button(QStringLiteral("Vorheriger Artikel"), "tbPrior", s->standardIcon(QStyle::SP_MediaSeekBackward));
  c.nextArticle = button(QStringLiteral("Nächster Artikel"), "tbNext", s->standardIcon(QStyle::SP_MediaSeekForward));
  c.lastArticle = button(QStringLiteral("Letzter Artikel"), "tbLast", s->standardIcon(QStyle::SP_MediaSkipForward));
  c.postEdits = button(QStringLiteral("Änderungen speichern"), "tbPost", s->standardIcon(QStyle::SP_DialogSaveButton));
  c.deleteArticleButton = button(QStringLiteral("Artikel löschen"), "tbDelete", s->standardIcon(QStyle::SP_TrashIcon));
  c.insertArticleButton = button(QStringLiteral("Neuen Artikel hier einfügen"), "tbInsert", glyphIcon("+"));
  c.appendArticleButton = button(QStringLiteral("Neuen Artikel am Ende einfügen"), "tbAppend", glyphIcon(QStringLiteral("+\u2193")));
  c.moveArticleUp = button(QStringLiteral("Artikel nach oben verschieben"), "tbMoveUp", s->standardIcon(QStyle::SP_ArrowUp));
  c.moveArticleDown = button(QStringLiteral("Artikel nach unten verschieben"), "tbMoveDown", s->standardIcon(QStyle::SP_ArrowDown));
  c.cutArticleButton = button(QStringLiteral("Artikel ausschneiden"), "tbCut", glyphIcon(QStringLiteral("\u2702")));
  c.copyArticleButton = button(QStringLiteral("Artikel in Zwischenablage kopieren"), "tbCopy", glyphIcon(QStringLiteral("\u2750")));
  c.pasteArticleButton = button(QStringLiteral("Artikel aus Zwischenablage einfügen"), "tbPaste", pasteIcon());
  c.searchInView = button(QStringLiteral("Artikel suchen"), "tbSearch", searchIcon());
  c.buildShopButton = button(QStringLiteral("Onlineshop erzeugen und anzeigen"), "tbBuild", glyphIcon(QStringLiteral("\u2692"), QColor(20, 110, 40)));
  c.publishButton = button(QStringLiteral("Onlineshop veröffentlichen"), "tbPublish", glyphIcon(QStringLiteral("\u21EA"), QColor(20, 110, 40)));
  c.moveGroupUpButton = button(QStringLiteral("Warengruppe nach oben verschieben"), "tbGroupUp", s->standardIcon(QStyle::SP_ArrowUp));
  c.moveGroupDownButton = button(QStringLiteral("Warengruppe nach unten verschieben"), "tbGroupDown", s->standardIcon(QStyle::SP_ArrowDown));

  // The main window sees this key before its controls do.
  c.toggleBuildLog = action(this, QStringLiteral("Debug"), "acToggleBuildLog");
  // The shortcut has window context and the action belongs to the window itself, so the key works
  // anywhere in this window without going through a menu.
  c.toggleBuildLog->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  c.toggleBuildLog->setShortcutContext(Qt::WindowShortcut);
  addAction(c.toggleBuildLog);

  for (QAction* a : {c.importFromDatabase, c.importVersion1Professional, c.importVersion1, c.print, c.chooseTemplate,
                     c.buildShop, c.publish, c.cutArticle, c.copyArticle, c.pasteArticle, c.deleteArticle, c.cutMarked,
                     c.copyMarked, c.pasteMarked, c.clearMarks, c.markAllInGroup, c.insertArticle, c.appendArticle,
                     c.moveGroupUp, c.moveGroupDown, c.editAttributeLists, c.groupTemplates, c.searchArticle,
                     c.databaseService, c.pictureFolderCheck, c.resetFtpLog, c.emptyShop, c.listView,
                     c.contentAssignView, c.contentPoolView, c.summary, c.insertPicture, c.removePicture,
                     c.editNameLink, c.editPictureLink, c.firstArticle, c.priorArticle, c.nextArticle, c.lastArticle,
                     c.deleteArticleButton, c.insertArticleButton, c.appendArticleButton, c.moveArticleUp,
                     c.moveArticleDown, c.cutArticleButton, c.copyArticleButton, c.pasteArticleButton, c.searchInView,
                     c.buildShopButton, c.publishButton, c.moveGroupUpButton, c.moveGroupDownButton})
    notYetAvailable(a);

  // These connections need no data module, so they are made at construction. postEdits is rewired
  // later by createTreeArticleCommands.
  connect(c.settings, &QAction::triggered, this, &TCatalogueForm::fileSettings);
  connect(c.exit, &QAction::triggered, this, &TCatalogueForm::fileExit);
  connect(c.helpContents, &QAction::triggered, this, &TCatalogueForm::helpContents);
  connect(c.helpIndex, &QAction::triggered, this, &TCatalogueForm::helpIndex);
  connect(c.webSite, &QAction::triggered, this, &TCatalogueForm::helpWebSite);
  connect(c.about, &QAction::triggered, this, &TCatalogueForm::helpAbout);
  connect(c.standardView, &QAction::triggered, this, &TCatalogueForm::viewStandard);
  connect(c.detailView, &QAction::triggered, this, &TCatalogueForm::viewDetail);
  connect(c.postEdits, &QAction::triggered, this, &TCatalogueForm::postPendingEdits);
  connect(c.toggleBuildLog, &QAction::triggered, this, &TCatalogueForm::toggleBuildLog);
}

void TCatalogueForm::createMenus() {
  const Commands& c = commands_;
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
  QMenu* import = file->addMenu(QStringLiteral("Katalogdaten &importieren..."));
  import->setObjectName("miImport");
  import->addActions({c.importFromDatabase, c.importVersion1Professional, c.importVersion1});
  file->addSeparator();
  file->addAction(c.print);
  file->addSeparator();
  file->addActions({c.chooseTemplate, c.buildShop, c.publish});
  file->addSeparator();
  file->addAction(c.settings);
  file->addSeparator();
  file->addAction(c.exit);

  QMenu* edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
  edit->addActions({c.cutArticle, c.copyArticle, c.pasteArticle, c.deleteArticle});
  edit->addSeparator();
  QMenu* marked = edit->addMenu(QStringLiteral("&Markierte Artikel"));
  marked->setObjectName("miMarked");
  marked->addActions({c.cutMarked, c.copyMarked, c.pasteMarked});
  marked->addSeparator();
  marked->addActions({c.clearMarks, c.markAllInGroup});
  edit->addSeparator();
  edit->addActions({c.insertArticle, c.appendArticle});
  edit->addSeparator();
  edit->addActions({c.moveGroupUp, c.moveGroupDown});
  edit->addSeparator();
  edit->addActions({c.editAttributeLists, c.groupTemplates});
  edit->addSeparator();
  edit->addAction(c.searchArticle);
  edit->addSeparator();
  QMenu* services = edit->addMenu(QStringLiteral("Systemdienste"));
  services->setObjectName("miServices");
  services->addActions({c.databaseService, c.pictureFolderCheck, c.resetFtpLog});
  services->addSeparator();
  services->addAction(c.emptyShop);

  QMenu* view = bar->addMenu(QStringLiteral("&Ansicht"));
  view->addActions({c.standardView, c.detailView, c.listView, c.contentAssignView, c.contentPoolView});
  view->addSeparator();
  view->addAction(c.summary);

  QMenu* picture = bar->addMenu(QStringLiteral("&Bild"));
  picture->addActions({c.insertPicture, c.removePicture});
  QMenu* links = bar->addMenu(QStringLiteral("&Links"));
  links->addActions({c.editNameLink, c.editPictureLink});
  QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
  help->addActions({c.helpContents, c.helpIndex});
  help->addSeparator();
  help->addAction(c.webSite);
  help->addSeparator();
  help->addAction(c.about);
}

// The search field stays disabled until createTreeArticleCommands connects it to the workspace.
void TCatalogueForm::createToolBars() {
  const Commands& c = commands_;
  toolBar_ = addToolBar(QStringLiteral("Artikel"));
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  toolBar_->addActions({c.firstArticle, c.priorArticle, c.nextArticle, c.lastArticle});
  toolBar_->addSeparator();
  toolBar_->addActions({c.postEdits, c.deleteArticleButton});
  toolBar_->addSeparator();
  toolBar_->addActions({c.insertArticleButton, c.appendArticleButton, c.moveArticleUp, c.moveArticleDown});
  toolBar_->addSeparator();
  toolBar_->addActions({c.cutArticleButton, c.copyArticleButton, c.pasteArticleButton});
  toolBar_->addSeparator();
  searchField_ = new QLineEdit(toolBar_);
  searchField_->setObjectName("edSearch");
  searchField_->setToolTip(QStringLiteral("Volltextsuche in der Katalogdatenbank"));
  searchField_->setFixedWidth(180);
  searchField_->setEnabled(false);
  toolBar_->addWidget(searchField_);
  toolBar_->addAction(c.searchInView);
  toolBar_->addSeparator();
  toolBar_->addActions({c.buildShopButton, c.publishButton});

  groupToolBar_ = addToolBar(QStringLiteral("Warengruppen"));
  groupToolBar_->setObjectName("ToolBar2");
  groupToolBar_->setMovable(false);
  groupToolBar_->addActions({c.moveGroupUpButton, c.moveGroupDownButton});
}

// Each integer property pairs a getter with a setter. The store reads the current sizes when
// saving and pushes restored values back through the same setters that the splitters use.
void TCatalogueForm::createStoredProperties() {
  store_->addIntegerProperty("Panel2", "Width", [this] { return groupPanelWidth(); },
                             [this](int w) { setGroupPanelWidth(w); });
  store_->addIntegerProperty("Panel21", "Height", [this] { return articlePages_->panel21Height(); },
                             [this](int h) { articlePages_->setPanel21Height(h); });
  store_->addIntegerProperty("TagListe", "Width", [this] { return articlePages_->tagListWidth(); },
                             [this](int w) { articlePages_->setTagListWidth(w); });
  // Each tag list column is stored as an encoded caption plus a width.
  store_->addStoredProperty(
      [this](IniFile& ini, const std::string& section) {
        QTreeWidget* list = articlePages_->tagList();
        std::vector<StoredColumn> columns;
        for (int i = 0; i < list->columnCount(); ++i) {
          StoredColumn column;
          column.properties = {{"Caption", encodeStoredText(fromQString(list->headerItem()->text(i)))},
                               {"Width", std::to_string(list->columnWidth(i))}};
          columns.push_back(column);
        }
        writeStoredColumns(ini, section, "TagListe", "Columns", columns);
      },
      [this](const IniFile& ini, const std::string& section) {
        // Nothing changes if the section has no stored columns. Only as many columns as both the
        // stored list and the tree have are applied. A width that does not parse as an integer is
        // skipped while its caption is still applied.
        const auto columns = readStoredColumns(ini, section, "TagListe", "Columns", {"Caption", "Width"});
        if (!columns) return;
        QTreeWidget* list = articlePages_->tagList();
        for (int i = 0; i < static_cast<int>(columns->size()) && i < list->columnCount(); ++i)
          for (const auto& [name, value] : (*columns)[static_cast<size_t>(i)].properties) {
            if (name == "Caption") list->headerItem()->setText(i, toQString(decodeStoredText(value)));
            if (name == "Width")
              if (auto width = parseInt(value)) list->setColumnWidth(i, static_cast<int>(*width));
          }
      });
  // The current template path serves as the default, so a missing key leaves the path unchanged.
  store_->onRestore = [](const IniFile& ini, const std::string& section) {
    appFolders().TemplatePath = ini.readString(section, "TemplatePath", appFolders().TemplatePath);
  };
  store_->onSave = [](IniFile& ini, const std::string& section) {
    ini.writeString(section, "TemplatePath", appFolders().TemplatePath);
  };
}

// Matches the menu's visible text exactly, ampersand included, for example "&Bearbeiten". Returns
// null when no top-level menu has that title.
QMenu* TCatalogueForm::menu(const QString& title) const {
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

int TCatalogueForm::groupPanelWidth() const { return groupPanelWidth_; }

// The total is at least the panel width plus 200, so the pages keep room even before the splitter
// has its real width. With 250 on a splitter still 0 wide the sizes are {250, 200}; on a
// 1000-pixel splitter they are {250, 750}.
void TCatalogueForm::setGroupPanelWidth(int width) {
  groupPanelWidth_ = width;
  const int total = std::max(splitter_->width(), width + 200);
  splitter_->setSizes({width, total - width});
}

// Must run before createWindows. Every create*Commands method returns early without a data module,
// which would leave its commands disabled.
void TCatalogueForm::createDataModule() { tdm_ = std::make_unique<Tdm>(appFolders().DataFolder); }

// The settings window and the log window exist before any commands, because the picture commands
// hook into the settings window. Tree and article commands come first, since later steps search
// this window's children for the workspace and the article pages. Imports precede attribute
// commands, which hook into ImportCommands. Shop build precedes publishing, which looks for it to
// share its progress window.
void TCatalogueForm::createWindows() {
  // Created once, hidden until a command shows them, in start-up order.
  settingsForm_ = new TSettingsForm(shopSettings(), derivedShopValues(), this);
  settingsForm_->setImagesFolder(appFolders().ImagesFolder);
  buildLogForm_ = new TBuildLogForm(this);
  createTreeArticleCommands();
  createImportCommands();
  createPrintCommands();
  createShopBuildCommands();
  createPictureCommands();
  createAttributeAndLinkCommands();
  createPublishCommands();
}

// The workspace provides the tree and both article pages. They are placed in the group panel and
// in the first two tabs, replacing the placeholders.
void TCatalogueForm::createTreeArticleCommands() {
  if (!tdm_) return;
  auto* workspace = new CatalogueWorkspace(*tdm_, articleClipboard_, markedClipboard_, this);
  GroupTreeWidget* tree = workspace->treeWidget();
  groupTree_->setTreeWidget(tree);
  articlePages_->setArticlePages(workspace->standardPage(), workspace->detailPage());
  workspace->setStatusPanels(statusPanels_[0], statusPanels_[1], statusPanels_[2]);
  workspace->connectSearchField(searchField_);
  searchField_->setEnabled(true);
  workspace->showStandardPage = [this] { viewStandard(); };
  // Every tab after the first two maps to Page::Other. This relies on tab indices equalling the
  // Page values.
  connect(articlePages_, &QTabWidget::currentChanged, workspace, [workspace](int index) {
    workspace->setActivePage(index == ArticlePages::StandardPage ? CatalogueWorkspace::Page::Standard
                             : index == ArticlePages::DetailPage ? CatalogueWorkspace::Page::Detail
                                                                 : CatalogueWorkspace::Page::Other);
  });
  QStringList names;
  for (const std::string& name : attributeListNames(appFolders().AttributesFolder)) names << toQString(name);
  workspace->setAttributeListNames(names);
  // "Stilvorlage festlegen..." edits the template of the selected group (the overview is the menu's).
  connect(tree, &GroupTreeWidget::groupTemplateRequested, this, [this, workspace] {
    const GroupTreeNode* node = workspace->tree().selected();
    if (!node || node == workspace->tree().root()) return;
    showGroupTemplateEditor(*tdm_, node->number, ProductGroupTree::GroupNodePath(node), this);
  });

  // Saving shows why a record cannot be posted and keeps the edit.
  disconnect(commands_.postEdits, &QAction::triggered, this, &TCatalogueForm::postPendingEdits);
  const Commands& c = commands_;
  const std::pair<QAction*, void (CatalogueWorkspace::*)()> articleActions[] = {
      {c.firstArticle, &CatalogueWorkspace::firstArticle},
      {c.priorArticle, &CatalogueWorkspace::priorArticle},
      {c.nextArticle, &CatalogueWorkspace::nextArticle},
      {c.lastArticle, &CatalogueWorkspace::lastArticle},
      {c.postEdits, &CatalogueWorkspace::saveChanges},
      {c.deleteArticle, &CatalogueWorkspace::deleteArticle},
      {c.deleteArticleButton, &CatalogueWorkspace::deleteArticle},
      {c.insertArticle, &CatalogueWorkspace::insertArticle},
      {c.insertArticleButton, &CatalogueWorkspace::insertArticle},
      {c.appendArticle, &CatalogueWorkspace::appendArticle},
      {c.appendArticleButton, &CatalogueWorkspace::appendArticle},
      {c.moveArticleUp, &CatalogueWorkspace::moveArticleUp},
      {c.moveArticleDown, &CatalogueWorkspace::moveArticleDown},
      {c.cutArticle, &CatalogueWorkspace::cutArticle},
      {c.cutArticleButton, &CatalogueWorkspace::cutArticle},
      {c.copyArticle, &CatalogueWorkspace::copyArticle},
      {c.copyArticleButton, &CatalogueWorkspace::copyArticle},
      {c.pasteArticle, &CatalogueWorkspace::pasteArticle},
      {c.pasteArticleButton, &CatalogueWorkspace::pasteArticle},
      {c.cutMarked, &CatalogueWorkspace::cutMarked},
      {c.copyMarked, &CatalogueWorkspace::copyMarked},
      {c.pasteMarked, &CatalogueWorkspace::pasteMarked},
      {c.clearMarks, &CatalogueWorkspace::clearAllMarks},
      {c.markAllInGroup, &CatalogueWorkspace::markAllInGroup},
      {c.searchInView, &CatalogueWorkspace::searchInView},
      {c.searchArticle, &CatalogueWorkspace::showSearchWindow}};
  // Each pair connects one command to one workspace slot, and a menu entry and tool button for the
  // same command share that slot.
  for (const auto& [a, command] : articleActions) connect(a, &QAction::triggered, workspace, command);
  // The menu entries "Artikel nach oben/unten verschieben" move product groups.
  for (QAction* a : {c.moveGroupUp, c.moveGroupUpButton}) connect(a, &QAction::triggered, tree, &GroupTreeWidget::moveGroupUp);
  for (QAction* a : {c.moveGroupDown, c.moveGroupDownButton})
    connect(a, &QAction::triggered, tree, &GroupTreeWidget::moveGroupDown);
  connect(c.emptyShop, &QAction::triggered, workspace, [workspace] { workspace->emptyShop(appFolders()); });
  auto* service = new TdbServiceForm(*tdm_, this);
  connect(c.databaseService, &QAction::triggered, service, [this, service, workspace] {
    runDatabaseService(*service, *tdm_, workspace->tree());
  });

  // Everything connected in this method is enabled here and loses the "not yet available" tip.
  std::vector<QAction*> brought{c.moveGroupUp, c.moveGroupUpButton, c.moveGroupDown, c.moveGroupDownButton,
                                c.emptyShop, c.databaseService};
  for (const auto& entry : articleActions) brought.push_back(entry.first);
  for (QAction* a : brought) {
    a->setEnabled(true);
    a->setStatusTip({});
  }
}

// The import commands are enabled only once connected. The hooks let an import rebuild the group
// tree and open help topics.
void TCatalogueForm::createImportCommands() {
  if (!tdm_) return;
  ImportCommands::Hooks hooks;
  // As on the first show: the tree is read again from the group table.
  hooks.buildGroupTree = [this] { groupTree_->BuildGroupTree(); };
  hooks.showHelp = [](const std::string& topic) { showHelpTopic(topic); };
  auto* imports = new ImportCommands(*tdm_, appFolders(), this, std::move(hooks));
  const std::pair<QAction*, void (ImportCommands::*)()> actions[] = {
      {commands_.importFromDatabase, &ImportCommands::importFromDatabase},
      {commands_.importVersion1Professional, &ImportCommands::importVersion1Professional},
      {commands_.importVersion1, &ImportCommands::importVersion1}};
  for (const auto& [a, command] : actions) {
    connect(a, &QAction::triggered, imports, command);
    a->setEnabled(true);
    a->setStatusTip({});
  }
}

void TCatalogueForm::createShopBuildCommands() {
  if (!tdm_) return;
  auto* shop = new ShopBuildCommands(*tdm_, this);
  // The shop build's progress window becomes the one that changeEvent hides when this window is
  // activated.
  setProgressWindow(shop->progressWindow());
  const std::pair<QAction*, void (ShopBuildCommands::*)()> actions[] = {
      {commands_.chooseTemplate, &ShopBuildCommands::chooseTemplate},
      {commands_.buildShop, &ShopBuildCommands::buildShop},
      {commands_.buildShopButton, &ShopBuildCommands::buildShop},
      {commands_.groupTemplates, &ShopBuildCommands::groupTemplates},
      {commands_.summary, &ShopBuildCommands::showSummary}};
  for (const auto& [a, command] : actions) {
    connect(a, &QAction::triggered, shop, command);
    a->setEnabled(true);
    a->setStatusTip({});
  }
}

void TCatalogueForm::createPrintCommands() {
  if (!tdm_) return;
  auto* report = new TReportForm(appFolders().DataFolder, appFolders().MediumImagesFolder, shopSettings(), this);
  auto* dialog = new TDruckenForm(*report, this);
  dialog->setPdfFolder(appFolders().ProgramFolder);
  // Pending edits are posted first, so the report includes them. With the group link off, or the
  // group table closed or empty, the print covers all groups and 0 is passed. Otherwise the
  // current group record's Count field is passed.
  connect(commands_.print, &QAction::triggered, this, [this, dialog] {
    postPendingEdits();
    // The tree's root "Alle Warengruppen" switches the article link off.
    Table& groups = tdm_->ProductGroups;
    const bool rootSelected = !tdm_->groupLinkActive() || !groups.isOpen() || groups.isEmpty();
    dialog->execute(rootSelected, rootSelected ? 0 : groups["Count"].asInteger());
  });
  commands_.print->setEnabled(true);
  commands_.print->setStatusTip({});
}

void TCatalogueForm::createPictureCommands() {
  if (!tdm_) return;
  pictures::PictureCommands::Hooks hooks;
  // Turns the settings window to its "Bild Import" page and then opens it through fileSettings.
  hooks.openSettings = [this] {
    settingsForm_->pages()->setCurrentIndex(settingsForm_->pages()->indexOf(QStringLiteral("Bild Import")));
    fileSettings();
  };
  hooks.settingsOnScreen = [this] { return settingsForm_->isVisible(); };
  hooks.logos = [] { return std::pair(shopSettings().edLogo1, shopSettings().edLogo2); };
  auto* pictures = new pictures::PictureCommands(*tdm_, this, std::move(hooks));
  const std::pair<QAction*, void (pictures::PictureCommands::*)()> actions[] = {
      {commands_.insertPicture, &pictures::PictureCommands::insertPicture},
      {commands_.removePicture, &pictures::PictureCommands::removePicture},
      {commands_.pictureFolderCheck, &pictures::PictureCommands::checkPictureFolders}};
  for (const auto& [a, command] : actions) {
    connect(a, &QAction::triggered, pictures, command);
    a->setEnabled(true);
    a->setStatusTip({});
  }
  // The decoding painter is installed only here, so it exists only when a data module does.
  installArticlePicturePainter();
  // The article picture: a double click attaches, its popup menu offers both commands.
  for (auto* page : findChildren<StandardArticlePage*>())
    connect(page, &StandardArticlePage::pictureDoubleClicked, pictures, &pictures::PictureCommands::insertPicture);
  // On the detail pages the picture view itself is connected; pages without a view are skipped.
  for (auto* page : findChildren<DetailArticlePage*>())
    if (ArticlePictureView* view = page->picture()) {
      connect(view, &ArticlePictureView::doubleClicked, pictures, &pictures::PictureCommands::insertPicture);
      // With ActionsContextMenu, the actions added to the view below become its right-click menu.
      view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
  auto* insertItem = new QAction(QStringLiteral("Bild einfügen..."), this);
  auto* removeItem = new QAction(QStringLiteral("Bild entfernen"), this);
  connect(insertItem, &QAction::triggered, pictures, &pictures::PictureCommands::insertPicture);
  connect(removeItem, &QAction::triggered, pictures, &pictures::PictureCommands::removePicture);
  // The popup is looked up by object name. When it is absent, the two items appear only on the
  // detail picture views.
  if (auto* popup = findChild<QMenu*>("ArticlePopup")) {
    popup->addSeparator();
    popup->addActions({insertItem, removeItem});
  }
  for (auto* page : findChildren<DetailArticlePage*>())
    if (ArticlePictureView* view = page->picture()) view->addActions({insertItem, removeItem});
  // The settings window picks its logos through the same picture commands.
  settingsForm_->setLogoChooser([pictures](const std::string& folder, const std::string& file) {
    return pictures->chooseLogo(folder, file);
  });
}

void TCatalogueForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // firstShowDone_ makes firstShow run only on the first show, not each time the window is shown
  // again.
  if (!firstShowDone_) {
    firstShowDone_ = true;
    firstShow();
  }
}

void TCatalogueForm::firstShow() {
  // 1. The product group tree.
  groupTree_->BuildGroupTree();
  // 2. Working lists start empty.
  // 3. Settings file to the stores, the shop settings and their derived values.
  applyShopSettings();
  // 4. The standard article page.
  articlePages_->setCurrentIndex(ArticlePages::StandardPage);
  // 5.-7. Captions.
  setWindowTitle(QStringLiteral("Trelmo Quarvel Professional"));
  commands_.importVersion1Professional->setText(QStringLiteral("Import aus Trelmo Quarvel 1 Professional"));
  commands_.importVersion1->setText(QStringLiteral("Import aus Trelmo Quarvel 1"));
  commands_.webSite->setText(QStringLiteral("Trelmo im Internet"));
  // 8. Features this configuration does not offer.
  hideUnofferedFeatures();
  // 10. Random numbers differ from run to run.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // 11. The help file for every window.
  setHelpFile(appFolders().ProgramFolder + HelpFileName);
}

// Does nothing without a settings window. Otherwise the settings file is applied first, so the VAT
// rates read next come from it.
void TCatalogueForm::applyShopSettings() {
  if (!settingsForm_) return;
  settingsForm_->ApplyShopSettings(appFolders().SettingsFile);
  articlePages_->setVatRates(derivedShopValues().vatRates);
}

// Hidden tabs keep their indices, so the Page values stay valid. The matching view commands are
// hidden from the menu as well.
void TCatalogueForm::hideUnofferedFeatures() {
  articlePages_->hideUnofferedControls();
  for (auto page : {ArticlePages::ListPage, ArticlePages::ContentAssignPage, ArticlePages::ContentPoolPage})
    articlePages_->setPageShown(page, false);
  for (QAction* a : {commands_.listView, commands_.contentAssignView, commands_.contentPoolView}) a->setVisible(false);
  // The settings window hides its own unoffered parts when it exists.
  if (settingsForm_) settingsForm_->hideUnofferedFeatures();
}

// The log window is hidden only once the close has been accepted; a refused close leaves it as it
// was.
void TCatalogueForm::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // The windows it owns close with it, so the application ends.
  if (buildLogForm_) buildLogForm_->hide();
}

// Activating the main window hides a visible progress window, and minimising it closes the splash.
void TCatalogueForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && progressWindow_ && progressWindow_->isVisible())
    progressWindow_->hide();
  if (event->type() == QEvent::WindowStateChange && isMinimized() && splash_) splash_->close();
}

// The dialog can change the VAT rates, so the pages' chooser is refilled afterwards.
void TCatalogueForm::fileSettings() {
  if (!settingsForm_) return;
  settingsForm_->editSettings();
  articlePages_->setVatRates(derivedShopValues().vatRates);
}

// Edits are posted before closing. A failure is shown by postPendingEdits, and the window still
// closes.
void TCatalogueForm::fileExit() {
  postPendingEdits();
  close();
}

// Does nothing without a data module. A std::exception from posting is shown as an error message
// instead of leaving the slot.
void TCatalogueForm::postPendingEdits() {
  if (!tdm_) return;
  try {
    tdm_->PostPendingEdits();
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void TCatalogueForm::helpContents() { showHelpTopic("HelpContents1"); }
void TCatalogueForm::helpIndex() { showHelpIndex(); }
// Opens the maker's site through the desktop's default URL handler.
void TCatalogueForm::helpWebSite() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerWebSite))); }

// Does nothing until a splash window has been set. Shown this way, the splash closes only on a
// click.
void TCatalogueForm::helpAbout() {
  if (splash_) splash_->showSplash(TSplashForm::Closing::OnClickOnly);
}

void TCatalogueForm::viewStandard() { articlePages_->setCurrentIndex(ArticlePages::StandardPage); }
void TCatalogueForm::viewDetail() { articlePages_->setCurrentIndex(ArticlePages::DetailPage); }

// The same shortcut both shows and hides the log.
void TCatalogueForm::toggleBuildLog() {
  if (!buildLogForm_) return;
  buildLogForm_->setVisible(!buildLogForm_->isVisible());
}

// Each publish command posts pending edits first, then calls its member through the member
// pointer. The hooks stay empty when no ShopBuildCommands with that object name is found.
void TCatalogueForm::createPublishCommands() {
  if (!tdm_) return;
  PublishCommands::Hooks hooks;
  // The build before publishing shares the progress window and template choice of
  // "build and show".
  if (auto* shop = findChild<ShopBuildCommands*>("ShopBuildCommands")) {
    hooks.progressWindow = shop->progressWindow();
    hooks.chooseTemplate = [shop] { shop->chooseTemplate(); };
  }
  auto* publish = new PublishCommands(*tdm_, this, std::move(hooks));
  const std::pair<QAction*, void (PublishCommands::*)()> actions[] = {
      {commands_.publish, &PublishCommands::publish},
      {commands_.publishButton, &PublishCommands::publish},
      {commands_.resetFtpLog, &PublishCommands::resetUploadLog}};
  for (const auto& [a, command] : actions) {
    connect(a, &QAction::triggered, publish, [this, publish, command] {
      postPendingEdits();
      (publish->*command)();
    });
    a->setEnabled(true);
    a->setStatusTip({});
  }
}

}  // namespace quarvel
