// The shop build from the main window: "&Onlineshop erzeugen und anzeigen..." asks for a
// style template when none is chosen, runs with the progress window, hands its pages to
// an open summary and opens the start page.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/catalogue_form.h"
#include "app/shop_build_commands.h"
#include "core/file_util.h"
#include "generator/forms/status_form.h"
#include "generator/shop_build.h"
#include "maintenance/summary_form.h"
#include "templates/style_template_choice_form.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Opens a main window with its own data module over two top-level groups and a "Fjord" style
// template. It then looks up the build commands object among the window's children.
class BuildCommand : public ShopWindowTest {
 protected:
  BuildCommand() {
    tdm.reset();  // the main window opens its own data module
    makeTemplate(folders.TemplatesFolder + "Fjord/", "Fjord", true);
    // A file that is not HTML, placed in the template so that 507 can check it is copied.
    writeFile(folders.TemplatesFolder + "Fjord/style.css", "body{}");
    window = std::make_unique<TCatalogueForm>();
    window->createDataModule();
    window->createWindows();
    Tdm& data = *window->dataModule();
    Table& g = data.ProductGroups;
    for (const char* name : {"Tassen", "Teller"}) {
      g.append();
      g["ProductGroup"].setString(name);
      g["Parent"].setInteger(0);
      g.post();
    }
    data.setGroupLinkActive(false);
    // This is null if the window has no such child, so each test asserts it first.
    commands = window->findChild<ShopBuildCommands*>();
  }
  // The window is destroyed in the body, before any base-class teardown runs.
  ~BuildCommand() override { window.reset(); }

  std::unique_ptr<TCatalogueForm> window;
  ShopBuildCommands* commands = nullptr;
};

TEST_F(BuildCommand, CommandsAreLiveInTheMainWindow) {
  ASSERT_NE(commands, nullptr);
  const auto& c = window->commands();
  for (QAction* a : {c.chooseTemplate, c.buildShop, c.buildShopButton, c.groupTemplates, c.summary})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_EQ(c.buildShopButton->toolTip(), "Onlineshop erzeugen und anzeigen");
}

TEST_F(BuildCommand, WithoutTemplateAsksForOneThenBuildsAndShows) {
  ASSERT_NE(commands, nullptr);
  std::string opened;
  bool progressUsable = false;
  bool mainDisabled = false;
  commands->openInBrowser = [&](const std::string& path) {
    opened = path;
    // The run is still on: the main window is disabled, its progress window is not.
    mainDisabled = !window->isEnabled();
    progressUsable = commands->statusForm()->isEnabled() && commands->statusForm()->isVisible();
  };
  window->show();
  // The summary is opened before the build so that it can take the build's pages.
  window->commands().summary->trigger();
  ASSERT_TRUE(commands->statForm()->isVisible());
  // Nine rows before any build, the same count collectShopSummary gives for empty folders.
  EXPECT_EQ(commands->statForm()->list()->topLevelItemCount(), 9);

  // Registers a handler for the choice dialog the build opens. It checks that Fjord is preselected
  // and accepts it with OK.
  whenDialog<TStyleTemplateForm>([](TStyleTemplateForm* f) {
    EXPECT_EQ(f->templateList()->currentItem()->text(), "Fjord");
    f->okButton()->click();
  });
  window->commands().buildShopButton->trigger();

  ASSERT_FALSE(answers.log.empty());
  // The prompt comes before the dialog.
  EXPECT_EQ(answers.log[0].text, "Bitte w\xE4hlen Sie eine Stilvorlage aus");
  EXPECT_EQ(appFolders().TemplatePath, folders.TemplatesFolder + "Fjord/");
  EXPECT_EQ(opened, folders.ShopFolder + "index.htm");
  EXPECT_TRUE(fileExists(folders.ShopFolder + "index.htm"));
  EXPECT_TRUE(fileExists(folders.ShopFolder + "style.css"));
  // The template's preview image is not copied into the shop.
  EXPECT_FALSE(fileExists(folders.ShopFolder + "preview.jpg"));
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(progressUsable);
  EXPECT_TRUE(window->isEnabled());

  TStatusForm* status = commands->statusForm();
  EXPECT_EQ(status->statusLine()->text(), "Fertig!");
  EXPECT_FALSE(status->cancelButton()->isEnabled());
  // The close timer runs after a successful build.
  EXPECT_TRUE(status->closeTimer()->isActive());
  saveScreenshot(status, "build_status");

  // The open summary took the pages of this build.
  QTreeWidget* list = commands->statForm()->list();
  // Two rows more than before, one for the catalogue pages and one for the detail pages of this
  // build.
  ASSERT_EQ(list->topLevelItemCount(), 11);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Katalogseiten");
  // Two groups give two catalogue pages, shown in brackets.
  EXPECT_EQ(list->topLevelItem(1)->text(1), "(2)");
  EXPECT_EQ(commands->statForm()->pageStatistics().cataloguePages, 2);
  saveScreenshot(commands->statForm(), "shop_summary_after_build");

  // A second run with the template chosen asks nothing.
  answers.log.clear();
  opened.clear();
  window->commands().buildShop->trigger();
  EXPECT_TRUE(answers.log.empty());
  EXPECT_EQ(opened, folders.ShopFolder + "index.htm");
}

TEST_F(BuildCommand, ChoiceWithoutIndexPageEndsTheRunWithoutOutput) {
  ASSERT_NE(commands, nullptr);
  bool opened = false;
  commands->openInBrowser = [&](const std::string&) { opened = true; };
  // A folder without index.html, so the build asks for a template.
  appFolders().TemplatePath = dir.path() + "leer/";
  // Cancelling the dialog leaves the unusable folder in place.
  whenDialog<TStyleTemplateForm>([](TStyleTemplateForm* f) { f->cancelButton()->click(); });
  window->commands().buildShop->trigger();
  ASSERT_EQ(answers.log.size(), 2u);
  // The prompt is the second of the two messages.
  EXPECT_EQ(answers.log[1].text, "Bitte w\xE4hlen Sie eine Stilvorlage aus");
  EXPECT_FALSE(opened);
  EXPECT_FALSE(fileExists(folders.ShopFolder + "index.htm"));
  EXPECT_TRUE(window->isEnabled());
  // The run is over and the window is enabled again.
  EXPECT_FALSE(commands->isBuilding());
}

}  // namespace
}  // namespace quarvel::test
