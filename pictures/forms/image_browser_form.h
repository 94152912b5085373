// The picture browsers "Bild auswählen": TImageBrowser2 for an article's medium and big
// picture, TImageBrowser1 for one picture (the shop logos). A folder tree and a file list
// choose the source picture, the source view shows it, the slot views show what would be
// written, with their JPEG size and quality. The window draws and forwards; the decisions
// and the pictures live in ImageBrowserSession.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pictures/image_browser_session.h"

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QSplitter;
class QToolButton;
class QTreeView;

namespace quarvel::pictures {

class PictureView;
class TJpegPreviewForm;

class TImageBrowser : public QDialog {
  Q_OBJECT

 public:
  // The view zoom and corrections act on: the source view or a slot.
  static constexpr int kSourceView = -1;
  static constexpr int kNoView = -2;

  struct SlotControls {
    QLabel* caption = nullptr;  // "Mittel", "Groß"
    QLabel* dimensions = nullptr;
    PictureView* view = nullptr;
    QLabel* jpgLabel = nullptr;  // "JPG:"
    QLabel* byteSize = nullptr;
    QSlider* quality = nullptr;
    QToolButton* preview = nullptr;  // "..."
  };

  // "Einstellungen...": opens the settings window on its page "Bild Import"; the button
  // shows only while `isOnScreen` says the settings window is not on screen.
  void setSettingsWindow(std::function<void()> open, std::function<bool()> isOnScreen);

  // Everything showing the window does, without exec (window tests call it and show()).
  void prepare(const std::vector<std::pair<std::string, std::string>>& foldersAndNames);

  // The folder listed in the file list (the tree follows).
  void showFolder(const QString& folder);
  QString currentFolder() const { return folder_; }
  // Single click and double click on a file of the list.
  void clickFile(const QString& path);
  void activateFile(const QString& path);

  int activeView() const { return activeView_; }
  void setActiveView(int view) { activeView_ = view; }

  const ImageBrowserSession& session() const { return session_; }
  QTreeView* folderTree() const { return folderTree_; }
  QListWidget* fileList() const { return fileList_; }
  PictureView* sourceView() const { return sourceView_; }
  QLabel* sourceField(int index) const { return sourceFields_[index]; }
  QLabel* sourceStatus() const { return sourceStatus_; }
  const SlotControls& slotControls(std::size_t slot) const { return slots_.at(slot); }
  QCheckBox* intoMedium() const { return cbMedium_; }
  QCheckBox* intoBig() const { return cbBig_; }
  QPushButton* settingsButton() const { return settingsButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QProgressBar* progressBar() const { return progress_; }
  QMenu* sourceMenu() const { return sourceMenu_; }
  QMenu* slotMenu() const { return slotMenu_; }
  TJpegPreviewForm* previewForm() const { return previewForm_; }
  const QTimer& qualityTimer() const { return qualityTimer_; }
  int recompressions() const { return recompressions_; }
  // The menu items by their captions (with "&"), e.g. "&Heller", "Als &großes Bild übernehmen".
  QAction* menuAction(const QString& caption) const;

 public slots:
  void accept() override;

 protected:
  TImageBrowser(BrowserVariant variant, const char* className, QWidget* parent);
  // Shows the window modally; true when closed with "Ok".
  bool run(const std::vector<std::pair<std::string, std::string>>& foldersAndNames);

  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  QWidget* createSlot(std::size_t slot, const QString& caption);
  // Loads a picture file into the source view; false (after the error box) when it fails.
  bool loadSource(const QString& path);
  void createMenus();
  void showSlot(std::size_t slot);
  void showSourceFields();
  bool takeOver(std::size_t slot);
  void takeOverMenu(int which);  // slot index, or -1 for all
  void correctActive(Correction correction);
  void qualityMoved(std::size_t slot, int value);
  void qualityTimerFired();
  void openPreview(std::size_t slot);
  void openSettings();
  void zoomActive(int percent);  // 0: fit
  PictureView* viewOf(int view) const;
  void popUpSourceMenu(const QPoint& at);
  void popUpSlotMenu(std::size_t slot, const QPoint& at);
  void stepProgress(int percent);
  void restoreLayout();
  void saveLayout();
  std::string settingsFile() const;

  ImageBrowserSession session_;
  QFileSystemModel* folderModel_;
  QTreeView* folderTree_;
  QListWidget* fileList_;
  QSplitter* splitter_;
  PictureView* sourceView_;
  QLabel* sourceFields_[4];
  std::vector<SlotControls> slots_;
  QCheckBox* cbMedium_ = nullptr;
  QCheckBox* cbBig_ = nullptr;
  QLabel* sourceStatus_;
  QProgressBar* progress_;
  QPushButton* settingsButton_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QMenu* sourceMenu_;
  QMenu* slotMenu_;
  std::vector<QAction*> correctionActions_;  // disabled for a kept GIF
  TJpegPreviewForm* previewForm_;
  QTimer qualityTimer_;
  std::function<void()> openSettings_;
  std::function<bool()> settingsOnScreen_;
  QString folder_;
  QString loadedPath_;  // the file the source picture was loaded from
  int activeView_ = kNoView;
  int recompressions_ = 0;
  bool reacting_ = false;  // quality sliders react only once the window is set up
};

// The article picture browser: medium and big slot, "Bei Doppelklick importieren:".
class TImageBrowser2 : public TImageBrowser {
  Q_OBJECT

 public:
  explicit TImageBrowser2(QWidget* parent = nullptr);
  // True on "Ok", after the changed pictures were written; then the names below hold
  // the article's new names (the given ones for slots that did not change).
  bool browse(const std::string& mediumFolder, const std::string& bigFolder, const std::string& mediumName,
              const std::string& bigName);
  std::string mediumName() const { return session().slot(kMediumSlot).name; }
  std::string bigName() const { return session().slot(kBigSlot).name; }
};

// The single-picture browser of the shop logos: one slot sized like the medium picture.
class TImageBrowser1 : public TImageBrowser {
  Q_OBJECT

 public:
  explicit TImageBrowser1(QWidget* parent = nullptr);
  bool browse(const std::string& folder, const std::string& name);
  std::string name() const { return session().slot(0).name; }
};

}  // namespace quarvel::pictures
