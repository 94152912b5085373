// The main window "Trelmo Quarvel Professional": menu bar, tool bars, the group tree at
// the left, the article pages at the right, the status bar. Every command of the
// program starts here. Commands whose code is not part of this build yet are present
// and disabled; the code that implements one connects its action and enables it.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;

namespace quarvel {

class ArticlePages;
class GroupTreePanel;
class Tdm;
class TBuildLogForm;
class TSettingsForm;
class TSplashForm;
class WindowStore;

class TCatalogueForm : public QMainWindow {
  Q_OBJECT

 public:
  // Menu entries and tool buttons, one member per command, named after its caption.
  struct Commands {
    // "&Datei"
    QAction* importFromDatabase;
    QAction* importVersion1Professional;
    QAction* importVersion1;
    QAction* print;
    QAction* chooseTemplate;
    QAction* buildShop;
    QAction* publish;
    QAction* settings;
    QAction* exit;
    // "&Bearbeiten"
    QAction* cutArticle;
    QAction* copyArticle;
    QAction* pasteArticle;
    QAction* deleteArticle;
    QAction* cutMarked;
    QAction* copyMarked;
    QAction* pasteMarked;
    QAction* clearMarks;
    QAction* markAllInGroup;
    QAction* insertArticle;
    QAction* appendArticle;
    QAction* moveGroupUp;    // "Artikel nach oben verschieben" moves product groups
    QAction* moveGroupDown;
    QAction* editAttributeLists;
    QAction* groupTemplates;
    QAction* searchArticle;
    QAction* databaseService;
    QAction* pictureFolderCheck;
    QAction* resetFtpLog;
    QAction* emptyShop;
    // "&Ansicht"
    QAction* standardView;
    QAction* detailView;
    QAction* listView;           // hidden in this configuration
    QAction* contentAssignView;  // hidden
    QAction* contentPoolView;    // hidden
    QAction* summary;
    // "&Bild"
    QAction* insertPicture;
    QAction* removePicture;
    // "&Links"
    QAction* editNameLink;
    QAction* editPictureLink;
    // "&Hilfe"
    QAction* helpContents;
    QAction* helpIndex;
    QAction* webSite;
    QAction* about;
    // Tool bar
    QAction* firstArticle;
    QAction* priorArticle;
    QAction* nextArticle;
    QAction* lastArticle;
    QAction* postEdits;
    QAction* deleteArticleButton;
    QAction* insertArticleButton;
    QAction* appendArticleButton;
    QAction* moveArticleUp;
    QAction* moveArticleDown;
    QAction* cutArticleButton;
    QAction* copyArticleButton;
    QAction* pasteArticleButton;
    QAction* searchInView;
    QAction* buildShopButton;
    QAction* publishButton;
    QAction* moveGroupUpButton;
    QAction* moveGroupDownButton;
    // Ctrl+Shift+D
    QAction* toggleBuildLog;
  };

  explicit TCatalogueForm(QWidget* parent = nullptr);
  ~TCatalogueForm() override;

  // Start-up, after the window itself: the data module opens the catalogue tables from
  // the data folder; then the other windows are created, hidden.
  void createDataModule();
  void createWindows();
  void setSplash(TSplashForm* splash) { splash_ = splash; }
  // The build run's progress window, hidden whenever this window becomes active.
  void setProgressWindow(QWidget* window) { progressWindow_ = window; }

  const Commands& commands() const { return commands_; }
  Tdm* dataModule() const { return tdm_.get(); }
  WindowStore* store() const { return store_; }
  GroupTreePanel* groupTree() const { return groupTree_; }
  ArticlePages* articlePages() const { return articlePages_; }
  TSettingsForm* settingsForm() const { return settingsForm_; }
  TBuildLogForm* buildLogForm() const { return buildLogForm_; }
  QLineEdit* searchField() const { return searchField_; }
  QLabel* statusPanel(int index) const { return statusPanels_[index]; }
  QToolBar* mainToolBar() const { return toolBar_; }
  QToolBar* groupToolBar() const { return groupToolBar_; }
  QMenu* menu(const QString& title) const;  // by caption, e.g. "&Datei"

  int scrollBarWidth() const { return scrollBarWidth_; }
  const std::string& programVersion() const { return programVersion_; }
  bool firstShowDone() const { return firstShowDone_; }

  // Width of the group tree panel (stored as Panel2_Width).
  int groupPanelWidth() const;
  void setGroupPanelWidth(int width);

  // The single-article and marked-articles clipboards (one text per field).
  std::vector<std::string>& articleClipboard() { return articleClipboard_; }
  std::vector<std::string>& markedClipboard() { return markedClipboard_; }

 public slots:
  void fileSettings();   // "&Einstellungen..."
  void fileExit();       // "&Beenden"
  void helpContents();   // "&Inhalt"
  void helpIndex();      // "I&ndex"
  void helpWebSite();    // "Trelmo im Internet"
  void helpAbout();      // "&Über..."
  void viewStandard();   // "Katalog &Standardansicht"
  void viewDetail();     // "Katalog Artikel&details"
  void postPendingEdits();  // "Änderungen speichern"
  void toggleBuildLog();    // Ctrl+Shift+D

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void createCommands();
  void createMenus();
  void createToolBars();
  void createStoredProperties();
  // The steps run when the window is shown for the first time.
  void firstShow();
  void hideUnofferedFeatures();
  void applyShopSettings();
  // "Katalogdaten &importieren...": the import windows and their commands.
  void createImportCommands();
  // The group tree, the article pages and their commands, the search window, emptying
  // the shop and the database service.
  void createTreeArticleCommands();
  // "D&rucken...": the print dialog and the catalogue report.
  void createPrintCommands();
  // Template choice, shop build, per-group templates and the shop summary.
  void createShopBuildCommands();
  // "&Bild": attach and remove the article picture, the picture folder check and the
  // settings window's logo choice.
  void createPictureCommands();
  // "A&ttributlisten bearbeiten..." and the attribute boxes, the commands of "&Links"
  // and the picture popup's link entries, and the content pool of the settings page "Texte".
  void createAttributeAndLinkCommands();
  // "&Veröffentlichen...", its tool button and "FTP-Versionskontrolle zurücksetzen...".
  void createPublishCommands();

  Commands commands_{};
  WindowStore* store_;
  GroupTreePanel* groupTree_;
  ArticlePages* articlePages_;
  QSplitter* splitter_;
  QToolBar* toolBar_;
  QToolBar* groupToolBar_;
  QLineEdit* searchField_;
  QLabel* statusPanels_[3];
  std::unique_ptr<Tdm> tdm_;
  TSettingsForm* settingsForm_ = nullptr;
  TBuildLogForm* buildLogForm_ = nullptr;
  TSplashForm* splash_ = nullptr;
  QWidget* progressWindow_ = nullptr;
  int scrollBarWidth_ = 0;
  int groupPanelWidth_ = 220;
  std::string programVersion_;
  std::vector<std::string> articleClipboard_;
  std::vector<std::string> markedClipboard_;
  bool firstShowDone_ = false;
};

}  // namespace quarvel
