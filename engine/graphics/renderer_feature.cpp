/*
 * Keeps a process-wide map from type name to factory, filled by registration and searched by
 * Contains and Create; an exception from a factory passes through Create to its caller.
 */
#include "engine/graphics/renderer_feature.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, RendererFeatureTypes::Factory, std::less<>>& Types() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<std::string, RendererFeatureTypes::Factory, std::less<>> types;
    return types;
}
}  // namespace

void RendererFeatureTypes::Register(std::string type, Factory factory) {
    Types()[std::move(type)] = std::move(factory);
}

bool RendererFeatureTypes::Contains(std::string_view type) {
    return Types().find(type) != Types().end();
}

std::unique_ptr<ScriptableRendererFeature> RendererFeatureTypes::Create(const RendererFeatureData& data) {
    auto it = Types().find(data.type);
    if (it == Types().end()) return nullptr;
    return it->second(data);
}

}  // namespace engine
