/*
 * Builds a run's ShopBuildHooks so each hook acts on one window: the busy cursor (with its nesting
 * counted in busyDepth_), the enabled state, focus and the template choice. The destructor undoes
 * whatever the run left behind.
 */
#include "generator/forms/build_window_hooks.h"

#include <QApplication>
#include <QWidget>

namespace quarvel {

WindowBuildHooks::WindowBuildHooks(QWidget* window, std::function<void()> chooseTemplate) : window_(window) {
  // Unmatched "not busy" calls are ignored, so only cursors pushed here are ever popped.
  hooks.setBusy = [this](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      ++busyDepth_;
    } else if (busyDepth_ > 0) {
      QApplication::restoreOverrideCursor();
      --busyDepth_;
    }
  };
  hooks.setMainWindowEnabled = [this](bool enabled) { setWindowEnabled(enabled); };
  hooks.focusMainWindow = [this] {
    if (window_) window_->activateWindow();
  };
  hooks.chooseTemplate = [this, chooseTemplate = std::move(chooseTemplate)] {
    const bool wasEnabled = window_ && window_->isEnabled();
    setWindowEnabled(true);
    if (chooseTemplate) chooseTemplate();
    // Puts back the enabled state from before the choice.
    setWindowEnabled(wasEnabled);
  };
}

WindowBuildHooks::~WindowBuildHooks() {
  while (busyDepth_-- > 0) QApplication::restoreOverrideCursor();
  setWindowEnabled(true);
}

void WindowBuildHooks::setWindowEnabled(bool enabled) {
  if (window_) window_->setEnabled(enabled);
}

}  // namespace quarvel
