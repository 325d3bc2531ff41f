// The Kawase chain that both Kawase blurs record: ping-pong blits between two temporary targets with a
// growing sample offset (the global "_offset"), the result drawn back into the source or published as
// a global texture.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/material.h"
#include "engine/graphics/render_target.h"

namespace render {

struct KawaseChain {
    engine::RenderTargetIdentifier source;
    // The pass's two target ids; exchanged as the chain goes, so tmpId1 names the target written last.
    int* tmpId1;
    int* tmpId2;
    int passes;  // at least 1
    std::shared_ptr<engine::Material> material;
    bool copyToFramebuffer;
    const std::string* targetName;
};

// Records max(passes, 2) blits: offset 1.5 into T1; then i + 0.5 from T1 into T2 for i = 1 .. passes - 2,
// exchanging the ids after each; then, at passes - 0.5, T1 back into the source, or into T2 with T2
// published under targetName.
void RecordKawaseChain(engine::CommandBuffer& cmd, const KawaseChain& chain);

// The two temporary targets of a Kawase pass: "tmpBlurRT1" and "tmpBlurRT2", width x height (each side
// at least 1), no depth, bilinear, 8 bits a channel RGBA. Sets both ids.
void ClaimKawaseTargets(engine::CommandBuffer& cmd, int width, int height, int& tmpId1, int& tmpId2);

}  // namespace render
