// What the catalogue commands ask of the window around them: the busy cursor and the
// first status bar panel. Unset hooks do nothing, which is what tests and the
// command-line tool want.
#pragma once

#include <functional>
#include <string>

namespace quarvel {

struct CommandHooks {
  std::function<void(bool busy)> setBusy;
  // Status bar panel 1: the article count of the view, or a wait text.
  std::function<void(const std::string& text)> setStatusText;

  void busy(bool on) const {
    if (setBusy) setBusy(on);
  }
  void status(const std::string& text) const {
    if (setStatusText) setStatusText(text);
  }
};

// The busy cursor for the lifetime of the scope (also when the command ends by an error).
class BusyScope {
 public:
  explicit BusyScope(const CommandHooks& hooks) : hooks_(hooks) { hooks_.busy(true); }
  ~BusyScope() { hooks_.busy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  const CommandHooks& hooks_;
};

}  // namespace quarvel
