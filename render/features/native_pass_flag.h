// NativeRenderPassAlways: a render pass that may always run inside the pipeline's merged native render
// pass: its flag reads true and setting it changes nothing.
#pragma once

#include <string>

#include "engine/graphics/render_pass.h"

namespace render {

class NativeRenderPassAlways : public engine::ScriptableRenderPass {
  public:
    explicit NativeRenderPassAlways(std::string name) : engine::ScriptableRenderPass(std::move(name)) {}
    bool useNativeRenderPass() const override { return true; }
    void SetUseNativeRenderPass(bool) override {}
};

}  // namespace render
