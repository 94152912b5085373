/*
 * Runs the picture browser dialog: a folder tree and file list pick a source file, a source view
 * shows it, and one slot column (single variant) or two (article variant) show what would be
 * written. Each user action goes to ImageBrowserSession, which holds the pictures and decides, and
 * the window then redraws from the session through showSlot and showSourceFields. prepare must run
 * before each showing: it resets the window state, opens the session from the settings file and
 * the folder/name pairs, and restores the layout. Quality slider moves wait for a 500 ms timer
 * before recompressing. done saves the layout whether the dialog is accepted or cancelled.
 */
#include "pictures/forms/image_browser_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/qt_text.h"
#include "core/text.h"
#include "pictures/forms/jpeg_preview_form.h"
#include "pictures/forms/picture_view.h"

namespace quarvel::pictures {

namespace {

// Paths travel between Qt and the session as UTF-8 std::string; only restoreLayout and saveLayout
// convert to and from Windows-1252.
QString fromPath(const std::string& path) { return QString::fromStdString(path); }
std::string toPath(const QString& path) { return path.toStdString(); }

// The hourglass for a scope, also when a picture error ends it.
class BusyCursor {
 public:
  // Qt stacks override cursors, so each constructor is paired with exactly one restore in the
  // destructor, even when an exception unwinds the scope.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // Copying is deleted so that no copy could restore the cursor a second time.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

QString sizeText(long long bytes) { return toQString(formatByteSize(bytes)); }

// Empty text gives no parts, and a trailing comma gives an empty last part: "a,b" gives "a" and
// "b" (start 0, 2, then 4 > 3 ends the loop), while "a," gives "a" and "".
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

// Splits kPictureFileMask at ';' and drops empty pieces, giving the name filters that showFolder
// passes to QDir.
QStringList pictureNameFilters() {
  return QString::fromLatin1(kPictureFileMask).split(';', Qt::SkipEmptyParts);
}

}  // namespace

// Builds every widget once. The splitter holds the browse pane, the source pane and the slot
// column, and the bottom row holds the status bar and buttons. Per-showing state is left to
// prepare.
TImageBrowser::TImageBrowser(BrowserVariant variant, const char* className, QWidget* parent)
    : QDialog(parent), session_(variant) {
  setObjectName(className);
  setWindowTitle(QStringLiteral("Bild auswählen"));
  // The article variant is wider because it holds two slot views.
  resize(variant == BrowserVariant::Article ? 1100 : 960, 640);

  // Folder tree and file list.
  auto* browse = new QSplitter(Qt::Vertical);
  browse->setObjectName("spFolders");
  folderModel_ = new QFileSystemModel(this);
  // The tree lists only folders and drives. The files of the chosen folder go into the separate
  // list.
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folderModel_->setRootPath(QDir::rootPath());
  folderTree_ = new QTreeView(browse);
  folderTree_->setObjectName("tvFolders");
  folderTree_->setModel(folderModel_);
  // Only the name column stays visible.
  for (int column = 1; column < folderModel_->columnCount(); ++column) folderTree_->hideColumn(column);
  folderTree_->header()->hide();
  // The tree reads folders in the background: once they arrive, show the listed folder.
  connect(folderModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // Acts only when the folder that finished loading is a string prefix of the listed folder.
    // Before that, the index for folder_ does not exist yet, and showFolder could not select it.
    if (folder_.isEmpty() || !folder_.startsWith(loaded)) return;
    const QModelIndex index = folderModel_->index(folder_);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) folderTree_->expand(parent);
    folderTree_->setCurrentIndex(index);
    folderTree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  });
  connect(folderTree_, &QTreeView::clicked, this,
          [this](const QModelIndex& index) { showFolder(folderModel_->filePath(index)); });
  fileList_ = new QListWidget(browse);
  fileList_->setObjectName("lbFiles");
  fileList_->setToolTip(QStringLiteral("Bild übernehmen mit Doppelklick"));
  connect(fileList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { clickFile(item->data(Qt::UserRole).toString()); });
  connect(fileList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { activateFile(item->data(Qt::UserRole).toString()); });

  // Source view with its four status fields.
  auto* source = new QWidget;
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->setContentsMargins(0, 0, 0, 0);
  sourceView_ = new PictureView(source);
  sourceView_->setObjectName("imgSource");
  sourceLayout->addWidget(sourceView_, 1);
  auto* fields = new QHBoxLayout;
  const int fieldWidths[] = {60, 70, 70, 90};
  // The fourth field, the file size, takes the spare width.
  for (int i = 0; i < 4; ++i) {
    sourceFields_[i] = new QLabel(source);
    sourceFields_[i]->setFrameShape(QFrame::StyledPanel);
    sourceFields_[i]->setMinimumWidth(fieldWidths[i]);
    fields->addWidget(sourceFields_[i], i == 3 ? 1 : 0);
  }
  sourceLayout->addLayout(fields);
  // Pressing a view makes it the target of zoom, keypad keys and corrections.
  connect(sourceView_, &PictureView::pressed, this, [this] { activeView_ = kSourceView; });
  connect(sourceView_, &PictureView::contextMenuWanted, this, &TImageBrowser::popUpSourceMenu);

  // The slots.
  auto* slotColumn = new QWidget;
  auto* slotLayout = new QVBoxLayout(slotColumn);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  // createSlot writes into slots_[slot], so the vector must be sized before any slot is created.
  slots_.resize(session_.slotCount());
  if (variant == BrowserVariant::Article) {
    slotLayout->addWidget(createSlot(kMediumSlot, QStringLiteral("Mittel")), 1);
    slotLayout->addWidget(createSlot(kBigSlot, QStringLiteral("Groß")), 2);
    // These boxes decide which slots a double click fills. Both start checked. In the single
    // variant cbMedium_ and cbBig_ stay null, and activateFile reads them only in the article
    // branch.
    auto* onDoubleClick = new QGroupBox(QStringLiteral("Bei Doppelklick importieren:"), slotColumn);
    auto* boxes = new QHBoxLayout(onDoubleClick);
    cbMedium_ = new QCheckBox(QStringLiteral("mittleres Bild"), onDoubleClick);
    cbMedium_->setObjectName("cbMedium");
    cbMedium_->setChecked(true);
    cbBig_ = new QCheckBox(QStringLiteral("großes Bild"), onDoubleClick);
    cbBig_->setObjectName("cbBig");
    cbBig_->setChecked(true);
    boxes->addWidget(cbMedium_);
    boxes->addWidget(cbBig_);
    slotLayout->addWidget(onDoubleClick);
  } else {
    slotLayout->addWidget(createSlot(0, QStringLiteral("Bild")), 1);
  }

  splitter_ = new QSplitter(Qt::Horizontal);
  splitter_->setObjectName("spPanels");
  splitter_->addWidget(browse);
  splitter_->addWidget(source);
  splitter_->addWidget(slotColumn);
  splitter_->setChildrenCollapsible(false);
  // These are the starting widths; restoreLayout replaces them with the stored sizes when those
  // are valid.
  splitter_->setSizes({240, 420, variant == BrowserVariant::Article ? 420 : 280});

  // Bottom bar: status with progress, then the buttons.
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  sourceStatus_ = new QLabel(bar);
  sourceStatus_->setObjectName("lblSourceFile");
  bar->addWidget(sourceStatus_, 1);
  progress_ = new QProgressBar(bar);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(160);
  bar->addPermanentWidget(progress_);
  settingsButton_ = new QPushButton(QStringLiteral("Einstellungen..."), this);
  settingsButton_->setObjectName("btnSettings");
  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setObjectName("btnOk");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancelButton_->setObjectName("btnCancel");
  connect(settingsButton_, &QPushButton::clicked, this, &TImageBrowser::openSettings);
  // Goes to the overridden accept, which writes through the session before the dialog closes.
  connect(okButton_, &QPushButton::clicked, this, &TImageBrowser::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(bar, 1);
  bottom->addWidget(settingsButton_);
  bottom->addWidget(okButton_);
  bottom->addWidget(cancelButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter_, 1);
  layout->addLayout(bottom);

  createMenus();
  // One preview dialog is created here and reused for every preview.
  previewForm_ = new TJpegPreviewForm(this);
  // Debounces the quality sliders; see qualityMoved.
  qualityTimer_.setInterval(500);
  connect(&qualityTimer_, &QTimer::timeout, this, &TImageBrowser::qualityTimerFired);
  // Hidden until prepare checks the settings callbacks.
  settingsButton_->setVisible(false);
}

// Fills slots_[slot] with the frame's controls and connects them. Each lambda captures the slot
// index by value, so every signal acts on its own slot.
QWidget* TImageBrowser::createSlot(std::size_t slot, const QString& caption) {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("slot%1").arg(slot));
  frame->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(frame);
  SlotControls& c = slots_[slot];
  auto* head = new QHBoxLayout;
  c.caption = new QLabel(caption, frame);
  QFont bold = c.caption->font();
  bold.setBold(true);
  c.caption->setFont(bold);
  c.dimensions = new QLabel(frame);
  c.dimensions->setToolTip(QStringLiteral("Maximale Breite und Höhe"));
  head->addWidget(c.caption);
  head->addStretch(1);
  head->addWidget(c.dimensions);
  v->addLayout(head);
  c.view = new PictureView(frame);
  c.view->setObjectName(QStringLiteral("imgSlot%1").arg(slot));
  v->addWidget(c.view, 1);
  auto* foot = new QHBoxLayout;
  const QString hint = QStringLiteral("Qualität der JPEG Kompression und Größe der komprimierten Datei");
  c.jpgLabel = new QLabel(QStringLiteral("JPG:"), frame);
  c.byteSize = new QLabel(frame);
  c.byteSize->setMinimumWidth(70);
  c.quality = new QSlider(Qt::Horizontal, frame);
  c.quality->setObjectName(QStringLiteral("tbQuality%1").arg(slot));
  c.quality->setRange(0, 100);
  c.quality->setTickInterval(10);
  c.quality->setTickPosition(QSlider::TicksBelow);
  c.preview = new QToolButton(frame);
  c.preview->setText(QStringLiteral("..."));
  // All four footer widgets share one tooltip.
  for (QWidget* w : std::initializer_list<QWidget*>{c.jpgLabel, c.byteSize, c.quality, c.preview}) w->setToolTip(hint);
  foot->addWidget(c.jpgLabel);
  foot->addWidget(c.byteSize);
  foot->addWidget(c.quality, 1);
  foot->addWidget(c.preview);
  v->addLayout(foot);

  connect(c.view, &PictureView::pressed, this, [this, slot] { activeView_ = static_cast<int>(slot); });
  connect(c.view, &PictureView::contextMenuWanted, this, [this, slot](const QPoint& at) { popUpSlotMenu(slot, at); });
  connect(c.quality, &QSlider::valueChanged, this, [this, slot](int value) { qualityMoved(slot, value); });
  // The preview button also makes its slot active, so later zoom and corrections target the same
  // slot.
  connect(c.preview, &QToolButton::clicked, this, [this, slot] {
    activeView_ = static_cast<int>(slot);
    openPreview(slot);
  });
  return frame;
}

void TImageBrowser::createMenus() {
  // "passend" passes 0, which zoomActive treats as fit to window; the other items pass the
  // percentages from kZoomMenuPercents.
  auto addZoom = [this](QMenu* menu) {
    QMenu* zoom = menu->addMenu(QStringLiteral("&Zoom"));
    zoom->addAction(QStringLiteral("passend"), this, [this] { zoomActive(0); });
    for (int percent : kZoomMenuPercents)
      zoom->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] { zoomActive(percent); });
  };
  sourceMenu_ = new QMenu(this);
  addZoom(sourceMenu_);
  sourceMenu_->addSeparator();
  if (session_.variant() == BrowserVariant::Article) {
    sourceMenu_->addAction(QStringLiteral("Als &mittleres Bild übernehmen"), this,
                           [this] { takeOverMenu(static_cast<int>(kMediumSlot)); });
    sourceMenu_->addAction(QStringLiteral("Als &großes Bild übernehmen"), this,
                           [this] { takeOverMenu(static_cast<int>(kBigSlot)); });
    // -1 makes takeOverMenu fill every slot in turn.
    sourceMenu_->addAction(QStringLiteral("&Alle übernehmen"), this, [this] { takeOverMenu(-1); });
  } else {
    sourceMenu_->addAction(QStringLiteral("&Bild übernehmen"), this, [this] { takeOverMenu(0); });
  }

  slotMenu_ = new QMenu(this);
  addZoom(slotMenu_);
  slotMenu_->addSeparator();
  auto correction = [this](QMenu* menu, const QString& caption, Correction c) {
    // Each correction action is kept so that aboutToShow can disable it for a kept GIF.
    correctionActions_.push_back(menu->addAction(caption, this, [this, c] { correctActive(c); }));
  };
  QMenu* lightness = slotMenu_->addMenu(QStringLiteral("&Helligkeit"));
  correction(lightness, QStringLiteral("&Heller"), Correction::Lighter);
  correction(lightness, QStringLiteral("&Dunkler"), Correction::Darker);
  QMenu* contrast = slotMenu_->addMenu(QStringLiteral("&Kontrast"));
  correction(contrast, QStringLiteral("&erhöhen"), Correction::MoreContrast);
  correction(contrast, QStringLiteral("&verringern"), Correction::LessContrast);
  correction(slotMenu_, QStringLiteral("&Schärfen"), Correction::Sharpen);
  correction(slotMenu_, QStringLiteral("&Weichzeichnen"), Correction::Smooth);
  slotMenu_->addSeparator();
  correction(slotMenu_, QStringLiteral("Schnellko&rrektur"), Correction::Quick);
  slotMenu_->addSeparator();
  // The preview action is also kept in correctionActions_, so a kept GIF cannot be previewed from
  // the menu either.
  correctionActions_.push_back(slotMenu_->addAction(QStringLiteral("JPEG &Vorschau"), this, [this] {
    if (activeView_ >= 0) openPreview(static_cast<std::size_t>(activeView_));
  }));
  // The items of the active slot: none for a GIF taken over unchanged.
  connect(slotMenu_, &QMenu::aboutToShow, this, [this] {
    const bool keptGif = activeView_ >= 0 && session_.slot(static_cast<std::size_t>(activeView_)).holdsKeptGif();
    for (QAction* a : correctionActions_) a->setEnabled(!keptGif);
  });
  connect(sourceMenu_, &QMenu::aboutToShow, this, [this] {
    // This loop disables every item, the zoom submenu included, while there is no source picture,
    // and a beep marks the empty menu.
    for (QAction* a : sourceMenu_->actions()) a->setEnabled(session_.hasSource());
    if (!session_.hasSource()) QApplication::beep();
  });
}

// Searches breadth first through both menus and their submenus, and returns the first action whose
// text matches exactly, "&" included, or nullptr. Submenus are appended to menus while it is being
// walked, which is why the loop uses an index.
QAction* TImageBrowser::menuAction(const QString& caption) const {
  std::vector<QMenu*> menus = {sourceMenu_, slotMenu_};
  for (std::size_t i = 0; i < menus.size(); ++i)
    for (QAction* a : menus[i]->actions()) {
      if (a->text() == caption) return a;
      if (a->menu()) menus.push_back(a->menu());
    }
  return nullptr;
}

// prepare reads these two callbacks when it decides whether the settings button shows.
void TImageBrowser::setSettingsWindow(std::function<void()> open, std::function<bool()> isOnScreen) {
  openSettings_ = std::move(open);
  settingsOnScreen_ = std::move(isOnScreen);
}

std::string TImageBrowser::settingsFile() const { return appFolders().SettingsFile; }

// Resets everything from a previous showing. reacting_ stays false until the end, so slider
// changes made while setting up start no recompression. The timer is stopped so that a pending
// recompression from the last showing cannot fire.
void TImageBrowser::prepare(const std::vector<std::pair<std::string, std::string>>& foldersAndNames) {
  reacting_ = false;
  qualityTimer_.stop();
  okButton_->setFocus();
  sourceView_->clearPicture();
  sourceView_->setFitToWindow();
  activeView_ = kNoView;
  recompressions_ = 0;
  loadedPath_.clear();
  // Settings, stored qualities and each slot's existing picture.
  session_.open(IniFile(settingsFile()), foldersAndNames);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].view->setFitToWindow();
    showSlot(i);
    // The quality controls appear once the slot gets a new picture.
    for (QWidget* w : std::initializer_list<QWidget*>{slots_[i].quality, slots_[i].preview, slots_[i].jpgLabel})
      w->setVisible(false);
  }
  showSourceFields();
  fileList_->clearSelection();
  fileList_->setCurrentItem(nullptr);
  // The button shows only when an open callback exists and the settings window is not on screen. A
  // missing isOnScreen callback counts as not on screen.
  settingsButton_->setVisible(openSettings_ && !(settingsOnScreen_ && settingsOnScreen_()));
  progress_->setValue(0);
  // May call showFolder. The list is rebuilt only when the stored folder differs or the list is
  // empty.
  restoreLayout();
  reacting_ = true;
}

bool TImageBrowser::run(const std::vector<std::pair<std::string, std::string>>& foldersAndNames) {
  prepare(foldersAndNames);
  return exec() == QDialog::Accepted;
}

// Redraws a slot from the session. The dimensions appear only with a picture, and the byte size
// appears with a picture, a size of 0 or more, or a name. Visibility is touched only for a changed
// slot, so an unchanged slot keeps what prepare set.
void TImageBrowser::showSlot(std::size_t slot) {
  const PictureSlot& s = session_.slot(slot);
  SlotControls& c = slots_[slot];
  c.view->setPicture(toQImage(s.shown));
  c.dimensions->setText(s.holdsPicture() ? QStringLiteral("%1 x %2").arg(s.shown.width()).arg(s.shown.height())
                                         : QString());
  c.byteSize->setText(s.holdsPicture() || s.byteCount >= 0 || !s.name.empty() ? sizeText(s.byteCount) : QString());
  const bool jpeg = s.changed && !s.holdsKeptGif();
  {
    // Blocking signals keeps this setValue from reaching qualityMoved and starting the timer.
    const QSignalBlocker block(c.quality);
    c.quality->setValue(s.quality);
  }
  if (s.changed) {
    for (QWidget* w : std::initializer_list<QWidget*>{c.quality, c.preview, c.jpgLabel}) w->setVisible(jpeg);
    c.quality->setEnabled(jpeg);
    c.preview->setEnabled(jpeg);
  }
}

// With no source path every field is cleared. Otherwise width and height show only for a loaded
// picture, while the file size shows even when loading failed.
void TImageBrowser::showSourceFields() {
  if (session_.sourcePath().empty()) {
    sourceStatus_->clear();
    for (QLabel* f : sourceFields_) f->clear();
    return;
  }
  sourceStatus_->setText(toQString(session_.sourceStatusText()));
  sourceFields_[0]->setText(QStringLiteral("Original"));
  const bool loaded = session_.hasSource();
  sourceFields_[1]->setText(loaded ? QString::number(session_.source().width()) : QString());
  sourceFields_[2]->setText(loaded ? QString::number(session_.source().height()) : QString());
  sourceFields_[3]->setText(sizeText(session_.sourceFileSize()));
}

void TImageBrowser::showFolder(const QString& folder) {
  // Set before the tree lookup, so the directoryLoaded handler can select the folder once the
  // model has loaded it, if its index is not yet valid here.
  folder_ = folder;
  const QModelIndex index = folderModel_->index(folder);
  if (index.isValid()) {
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) folderTree_->expand(parent);
    folderTree_->setCurrentIndex(index);
    folderTree_->scrollTo(index);
  }
  fileList_->clear();
  // Listing errors are ignored: the list stays empty.
  const QFileInfoList files = QDir(folder).entryInfoList(pictureNameFilters(), QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    auto* item = new QListWidgetItem(file.fileName(), fileList_);
    item->setData(Qt::UserRole, file.absoluteFilePath());
  }
}

void TImageBrowser::clickFile(const QString& path) { loadSource(path); }

bool TImageBrowser::loadSource(const QString& path) {
  // A name that countsAsPictureFile rejects returns false with no message.
  if (!countsAsPictureFile(toPath(QFileInfo(path).fileName()))) return false;
  std::string error;
  {
    // The busy cursor ends with this block, before showError, so the message box shows the normal
    // cursor.
    const BusyCursor busy;
    // The view is set to fit before the new picture arrives, so the new picture appears fitted.
    sourceView_->setFitToWindow();
    error = session_.selectSource(toPath(path));
    if (error.empty()) sourceView_->setPicture(toQImage(session_.source()));
  }
  // After a failure the previous picture stays in the view, but it is not this file's.
  loadedPath_ = error.empty() ? path : QString();
  showSourceFields();
  if (!error.empty()) showError(error);
  return error.empty();
}

bool TImageBrowser::takeOver(std::size_t slot) {
  try {
    // If the session throws, unwinding restores the cursor before the error box. A plain false
    // from the session shows no message.
    const BusyCursor busy;
    if (!session_.takeOver(slot)) return false;
  } catch (const PictureError& e) {
    showError(e.what());
    return false;
  }
  showSlot(slot);
  return true;
}

void TImageBrowser::activateFile(const QString& path) {
  // The single click before a double click has loaded the file already.
  if (loadedPath_ != path || session_.sourcePath() != toPath(path)) {
    if (!loadSource(path)) return;
  }
  // The bar steps 10, 40, 70 and 100, then returns to 0. In the article variant each checked slot
  // is tried on its own, so a failed medium take-over does not stop the big one.
  stepProgress(10);
  if (session_.variant() == BrowserVariant::Single) {
    stepProgress(40);
    takeOver(0);
    stepProgress(70);
  } else {
    stepProgress(40);
    if (cbMedium_->isChecked()) takeOver(kMediumSlot);
    stepProgress(70);
    if (cbBig_->isChecked()) takeOver(kBigSlot);
  }
  stepProgress(100);
  progress_->setValue(0);
}

void TImageBrowser::stepProgress(int percent) {
  progress_->setValue(percent);
  // Lets the bar repaint during long work while keeping clicks and keys from running other actions
  // in between.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TImageBrowser::takeOverMenu(int which) {
  if (!session_.hasSource()) return;
  if (which >= 0) {
    takeOver(static_cast<std::size_t>(which));
    return;
  }
  // Stops at the first slot that fails; for example, when the first slot fails, no later slot is
  // tried.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (!takeOver(i)) return;
}

void TImageBrowser::correctActive(Correction correction) {
  // Only slots take corrections. The source view (-1) and no view (-2) do nothing.
  if (activeView_ < 0) return;
  const auto slot = static_cast<std::size_t>(activeView_);
  {
    const BusyCursor busy;
    stepProgress(30);
    // When the session declines, the bar resets and the slot is not redrawn.
    if (!session_.correct(slot, correction)) {
      progress_->setValue(0);
      return;
    }
    stepProgress(100);
  }
  showSlot(slot);
  progress_->setValue(0);
}

void TImageBrowser::qualityMoved(std::size_t slot, int value) {
  // Ignored during prepare. The quality is stored at once, but the recompression waits for the
  // timer.
  if (!reacting_) return;
  activeView_ = static_cast<int>(slot);
  session_.setQuality(slot, value);
  // The timer is not restarted while it runs. Moves at 0, 200 and 400 ms give one recompression at
  // 500 ms, using the value stored last.
  if (!qualityTimer_.isActive()) qualityTimer_.start();
}

void TImageBrowser::qualityTimerFired() {
  qualityTimer_.stop();
  // Recompresses whichever slot is active when the timer fires. A negative active view does
  // nothing.
  if (activeView_ < 0) return;
  const auto slot = static_cast<std::size_t>(activeView_);
  {
    const BusyCursor busy;
    session_.recompressSlot(slot);
  }
  // Counts the recompressions; recompressions() reads the count.
  ++recompressions_;
  showSlot(slot);
}

void TImageBrowser::openPreview(std::size_t slot) {
  const PictureSlot& s = session_.slot(slot);
  // A kept GIF or an empty compressed buffer has nothing to preview.
  if (s.holdsKeptGif() || s.buffer.isEmpty()) return;
  const std::optional<int> quality = previewForm_->preview(s.buffer, s.quality);
  // A cancelled preview changes nothing. On "Ok" the chosen quality is stored and the slot
  // recompressed, even when the quality did not change.
  if (!quality) return;
  session_.setQuality(slot, *quality);
  {
    const BusyCursor busy;
    session_.recompressSlot(slot);
  }
  showSlot(slot);
}

void TImageBrowser::openSettings() {
  if (!openSettings_) return;
  openSettings_();
  // The settings are read again from the file after the callback returns.
  session_.rereadSettings(IniFile(settingsFile()));
}

// -1 gives the source view, 0 to the slot count minus 1 gives a slot view, and anything else,
// kNoView included, gives nullptr.
PictureView* TImageBrowser::viewOf(int view) const {
  if (view == kSourceView) return sourceView_;
  if (view >= 0 && view < static_cast<int>(slots_.size())) return slots_[static_cast<std::size_t>(view)].view;
  return nullptr;
}

void TImageBrowser::zoomActive(int percent) {
  PictureView* view = viewOf(activeView_);
  if (!view) return;
  if (percent == 0) view->setFitToWindow();
  else view->setZoomPercent(percent);
}

void TImageBrowser::keyPressEvent(QKeyEvent* event) {
  // Only the keypad plus and minus keys zoom; every other key, Enter and Escape included, goes to
  // QDialog.
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (keypad && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
    // Before any view was clicked the keys zoom the source view.
    PictureView* view = viewOf(activeView_ == kNoView ? kSourceView : activeView_);
    // The next step is computed from the source view's zoom even when a slot view is the one
    // zoomed. When zoomKeyPercent gives nothing, the key is still consumed.
    if (const auto percent = zoomKeyPercent(sourceView_->zoomPercent(), event->key() == Qt::Key_Plus))
      view->setZoomPercent(*percent);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TImageBrowser::popUpSourceMenu(const QPoint& at) {
  activeView_ = kSourceView;
  sourceMenu_->popup(at);
}

void TImageBrowser::popUpSlotMenu(std::size_t slot, const QPoint& at) {
  activeView_ = static_cast<int>(slot);
  // The slot becomes active even when it is empty, but an empty slot shows no menu.
  if (!session_.slot(slot).holdsPicture()) return;
  slotMenu_->popup(at);
}

void TImageBrowser::accept() {
  // Any std::exception from opening the settings file or from writing keeps the dialog open. The
  // busy cursor ends with the try block, before the message box.
  try {
    IniFile ini(settingsFile());
    const BusyCursor busy;
    session_.accept(ini);
  } catch (const std::exception& e) {
    // Nothing of the article changes; the user may try again or cancel.
    showError(e.what());
    return;
  }
  // Reached only after the session has written, and this leads through done, which saves the
  // layout.
  QDialog::accept();
}

void TImageBrowser::done(int result) {
  // Runs for "Ok", "Abbrechen" and Escape alike, and stops a pending recompression so it cannot
  // fire after closing.
  qualityTimer_.stop();
  saveLayout();
  QDialog::done(result);
}

void TImageBrowser::restoreLayout() {
  const IniFile ini(settingsFile());
  // The section is the class name given to the constructor, so the two variants keep separate
  // layouts.
  const std::string section = objectName().toStdString();
  QString folder = fromPath(cp1252ToUtf8(ini.readString(section, "tvFolders_Folder", "")));
  // Falls back to the home folder when nothing is stored or the stored folder no longer exists.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  if (folder != folder_ || fileList_->count() == 0) showFolder(folder);
  const std::vector<std::string> sizes = splitAtCommas(ini.readString(section, "spPanels_Sizes", ""));
  // All three sizes must parse to more than 20: "240,420,420" applies, but in "240,10,420" one
  // value is dropped, the list has 2 entries and nothing changes.
  if (sizes.size() == 3) {
    QList<int> list;
    for (const std::string& s : sizes)
      if (const auto v = parseInt(s); v && *v > 20) list.append(static_cast<int>(*v));
    if (list.size() == 3) splitter_->setSizes(list);
  }
}

// Writes the listed folder, in Windows-1252, and the splitter sizes joined by commas, such as
// "240,420,420", which restoreLayout reads back.
void TImageBrowser::saveLayout() {
  try {
    IniFile ini(settingsFile());
    const std::string section = objectName().toStdString();
    // With no folder listed, the stored folder is left as it is.
    if (!folder_.isEmpty()) ini.writeString(section, "tvFolders_Folder", utf8ToCp1252(toPath(folder_)));
    std::string sizes;
    for (int size : splitter_->sizes()) sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
    ini.writeString(section, "spPanels_Sizes", sizes);
  } catch (const std::exception&) {
    // The layout is a convenience; an unwritable settings file must not block closing.
  }
}

TImageBrowser2::TImageBrowser2(QWidget* parent) : TImageBrowser(BrowserVariant::Article, "TImageBrowser2", parent) {}

bool TImageBrowser2::browse(const std::string& mediumFolder, const std::string& bigFolder,
                            const std::string& mediumName, const std::string& bigName) {
  // The pairs are passed medium first, big second.
  return run({{mediumFolder, mediumName}, {bigFolder, bigName}});
}

TImageBrowser1::TImageBrowser1(QWidget* parent) : TImageBrowser(BrowserVariant::Single, "TImageBrowser1", parent) {}

bool TImageBrowser1::browse(const std::string& folder, const std::string& name) { return run({{folder, name}}); }

}  // namespace quarvel::pictures
