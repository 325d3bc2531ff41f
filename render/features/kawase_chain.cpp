/*
 * Claims the two temporary targets of a blur and records the blits that bounce the image between
 * them. The ids live in the calling pass and are exchanged in place, so a claim comes before each
 * recording.
 */
#include "render/features/kawase_chain.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/shader_ids.h"

namespace render {

void RecordKawaseChain(engine::CommandBuffer& cmd, const KawaseChain& c) {
    static const int offsetId = engine::PropertyToID("_offset");
    int& t1 = *c.tmpId1;
    int& t2 = *c.tmpId2;
    cmd.SetGlobalFloat(offsetId, 1.5f);
    cmd.Blit(c.source, t1, c.material);
    for (int i = 1; i <= c.passes - 2; ++i) {
        cmd.SetGlobalFloat(offsetId, static_cast<float>(i) + 0.5f);
        cmd.Blit(t1, t2, c.material);
        // The newest image is now under t1 again, so the next blit reads it and overwrites the
        // older one.
        std::swap(t1, t2);
    }
    // With 4 passes the offsets run 1.5, 1.5, 2.5, 3.5; with 1 pass they are 1.5, then 0.5.
    cmd.SetGlobalFloat(offsetId, static_cast<float>(c.passes) + 0.5f - 1.0f);
    if (c.copyToFramebuffer) {
        cmd.Blit(t1, c.source, c.material);
    } else {
        cmd.Blit(t1, t2, c.material);
        cmd.SetGlobalTexture(*c.targetName, t2);
    }
}

void ClaimKawaseTargets(engine::CommandBuffer& cmd, int width, int height, int& tmpId1, int& tmpId2) {
    static const int rt1 = engine::PropertyToID("tmpBlurRT1");
    static const int rt2 = engine::PropertyToID("tmpBlurRT2");
    // Undoes any exchange left by the previous recording.
    tmpId1 = rt1;
    tmpId2 = rt2;
    width = std::max(1, width);
    height = std::max(1, height);
    for (int id : {tmpId1, tmpId2})
        cmd.GetTemporaryRT(id, width, height, 0, engine::FilterMode::Bilinear,
                           engine::RenderTextureFormat::RGBA8);
}

}  // namespace render
