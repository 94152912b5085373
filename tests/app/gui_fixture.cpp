#include "gui_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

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

void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      action(modal);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no modal window appeared";
    }
  });
  timer->start(10);
}


}  // namespace quarvel::test
