// What the window tests share: one QApplication per test binary, a fresh program folder
// with empty catalogue tables, scripted answers to messages, and screenshots.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {

// Creates the application (offscreen unless the environment says otherwise) once.
void ensureGuiApplication();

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
void whenModalShown(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

// Saves the widget's picture under the build folder's "screenshots" and returns the path.
std::string saveScreenshot(QWidget* widget, const std::string& name);

}  // namespace quarvel::test
