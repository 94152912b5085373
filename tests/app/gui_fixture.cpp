/*
 * Prepares a window test's program folder: it ensures the GUI application, points AppFolders at an
 * executable path in the temp dir and creates catalogue tables there. It also resets both global
 * settings structs and routes messages into `messages` through a sink it owns.
 */
#include "gui_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "core/app_folders.h"

namespace quarvel::test {


ProgramFolderFixture::ProgramFolderFixture() {
  ensureGuiApplication();
  setAppFolders(AppFolders::fromExecutable(dir.path() + "quarvel"));
  createMissingCatalogueTables(appFolders().DataFolder);
  shopSettings() = ShopSettings{};
  derivedShopValues() = DerivedShopValues{};
  sink_ = std::make_unique<ScopedMessageSink>(&messages);
}

ProgramFolderFixture::~ProgramFolderFixture() = default;

std::string ProgramFolderFixture::settingsFile() const { return appFolders().SettingsFile; }



}  // namespace quarvel::test
