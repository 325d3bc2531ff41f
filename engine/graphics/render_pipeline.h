// RenderPipeline: the render step of the frame loop. Every enabled camera on an active object, in
// ascending depth (equal depths in enabling order), is culled and rendered into the frame record, which
// lasts until the next frame's render step. A camera renders with the renderer of its renderer data
// (one renderer per data asset, its features created when a camera first needs it), or with the default
// renderer when it names none.
#pragma once

#include <memory>

#include "engine/graphics/frame_record.h"
#include "engine/graphics/render_context.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/scriptable_renderer.h"

namespace engine {

class RenderPipeline {
  public:
    // The default renderer, for cameras without renderer data; without one set, a renderer of the
    // built-in passes alone.
    static ScriptableRenderer& renderer();
    // The same renderer, for handles that must see it go when another replaces it (the scripts').
    static std::shared_ptr<ScriptableRenderer> sharedRenderer();
    // The rendering data the pipeline hands its renderer: the camera being rendered, or between render
    // steps the last one rendered. It lasts as long as the process.
    static RenderingData& renderingData();
    static void SetRenderer(std::unique_ptr<ScriptableRenderer> renderer);
    // A default renderer of the data's features (each created now).
    static void SetRendererData(const RendererData& data);

    // Renders every camera; called by the frame loop between the frame-begin and frame-end hooks.
    static void Render();
    static const FrameRecord& lastFrame();
    static TemporaryTargetPool& targetPool();

    // Drops the renderer, the record and the pools (tests).
    static void Reset();
};

}  // namespace engine
