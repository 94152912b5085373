// What the import window tests share: one QApplication, a program folder with fresh
// catalogue tables and the data module on them, the import commands on a stand-in main
// window, scripted answers to messages and file dialogs, and screenshots.
#pragma once

#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "import/forms/import_commands.h"
#include "support/temp_dir.h"

namespace quarvel::test {

// Windows-1252 text from a UTF-8 literal of the test.
std::string cp(const char* utf8);

class ImportWindowTest : public ::testing::Test {
 protected:
  ImportWindowTest();
  ~ImportWindowTest() override;

  // Every field of every record of a table in Count order, joined by "|".
  std::string column(const std::string& tableFile, const std::string& field);
  std::string articles(const std::string& field);
  std::string groups(const std::string& field);
  // The texts of the messages shown (questions included), in UTF-8.
  std::vector<std::string> shownMessages() const;

  TempDir dir;
  ScriptedMessages messages;
  AppFolders folders;
  std::unique_ptr<Tdm> tdm;
  std::unique_ptr<QWidget> mainWindow;
  ImportCommands* commands = nullptr;
  int treeBuilds = 0;
  int attributeRefreshes = 0;
  std::vector<std::string> helpTopics;

 private:
  std::unique_ptr<ScopedMessageSink> sink_;
};

// For windows started with exec(): see whenModalNamed.
inline std::shared_ptr<bool> whenModalShown(const char* objectName, std::function<void(QWidget*)> action,
                                            int timeoutMs = 5000) {
  return whenModalNamed(objectName, std::move(action), timeoutMs);
}


}  // namespace quarvel::test
