// Opens arbitrary bytes as an asset bundle and walks its assets.
#include <cstdint>

#include "engine/asset_bundle.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Logger::SetFilter(engine::LogType::Assert);  // open failures are expected here
        engine::AssetBundle::limits().maxInflatedBytes = 64 << 20;
        return true;
    }();
    (void)quiet;
    const auto bundle = engine::AssetBundle::LoadFromMemory(data, size, "fuzz");
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        const auto asset = bundle->LoadAsset(name);
        if (const auto manifest = std::dynamic_pointer_cast<engine::AssetBundleManifest>(asset)) {
            for (const auto& b : manifest->GetAllAssetBundles()) manifest->GetDirectDependencies(b);
        }
    }
    bundle->Unload(true);
    return 0;
}
