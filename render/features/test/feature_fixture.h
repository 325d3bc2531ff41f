// Render features in a running pipeline: features made from renderer data through their registered
// types, a camera at a pose, cells in the registries, and golden frame records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/renderer_data.h"
#include "engine/graphics/test/render_fixture.h"
#include "render/features/feature_types.h"
#include "render/features/mask_render.h"
#include "render/features/outline_render.h"
#include "render/features/path_line_render.h"
#include "render/features/second_mask_render.h"

namespace render::testing {

using namespace engine;

// Base for tests that run features inside the pipeline. Setup goes from the base fixture to the
// feature types and then empties the mask registries; teardown empties them first, while the base
// fixture is still up. Fixtures that fill other registries have to clear those themselves.
class FeatureTest : public rendertest::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterFeatureTypes();
        ClearRegistries();
    }
    void TearDown() override {
        ClearRegistries();
        RenderTest::TearDown();
    }
    static void ClearRegistries() {
        MaskRender::_cells().Clear();
        SecondMaskRender::_cells().Clear();
    }

    // Builds one feature entry as renderer data would hold it. The type doubles as the name, which
    // PassRecords callers also use to find the pass.
    static RendererFeatureData Entry(std::string type, nlohmann::json settings = nlohmann::json::object(),
                                     std::map<std::string, std::shared_ptr<Material>> materials = {}) {
        RendererFeatureData d;
        // Copied before the next line moves the string away; in the other order the type would be
        // read from a moved-from string.
        d.type = type;
        d.name = std::move(type);
        d.settings = std::move(settings);
        d.materials = std::move(materials);
        return d;
    }
    // The pipeline's renderer holds these features, in this order.
    static void UseFeatures(std::vector<RendererFeatureData> entries) {
        RenderPipeline::SetRendererData(RendererData("Renderer", std::move(entries)));
    }
    template <class Feature>
    static Feature* FeatureAt(std::size_t slot) {
        // A slot past the end throws, and a feature of another type gives null. The renderer keeps
        // ownership, so the pointer is good until UseFeatures replaces the renderer.
        return dynamic_cast<Feature*>(RenderPipeline::renderer().rendererFeatures().at(slot).get());
    }

    // A camera at a pose, looking at a point.
    Camera* CameraAt(Vector3 position, Vector3 target, const std::string& name = "Main Camera") {
        Camera* camera = MakeCamera(name);
        camera->transform()->SetPosition(position);
        // Comes after the position, because the direction to the target depends on where the
        // camera stands.
        camera->transform()->LookAt(target);
        return camera;
    }

    static std::shared_ptr<GridCell> CellAt(Vector3 p, float visibility) {
        auto cell = std::make_shared<GridCell>(nullptr, p, Matrix4x4::Translate(p));
        // Visibility is a switch here: 0.5 leaves the cell just as 0 does.
        if (visibility >= 1) cell->SetVisibility();
        return cell;
    }

    // The records of the last frame from the pass of that name to the next pass.
    static std::vector<Record> PassRecords(const std::string& pass, std::size_t camera = 0) {
        std::vector<Record> out;
        bool in = false;
        for (const Record& r : RenderPipeline::lastFrame().cameras.at(camera).records) {
            // The flag changes only at a BeginPass, so the records in between follow the pass they
            // belong to. For BeginPass A, Draw, BeginPass B, asking for A gives the first two; a
            // pass that ran twice gives both stretches. The records are copied and so outlast the
            // next frame.
            if (auto* b = std::get_if<record::BeginPass>(&r)) in = b->pass == pass;
            if (in) out.push_back(r);
        }
        return out;
    }
    // Pointers into `records`, which must outlive them.
    template <class R>
    static std::vector<const R*> Of(const std::vector<Record>& records) {
        std::vector<const R*> out;
        for (const auto& r : records)
            if (auto* p = std::get_if<R>(&r)) out.push_back(p);
        return out;
    }
    // The last value set under the name wins, and null means it was not set. The pointer leads
    // into the given records.
    static const PropertyValue* Global(const std::vector<Record>& records, const std::string& name) {
        const PropertyValue* v = nullptr;
        for (const auto* g : Of<record::SetGlobal>(records))
            if (g->nameId == PropertyToID(name)) v = &g->value;
        return v;
    }

    // The last frame's text against render/features/test/golden/<name>.txt; VANDREL_UPDATE_GOLDEN=1
    // writes it instead.
    static ::testing::AssertionResult MatchesGoldenRecord(const std::string& name) {
        const char* source = std::getenv("VANDREL_SOURCE_DIR");
        const std::string path =
            std::string(source ? source : ".") + "/render/features/test/golden/" + name + ".txt";
        const std::string text = RenderPipeline::lastFrame().ToText();
        // Setting the variable is enough, whatever its value, so 0 also rewrites the record.
        if (std::getenv("VANDREL_UPDATE_GOLDEN")) {
            // Binary mode on both the write and the read keeps line endings as they are, so the
            // comparison is byte for byte on each platform.
            std::ofstream(path, std::ios::binary) << text;
            return ::testing::AssertionSuccess() << "wrote " << path;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return ::testing::AssertionFailure() << "no golden record " << path;
        std::stringstream golden;
        golden << in.rdbuf();
        if (golden.str() == text) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the frame record differs from " << path << ":\n" << text;
    }
};

}  // namespace render::testing
