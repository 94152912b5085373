// The steps of the publish command before the FTP window opens, shared by the main
// window and quarvel-cli: the access check, the build without statistics and browser,
// and the run's target from the settings of the page "FTP".
#pragma once

#include "publish/publish_run.h"

namespace quarvel {

class Tdm;
struct ShopSettings;
struct DerivedShopValues;
struct AppFolders;
struct ShopBuildHooks;
class BuildProgressView;

// Shown when host or port is missing (Windows-1252).
extern const char* const kFtpAccessMissing;
// Shown when the build before publishing failed (Windows-1252).
extern const char* const kBuildFailedNoPublish;

// Host and port are given.
bool hasFtpAccess(const ShopSettings& settings);
// The access data of the run; the password as loaded (already unscrambled).
PublishTarget publishTargetOf(const ShopSettings& settings);

// The shop build for publishing: no statistics, no browser. Afterwards, whatever the
// result, the article table's filter is off. A failed build shows kBuildFailedNoPublish
// (after the error itself when one was thrown) and gives false.
bool buildForPublishing(Tdm& tdm, const ShopSettings& settings, const DerivedShopValues& derived, AppFolders& folders,
                        const ShopBuildHooks& hooks, BuildProgressView* progress);

}  // namespace quarvel
