// Camera as the scripts see it.
#include <gtest/gtest.h>

#include "binding/engine_lua.h"
#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/component_types.h"
#include "engine/graphics/camera.h"
#include "engine/test/engine_fixture.h"

namespace binding {
namespace {

// Members are built in order, so the fake reader is installed before the Lua state is made and
// outlives it.
class CameraLuaTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The component type is registered under its name so that AddComponent("Camera") in the
        // script can find it.
        engine::ComponentTypes::Register<engine::Camera>("Camera");
        RegisterEngineWrappers(s.L());
    }
    void Run(const char* code) { s.DoString(code, "t"); }
    testing::FakeReader reader;
    LuaState s;
};

TEST_F(CameraLuaTest, ScriptsReadAndSetTheCameraSettings) {
    // A cullingMask of -1 reads back as 4294967295, so scripts see the mask as an unsigned 32-bit
    // value. Setting aspect overrides the 1280 / 720 ratio until ResetAspect, while a clear flag
    // of 7 or a fractional mask raises an error.
    Run(R"lua(
        assert(Camera.main == nil and Camera.allCamerasCount == 0)
        local go = GameObject.New("Main Camera")
        local cam = go:AddComponent("Camera")
        assert(Camera.main == cam and Camera.allCamerasCount == 1)
        assert(go:GetComponent("Camera") == cam and cam.transform == go.transform)
        assert(math.abs(cam.fieldOfView - 60) < 1e-6 and not cam.orthographic)
        cam.fieldOfView = 45
        cam.nearClipPlane = 1
        cam.farClipPlane = 500
        cam.orthographic = true
        cam.orthographicSize = 8
        cam.depth = -1
        cam.cullingMask = 5
        cam.clearFlags = 2
        cam.backgroundColor = Color.New(0, 0, 0, 1)
        assert(cam.cullingMask == 5 and cam.clearFlags == 2 and cam.backgroundColor == Color.New(0, 0, 0, 1))
        cam.cullingMask = -1
        assert(cam.cullingMask == 4294967295)
        assert(cam.pixelWidth == 1280 and cam.pixelHeight == 720)
        assert(math.abs(cam.aspect - 1280 / 720) < 1e-6)
        cam.aspect = 2
        assert(cam.aspect == 2)
        cam:ResetAspect()
        assert(math.abs(cam.aspect - 1280 / 720) < 1e-6)
        assert(not pcall(function() cam.clearFlags = 7 end))
        assert(not pcall(function() cam.cullingMask = 1.5 end))
    )lua");
    // Reading the values from the engine object itself shows that the script's setters wrote
    // through. The comparisons can be exact because these numbers have exact float forms.
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_EQ(camera->farClipPlane, 500.0f);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 8.0f);
    EXPECT_EQ(camera->depth, -1.0f);
    // Still the 2 set earlier: the refused 7 left the flags as they were.
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);
}

}  // namespace
}  // namespace binding
