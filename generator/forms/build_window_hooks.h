// The hooks of a build run started from a window: a busy cursor while the run says so, the
// window disabled while the run wants it and enabled again for the template choice, which
// must stay answerable. Whatever the run leaves behind is undone when this object goes.
#pragma once

#include <QPointer>
#include <functional>

#include "generator/shop_build.h"

class QWidget;

namespace quarvel {

class WindowBuildHooks {
 public:
  // `chooseTemplate` opens the template choice; the window is enabled around it.
  WindowBuildHooks(QWidget* window, std::function<void()> chooseTemplate);
  ~WindowBuildHooks();
  WindowBuildHooks(const WindowBuildHooks&) = delete;
  WindowBuildHooks& operator=(const WindowBuildHooks&) = delete;

  // Hand these to the run; they refer to this object, which must outlive the run.
  ShopBuildHooks hooks;

 private:
  void setWindowEnabled(bool enabled);

  QPointer<QWidget> window_;
  int busyDepth_ = 0;
};

}  // namespace quarvel
