// What the window tests of this folder share: the application, a program folder with
// fresh catalogue tables, scripted message answers, waiting for dialogs, screenshots.
#pragma once

#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  // Appends a group and returns its Count.
  long long addGroup(const std::string& name);
  // Appends an article to the current group and returns its Count.
  long long addArticle(const std::string& number);

  TempDir dir;
  AppFolders folders;
  ScriptedMessages answers;
  std::unique_ptr<ScopedMessageSink> sink;
  std::unique_ptr<Tdm> tdm;
};

// Answers the next QInputDialog with `text` (OK) or cancels it (nullptr).
void answerInput(const QString* text);

// Runs `action` once a popup menu is open.
void whenPopup(std::function<void(QWidget*)> action, int timeoutMs = 5000);


}  // namespace quarvel::test
