// What the window tests share: one QApplication per test binary, a fresh program folder
// with empty catalogue tables, scripted answers to messages, and screenshots.
#pragma once

#include "support/gui_support.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {


// A program folder in a temp dir: AppFolders point into it, the data folder holds empty
// tables, the shop settings start from their defaults, messages go to `messages`.
class ProgramFolderFixture {
 public:
  ProgramFolderFixture();
  ~ProgramFolderFixture();
  std::string settingsFile() const;

  TempDir dir;
  ScriptedMessages messages;

 private:
  std::unique_ptr<ScopedMessageSink> sink_;
};

// Runs `action` as soon as a modal window is up (polling), for dialogs started by exec().
inline void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 5000) {
  whenModal([](QWidget*) { return true; }, std::move(action), timeoutMs);
}


}  // namespace quarvel::test
