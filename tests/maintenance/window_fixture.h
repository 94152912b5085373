// A program folder with a small catalogue and the real main window on top of it, shown
// offscreen, for driving the group tree, the article pages and their commands as the
// user does.
#pragma once

#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <memory>
#include <string>

#include "app/catalogue_form.h"
#include "core/messages.h"
#include "support/temp_dir.h"

class QAction;

namespace quarvel {
class CatalogueWorkspace;
class Tdm;
}  // namespace quarvel

namespace quarvel::test {

// Answers the next modal window (message box, dialog) from a timer, as a user would.
inline void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 5000) {
  whenModal([](QWidget*) { return true; }, std::move(action), timeoutMs);
}

class WindowTest : public ::testing::Test {
 protected:
  // Groups and articles: "Bekleidung" with "Schuhe" (five articles) and "Hosen" (two),
  // "Haushalt" with no article. Then the main window starts on them.
  void SetUp() override;
  void TearDown() override;

  long long addGroup(const std::string& name, long long parent, int sequence);
  long long addArticle(long long group, const std::string& number, const std::string& name, double price,
                       const std::string& text = "");
  std::string numbers();  // ItemNumbers of the view
  std::string current();
  void selectGroup(long long count);
  void trigger(QAction* action);
  const TCatalogueForm::Commands& command() const { return window->commands(); }
  QLabel* status(int index) const { return window->statusPanel(index); }
  // What the catalogue file holds for the article, read through a handle of its own.
  std::string stored(const std::string& itemNumber, const char* field);
  double storedNumber(const std::string& itemNumber, const char* field);

  TempDir dir;
  ScriptedMessages answers;
  std::unique_ptr<ScopedMessageSink> sink;
  std::unique_ptr<Tdm> seed;  // fills the tables before the window opens them
  std::unique_ptr<TCatalogueForm> window;
  Tdm* tdm = nullptr;
  CatalogueWorkspace* workspace = nullptr;
  long long clothes = 0, shoes = 0, trousers = 0, household = 0;
};

}  // namespace quarvel::test
