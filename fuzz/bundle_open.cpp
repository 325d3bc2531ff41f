// Opens an asset bundle built from the input (see fuzz_archive.h), or the input itself when it is a zip
// archive, and walks its assets: nothing may crash, and what loads keeps the limits its loader promises.
#include <cstdint>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/shader.h"
#include "engine/log.h"
#include "fuzz/fuzz_archive.h"

namespace {

// Picks the checks by trying each asset type in turn; the first cast that fits decides, and an
// asset of another type passes unchecked. A broken limit traps, which the fuzzer reports as a
// crash.
void Check(const engine::Asset& asset) {
    if (const auto* shader = dynamic_cast<const engine::Shader*>(&asset)) {
        if (shader->passCount() < 1 || shader->passCount() > engine::Shader::kMaxPasses ||
            shader->renderQueue() < 0 || shader->renderQueue() > engine::RenderQueue::kMax)
            __builtin_trap();
    } else if (const auto* material = dynamic_cast<const engine::Material*>(&asset)) {
        if (material->renderQueue() < 0 || material->renderQueue() > engine::RenderQueue::kMax)
            __builtin_trap();
    } else if (const auto* mesh = dynamic_cast<const engine::Mesh*>(&asset)) {
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            // Indices must lie in 0 to vertexCount - 1: with 3 vertices, 2 passes and 3 traps. A
            // mesh without vertices may therefore hold no index at all.
            for (const std::int32_t index : mesh->GetTriangles(s))
                if (index < 0 || index >= mesh->vertexCount()) __builtin_trap();
        }
    } else if (const auto* data = dynamic_cast<const engine::RendererData*>(&asset)) {
        if (data->features().size() > engine::RendererData::kMaxFeatures) __builtin_trap();
    } else if (const auto* manifest = dynamic_cast<const engine::AssetBundleManifest*>(&asset)) {
        // The results are dropped on purpose: feeding each listed name back only has to finish
        // without crashing.
        for (const auto& b : manifest->GetAllAssetBundles()) manifest->GetDirectDependencies(b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs once, on the first input, so the filter and the limit are in
    // place before any bundle is opened.
    static const bool quiet = [] {
        engine::Logger::SetFilter(engine::LogType::Assert);  // open failures are expected here
        engine::AssetBundle::limits().maxInflatedBytes = 64 << 20;
        return true;
    }();
    (void)quiet;
    // Must stay alive as long as `archive`, which is a view into this vector unless the input was
    // taken as a zip archive itself.
    std::vector<std::uint8_t> built;
    const auto archive = fuzz::ArchiveFor(data, size, built);
    if (!archive) return 0;
    const auto bundle = engine::AssetBundle::LoadFromMemory(archive->data(), archive->size(), "fuzz");
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        if (const auto asset = bundle->LoadAsset(name)) Check(*asset);
    }
    // Comes after the walk, so no asset is loaded or checked once the bundle is unloaded.
    bundle->Unload(true);
    return 0;
}
