#include "publish/forms/publish_commands.h"

#include <QWidget>
#include <exception>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "generator/forms/build_window_hooks.h"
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
  WindowBuildHooks window(window_, [this] {
    if (hooks_.chooseTemplate) hooks_.chooseTemplate();
  });
  auto* progress = dynamic_cast<BuildProgressView*>(hooks_.progressWindow);
  return buildForPublishing(tdm_, shopSettings(), derivedShopValues(), appFolders(), window.hooks, progress);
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
