#include "frame/client_folders.h"

#include <exception>
#include <memory>

#include "core/app_const.h"
#include "core/settings.h"
#include "core/trusted_digests.h"
#include "engine/application.h"
#include "engine/log.h"
#include "resources/load_manager_utils.h"
#include "resources/lua_unzip_helper.h"

namespace frame {

void UseClientFolders(const std::string& persistent, const std::string& package) {
    // The phone's layout: streaming assets lie in the package's "assets" folder.
    engine::Application::SetPersistentDataPath(persistent);
    engine::Application::SetPackagePath(package);
    engine::Application::SetStreamingAssetsPath(package + "/assets");
    engine::Application::SetDataPath(package);
    res::LoadManagerUtils::ClearCachedPaths();

    core::Settings::Load(package + "/assets/data/settings.json");
    core::AppConst::updateServerHost = core::Settings::Text(core::Settings::kUpdateServerHost);
    try {
        res::LuaUnzipHelper::SetLimits(res::UnzipLimits::FromSettings(core::Settings::All()));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("settings: ") + e.what());
    }
    auto digests =
        std::make_shared<core::TrustedDigests>(core::Settings::Text(core::Settings::kDigestPublicKey));
    digests->LoadFiles(package + "/assets/data/digests.json", persistent + "/data/digests.json");
    core::TrustedDigests::Install(digests);
}

}  // namespace frame
