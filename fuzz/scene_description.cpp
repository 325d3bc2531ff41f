// Parses arbitrary bytes as a scene description: nothing may crash, a parsed scene keeps its parents
// before their children and its layers in range, and it survives writing and parsing again.
#include "engine/scene_description.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::SceneDefinition scene;
    try {
        scene = engine::ParseSceneDescription("Fuzz", bytes);
    } catch (const std::exception&) {
        return 0;
    }
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const auto& o = scene.objects[i];
        if (o.parent < -1 || o.parent >= static_cast<int>(i) || o.layer < 0 || o.layer > 31) std::abort();
    }
    if (engine::ParseSceneDescription("Fuzz", engine::WriteSceneDescription(scene)).objects != scene.objects)
        std::abort();
    return 0;
}
