// RenderHooks: the render step of the frame: frame-begin hooks, the pipeline's cameras (RenderPipeline),
// further render steps, frame-end hooks, each list in the order its entries were added.
//
// The hooks exist whether or not anything renders, so the Lua host can fence its collection window
// around the render step. An exception in one hook is logged and the others still run.
#pragma once

#include <functional>

namespace engine {

class RenderHooks {
  public:
    using Hook = std::function<void()>;

    static int AddFrameBegin(Hook hook);
    static int AddRender(Hook hook);
    static int AddFrameEnd(Hook hook);
    // Removes a hook of any list by its id; unknown ids are ignored. Safe inside a hook.
    static void Remove(int id);

    // The render step: called by the frame loop.
    static void RunFrame();
    static void Reset();
};

}  // namespace engine
