#include "app/shop_build_commands.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QWidget>
#include <exception>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "generator/forms/build_window_hooks.h"
#include "generator/forms/status_form.h"
#include "generator/shop_build.h"
#include "maintenance/summary_form.h"
#include "templates/group_template_forms.h"
#include "templates/style_template_choice_form.h"

namespace quarvel {

ShopBuildCommands::ShopBuildCommands(Tdm& tdm, QWidget* window)
    : QObject(window), tdm_(tdm), window_(window) {
  setObjectName("ShopBuildCommands");
  // The progress window stays usable while the main window is disabled: it is a window
  // of its own, not a child that would be disabled with it.
  statusForm_ = new TStatusForm(nullptr);
  statForm_ = new TStatForm(window);
  templateForm_ = new TStyleTemplateForm(window);
  openInBrowser = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
  };
}

ShopBuildCommands::~ShopBuildCommands() { delete statusForm_; }

QWidget* ShopBuildCommands::progressWindow() const { return statusForm_; }

void ShopBuildCommands::chooseTemplate() {
  AppFolders& folders = appFolders();
  templateForm_->choose(folders.TemplatePath, folders.TemplatesFolder);
}

void ShopBuildCommands::groupTemplates() { showGroupTemplateOverview(tdm_, window_); }

void ShopBuildCommands::showSummary() {
  statForm_->show();
  statForm_->raise();
  statForm_->activateWindow();
  // Shown already: the numbers are collected again all the same.
  statForm_->collect();
}

void ShopBuildCommands::buildShop() {
  if (building_) return;
  building_ = true;
  ShopBuildResult result;
  {
    WindowBuildHooks window(window_, [this] { chooseTemplate(); });
    ShopBuildHooks hooks = window.hooks;
    hooks.receiveStatistics = [this](const BuildStatistics& s) {
      statForm_->setPageStatistics({s.cataloguePages, s.catalogueBytes, s.detailPages, s.detailBytes});
    };
    hooks.openInBrowser = [this](const std::string& path) {
      if (openInBrowser) openInBrowser(path);
    };
    try {
      ShopBuild run(tdm_, shopSettings(), derivedShopValues(), appFolders(), std::move(hooks), statusForm_);
      result = run.Run(true);
    } catch (const std::exception& e) {
      result.end = ShopBuildResult::End::Cancelled;
      showError(e.what());
    }
    // However the run ended, all articles are in view again.
    try {
      if (tdm_.Catalogue.isOpen()) tdm_.Catalogue.setFiltered(false);
    } catch (const std::exception&) {
    }
  }
  building_ = false;
  if (afterBuild) afterBuild(result);
}

}  // namespace quarvel
