// What the window tests of this folder share: the application, a program folder with
// fresh catalogue tables, scripted message answers, answering modal windows, screenshots.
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

class ShopWindowTest : public ::testing::Test {
 protected:
  ShopWindowTest();
  ~ShopWindowTest() override;

  long long addGroup(const std::string& name, long long parent = 0, const std::string& templateFile = {});
  long long addArticle(const std::string& number, const std::string& name);
  // A style template folder with an index page and optional previews.
  std::string makeTemplate(const std::string& folder, const std::string& previewText = {}, bool picture = false);

  TempDir dir;
  AppFolders& folders;
  ScriptedMessages answers;
  std::unique_ptr<ScopedMessageSink> sink;
  std::unique_ptr<Tdm> tdm;
};



}  // namespace quarvel::test
