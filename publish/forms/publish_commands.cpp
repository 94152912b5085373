#include "publish/forms/publish_commands.h"

#include <QApplication>
#include <QWidget>
#include <exception>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "generator/shop_build.h"
#include "publish/forms/ftp_form.h"
#include "publish/forms/password_form.h"
#include "publish/forms/proto_form.h"
#include "publish/publish_setup.h"
#include "publish/upload_log.h"

namespace quarvel {

PublishCommands::PublishCommands(Tdm& tdm, QWidget* window, Hooks hooks)
    : QObject(window), tdm_(tdm), window_(window), hooks_(std::move(hooks)) {
  setObjectName("PublishCommands");
  // The password window and the protocol window belong to the FTP window's run; the
  // protocol window is a window of its own, shown beside the modal FTP window.
  passwordForm_ = new TPasswordForm(window);
  proto_ = new TProto(window);
  ftpForm_ = new TFTPForm(passwordForm_, proto_, window);
  build = [this] { return buildShop(); };
}

PublishCommands::~PublishCommands() = default;

bool PublishCommands::buildShop() {
  ShopBuildHooks hooks;
  int busyDepth = 0;
  hooks.setBusy = [&busyDepth](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      ++busyDepth;
    } else if (busyDepth > 0) {
      QApplication::restoreOverrideCursor();
      --busyDepth;
    }
  };
  hooks.setMainWindowEnabled = [this](bool enabled) {
    if (window_) window_->setEnabled(enabled);
  };
  hooks.focusMainWindow = [this] {
    if (window_) window_->activateWindow();
  };
  hooks.chooseTemplate = [this] {
    // The choice must be answerable while the run has the main window disabled.
    const bool wasEnabled = window_ && window_->isEnabled();
    if (window_) window_->setEnabled(true);
    if (hooks_.chooseTemplate) hooks_.chooseTemplate();
    if (window_) window_->setEnabled(wasEnabled);
  };
  auto* progress = dynamic_cast<BuildProgressView*>(hooks_.progressWindow);
  const bool ok = buildForPublishing(tdm_, shopSettings(), derivedShopValues(), appFolders(), hooks, progress);
  while (busyDepth-- > 0) QApplication::restoreOverrideCursor();
  if (window_) window_->setEnabled(true);
  return ok;
}

void PublishCommands::publish() {
  if (busy_) return;
  busy_ = true;
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{busy_};
  const ShopSettings& settings = shopSettings();
  if (!hasFtpAccess(settings)) {
    showInformation(kFtpAccessMissing);
    return;
  }
  if (!build()) return;
  try {
    UploadLog log(tdm_.FTPLog);
    IniFile ini(appFolders().SettingsFile);
    // The password is read from the settings anew: one typed in the password window
    // served its run only.
    ftpForm_->execute(log, publishTargetOf(settings), publishFoldersOf(appFolders()), &ini);
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void PublishCommands::resetUploadLog() {
  try {
    UploadLog(tdm_.FTPLog).ResetWithConfirmation();
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

}  // namespace quarvel
