/*
 * Prepares a publish: checks that host and port are set, copies the FTP settings into a run
 * target, and runs the shop build, turning a thrown error or a cancelled build into shown messages
 * and false.
 */
#include "publish/publish_setup.h"

#include <exception>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/messages.h"
#include "generator/shop_build.h"

namespace quarvel {

const char* const kFtpAccessMissing = "Bitte tragen Sie bei \"Datei/Einstellungen/FTP\" die nötigen Angaben ein.";
const char* const kBuildFailedNoPublish =
    "Beim Erzeugen der Internetseiten ist ein Fehler aufgetreten. Der Onlineshop kann nicht veröffentlicht werden.";

// Only host and port are checked; user, password and shop directory may be empty.
bool hasFtpAccess(const ShopSettings& s) { return !s.edFTPHost.empty() && !s.edFTPPort.empty(); }

PublishTarget publishTargetOf(const ShopSettings& s) {
  // trustedFingerprint is left empty here.
  PublishTarget t;
  t.host = s.edFTPHost;
  t.port = s.edFTPPort;
  t.user = s.edFTPUser;
  t.password = s.edFTPPasswd;
  t.shopDir = s.edFTPShopDir;
  t.passive = s.cbPassiveMode;
  t.useTls = s.cbUseTLS;
  return t;
}

bool buildForPublishing(Tdm& tdm, const ShopSettings& settings, const DerivedShopValues& derived, AppFolders& folders,
                        const ShopBuildHooks& hooks, BuildProgressView* progress) {
  // Stays false when ShopBuild throws, so the caught error is shown first and
  // kBuildFailedNoPublish follows it.
  bool ok = false;
  try {
    ShopBuild run(tdm, settings, derived, folders, hooks, progress);
    ok = !run.Run(false).cancelled();
  } catch (const std::exception& e) {
    showError(e.what());
  }
  // However the build ended, all articles are in view again.
  try {
    // Any error while dropping the filter is swallowed so it cannot replace the build's result.
    if (tdm.Catalogue.isOpen()) tdm.Catalogue.setFiltered(false);
  } catch (const std::exception&) {
  }
  if (!ok) showError(kBuildFailedNoPublish);
  return ok;
}

}  // namespace quarvel
