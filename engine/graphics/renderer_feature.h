// ScriptableRendererFeature: a part of a renderer that adds passes to camera frames: Create builds its
// passes from its settings, AddRenderPasses enqueues them (or not) for each camera and frame.
//
// Feature types are registered by name, so renderer data can name them; a factory reads the feature's
// entry (settings and materials) and returns the feature with its settings applied, before Create.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/renderer_data.h"

namespace engine {

class ScriptableRenderer;
struct RenderingData;

class ScriptableRendererFeature {
  public:
    virtual ~ScriptableRendererFeature() = default;
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;

    std::string name;
    bool isActive = true;
};

class RendererFeatureTypes {
  public:
    using Factory = std::function<std::unique_ptr<ScriptableRendererFeature>(const RendererFeatureData&)>;
    // A second registration of a name replaces the first.
    static void Register(std::string type, Factory factory);
    static bool Contains(std::string_view type);
    // The feature of the entry's type, settings applied; null for a type that is not registered.
    static std::unique_ptr<ScriptableRendererFeature> Create(const RendererFeatureData& data);
};

}  // namespace engine
