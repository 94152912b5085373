// A program folder with a filled catalogue and the catalogue widgets in a window laid out
// like the main window (group tree left, article pages right, three status panels), for
// driving the real widgets offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {

void ensureApplication();
// Answers the next modal window (message box, question) from a timer, as a user would.
void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 3000);
// Saves the widget's picture to <build>/screenshots/<name>.png and returns the path.
std::string saveScreenshot(QWidget* widget, const std::string& name);

class HostWindow : public QMainWindow {
 public:
  HostWindow(Tdm& tdm, std::vector<std::string>& articleClipboard, std::vector<std::string>& markedClipboard);
  ~HostWindow() override;

  CatalogueWorkspace* workspace;
  QTabWidget* pages;
  QLineEdit* searchField;
  QLabel* status[3];
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Groups and articles: "Bekleidung" with "Schuhe" (five articles) and "Hosen" (two),
  // "Haushalt" with no article.
  void fillCatalogue();
  long long addGroup(const std::string& name, long long parent, int sequence);
  long long addArticle(long long group, const std::string& number, const std::string& name, double price,
                       const std::string& text = "", const std::string& picture = "");
  std::string numbers();  // ItemNumbers of the view
  std::string current() { return tdm->Catalogue["ItemNumber"].asString(); }
  void selectGroup(long long count);
  QWidget* find(QWidget* in, const char* name);

  TempDir dir;
  ScriptedMessages answers;
  std::unique_ptr<ScopedMessageSink> sink;
  std::unique_ptr<Tdm> tdm;
  std::vector<std::string> articleClipboard, markedClipboard;
  std::unique_ptr<HostWindow> window;
  long long clothes = 0, shoes = 0, trousers = 0, household = 0;
};

}  // namespace quarvel::test
