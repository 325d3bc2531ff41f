/*
 * Sets the application paths, then loads and checks the settings found under them, and last loads
 * and installs the digest list. A failure along the way only clears a flag and the remaining steps
 * still run, so one start can report several causes at once.
 */
#include "frame/client_folders.h"

#include <exception>
#include <memory>

#include "core/app_const.h"
#include "core/settings.h"
#include "core/trusted_digests.h"
#include "engine/application.h"
#include "engine/log.h"
#include "frame/settings_check.h"
#include "resources/load_manager_utils.h"
#include "resources/lua_unzip_helper.h"

namespace frame {

bool UseClientFolders(const std::string& persistent, const std::string& package) {
    // The phone's layout: streaming assets lie in the package's "assets" folder.
    engine::Application::SetPersistentDataPath(persistent);
    engine::Application::SetPackagePath(package);
    engine::Application::SetStreamingAssetsPath(package + "/assets");
    engine::Application::SetDataPath(package);
    // Comes after all four paths are set, so that paths worked out from the earlier folders are
    // not used again.
    res::LoadManagerUtils::ClearCachedPaths();

    const std::string settingsPath = package + "/assets/data/settings.json";
    bool usable = core::Settings::Load(settingsPath);
    if (usable) {
        // The loop does not stop at the first problem; each one gets its own log line.
        for (const std::string& problem : CheckSettings(core::Settings::All())) {
            engine::Debug::LogError(settingsPath + ": " + problem);
            usable = false;
        }
    }
    core::AppConst::updateServerHost = core::Settings::Text(core::Settings::kUpdateServerHost);
    try {
        // Limits that cannot be accepted arrive as an exception, which is turned into a logged
        // error and a false result here.
        res::LuaUnzipHelper::SetLimits(res::UnzipLimits::FromSettings(core::Settings::All()));
    } catch (const std::exception& e) {
        engine::Debug::LogError(settingsPath + ": " + e.what());
        usable = false;
    }
    auto digests =
        std::make_shared<core::TrustedDigests>(core::Settings::Text(core::Settings::kDigestPublicKey));
    if (!digests->LoadFiles(package + "/assets/data/digests.json", persistent + "/data/digests.json"))
        usable = false;
    core::TrustedDigests::Install(digests);
    return usable;
}

}  // namespace frame
