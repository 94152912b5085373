/*
 * Ties a window to a section of the settings file: it restores the window's placement and
 * registered properties from the file and writes them back. A process-wide list holds every live
 * store, so saveUnsavedStores can write all of them at shutdown. In automatic mode an event filter
 * drives the store. A programmatic show restores, and an accepted close or a dialog finishing
 * saves once; saved_ prevents a second save until the next restore. Nothing is read or written
 * while no file name is set.
 */
#include "app/window_store.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "core/messages.h"
#include "core/numbers.h"

namespace quarvel {

namespace {

// A function-local static, so the list exists before the first store registers, whatever the
// initialization order of globals.
std::vector<WindowStore*>& allStores() {
  static std::vector<WindowStore*> stores;
  return stores;
}

// Falls back to the primary screen, and to 1024×768 when there is no screen at all; these sizes
// also form the screen-size keys.
QRect screenGeometry(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int pixelsPerInch(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  // The rounded logical vertical DPI; 96 when there is no screen, which is also WindowPlacement's
  // default.
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// QRect's right() and bottom() are inclusive, so the exclusive edges are computed from the size:
// (100,50) with size 800×600 gives {100,50,900,650}.
PlacementRect toPlacement(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

WindowStore::WindowStore(QWidget* window, std::string section, Keeps keeps)
    : QObject(window), window_(window), section_(std::move(section)), keeps_(keeps) {
  window_->installEventFilter(this);
  // The destructor removes the store again, so the list never holds a destroyed store.
  allStores().push_back(this);
  // Dialogs close by finishing, without a close event.
  if (auto* dialog = qobject_cast<QDialog*>(window_))
    connect(dialog, &QDialog::finished, this, [this] {
      // Both this path and the hide after a close check saved_, so a window that goes through both
      // still saves once.
      if (automatic_ && !saved_) save(false);
    });
}

WindowStore::~WindowStore() {
  auto& stores = allStores();
  stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

void WindowStore::addStoredProperty(SaveFunction save, RestoreFunction restore) {
  properties_.push_back({std::move(save), std::move(restore)});
}

void WindowStore::addIntegerProperty(const std::string& control, const std::string& property,
                                     std::function<int()> get, std::function<void(int)> set) {
  // The key joins the control and property names with an underscore.
  const std::string key = control + "_" + property;
  addStoredProperty([key, get](IniFile& ini, const std::string& section) { ini.writeInteger(section, key, get()); },
                    [key, set](const IniFile& ini, const std::string& section) {
                      // A missing key, text that is not a number, or a value outside int leaves
                      // the control unchanged.
                      if (!ini.hasKey(section, key)) return;
                      const auto value = parseInt(ini.readString(section, key, ""));
                      if (value && *value >= INT32_MIN && *value <= INT32_MAX) set(static_cast<int>(*value));
                    });
}

void WindowStore::restore() {
  // Resetting saved_ lets the next close save again after each showing.
  saved_ = false;
  closing_ = false;
  if (iniFileName_.empty()) return;
  try {
    const IniFile ini(iniFileName_);
    const QRect screen = screenGeometry(window_);
    const QRect current = window_->geometry();
    const RestoredPlacement placement = readWindowPlacement(ini, section_, toPlacement(current),
                                                            pixelsPerInch(window_), screen.width(), screen.height());
    // A rejected version also skips the properties and onRestore.
    if (!placement.versionAccepted) return;
    applyPlacement(placement);
    for (const auto& p : properties_) p.restore(ini, section_);
    if (onRestore) onRestore(ini, section_);
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void WindowStore::applyPlacement(const RestoredPlacement& placement) {
  // Keeps::State applies only the show state and Keeps::Position only the position; any other
  // value applies both.
  const bool position = keeps_ != Keeps::State;
  const bool state = keeps_ != Keeps::Position;
  if (position && placement.normalPos) {
    const PlacementRect& r = *placement.normalPos;
    // A window whose minimum and maximum sizes are equal cannot take a stored size, so only its
    // position is used.
    const bool fixedBorder = window_->minimumSize() == window_->maximumSize();
    if (fixedBorder)
      window_->move(r.left, r.top);
    else
      window_->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Recorded so that a save made while maximized or minimized still writes this normal
    // rectangle.
    normalRect_ = window_->geometry();
  } else if (designCentred_) {
    const QRect screen = screenGeometry(window_);
    window_->move(screen.center() - window_->rect().center());
  }
  if (!state) return;
  switch (placement.showCmd) {
    case ShowCmd::Maximized:
      window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      break;
    case ShowCmd::Minimized:
      // Shown normal first; the main window then minimizes the application.
      window_->setWindowState(window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
      if (mainWindow_) {
        QPointer<QWidget> w = window_;
        // Deferred to the event loop and guarded by QPointer, so a window deleted before the timer
        // fires is not touched; this runs only when mainWindow_ is set.
        QTimer::singleShot(0, w, [w] {
          if (w) w->showMinimized();
        });
      }
      break;
    case ShowCmd::Normal:
      window_->setWindowState(window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
      break;
  }
}

void WindowStore::save(bool closingDown) {
  if (iniFileName_.empty()) return;
  try {
    IniFile ini(iniFileName_);
    WindowPlacement p;
    p.showCmd = window_->isMinimized() ? ShowCmd::Minimized
                : window_->isMaximized() ? ShowCmd::Maximized
                                         : ShowCmd::Normal;
    p.pixelsPerInch = pixelsPerInch(window_);
    QRect normal = window_->geometry();
    // While maximized or minimized the current geometry is not the normal one, so the last tracked
    // normal rectangle is written, or Qt's normalGeometry when none was tracked.
    if (window_->isMaximized() || window_->isMinimized())
      normal = normalRect_.isValid() ? normalRect_ : window_->normalGeometry();
    p.normalPos = toPlacement(normal);
    const QRect screen = screenGeometry(window_);
    writeWindowPlacement(ini, section_, p, screen.width(), screen.height(), closingDown);
    for (const auto& prop : properties_) prop.save(ini, section_);
    if (onSave) onSave(ini, section_);
    saved_ = true;
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void WindowStore::saveUnsavedStores() {
  // Iterates a copy, so stores that register or unregister during a save do not disturb the loop;
  // only automatic stores not yet saved are written, with closingDown true.
  for (WindowStore* store : std::vector<WindowStore*>(allStores()))
    if (store->automatic_ && !store->saved_) store->save(true);
}

bool WindowStore::eventFilter(QObject* watched, QEvent* event) {
  // Only moves and resizes in the normal state update normalRect_, so it keeps the rectangle the
  // window returns to.
  if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
      !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
    normalRect_ = window_->geometry();
  if (watched == window_ && automatic_) {
    // Spontaneous shows come from the window system, for example when a window is restored from
    // minimized, and are ignored, so only a show requested by the program re-reads the file.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
      restore();
    } else if (event->type() == QEvent::Close) {
      closing_ = true;
    } else if (event->type() == QEvent::Hide && closing_) {
      // The close was accepted; a refused one leaves the window shown.
      closing_ = false;
      if (!saved_) save(false);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quarvel
