// What the picture window tests share: one QApplication, a program folder with fresh
// catalogue tables and the data module on them, picture files made through the image
// libraries, scripted answers to messages, a helper for modal windows and screenshots.
#pragma once

#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::pictures::test {

class PictureWindowTest : public ::testing::Test {
 protected:
  PictureWindowTest();
  ~PictureWindowTest() override;

  // A photo-like JPEG of w x h pixels at dir/fotos/<name>; returns its path.
  std::string photo(const std::string& name, int width, int height);
  // Appends an article with these picture names and leaves it current.
  void addArticle(const std::string& number, const std::string& medium, const std::string& big);
  // Texts of the messages shown so far (questions included), in UTF-8.
  std::vector<std::string> shownMessages() const;

  quarvel::test::TempDir dir;
  ScriptedMessages messages;
  AppFolders folders;
  std::unique_ptr<Tdm> tdm;

 private:
  std::unique_ptr<ScopedMessageSink> sink_;
};

// Runs `action` once a visible modal window of this object name is the active one, for
// windows opened with exec(). The flag turns true once it ran; after `timeoutMs` the
// test fails and whatever modal window is open is closed.
inline std::shared_ptr<bool> whenModalShown(const char* objectName, std::function<void(QWidget*)> action,
                                            int timeoutMs = 8000) {
  return quarvel::test::whenModalNamed(objectName, std::move(action), timeoutMs);
}

using quarvel::test::ensureGuiApplication;
using quarvel::test::saveScreenshot;

}  // namespace quarvel::pictures::test
