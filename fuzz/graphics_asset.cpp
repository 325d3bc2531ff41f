// Reads arbitrary bytes as a bundle entry of a graphics asset type: the first byte chooses the type
// (texture, mesh, shader, material, renderer data), the rest is the entry.
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset_types.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Logger::SetFilter(engine::LogType::Assert);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    static const engine::AssetType types[] = {engine::AssetType::Texture2D, engine::AssetType::Mesh,
                                              engine::AssetType::Shader, engine::AssetType::Material,
                                              engine::AssetType::RendererData};
    const engine::AssetType type = types[data[0] % std::size(types)];
    const std::string name = "fuzz";
    const std::vector<std::shared_ptr<engine::Asset>> earlier;
    std::int64_t budget = std::int64_t{64} << 20;
    const engine::AssetLoadContext context{name, earlier, budget};
    try {
        engine::LoadAssetOfType(type, context, std::vector<std::uint8_t>(data + 1, data + size));
    } catch (const std::exception&) {
        // Refusals are the expected outcome of most inputs.
    }
    return 0;
}
