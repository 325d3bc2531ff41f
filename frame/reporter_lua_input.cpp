#include "frame/reporter_lua_input.h"

#include <exception>
#include <stdexcept>

#include "core/app_facade.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/messages.h"
#include "frame/lua_manager.h"

namespace frame {

ReporterLuaInput::ReporterLuaInput(engine::LogViewer& viewer)
    : luaInputContent{"", viewer.systemInfoImage, "Edit Lua"}, viewer_(viewer) {}

void ReporterLuaInput::DrawLuaInput() {
    engine::GuiRect screen = viewer_.screenRect();
    engine::GUILayout::BeginArea(screen);
    engine::GUILayout::BeginVertical();
    lua = engine::GUILayout::TextArea(lua, screen.width - 10, screen.height - 110);
    engine::GUILayout::BeginHorizontal();
    if (engine::GUILayout::Button("返回", 100, 100)) viewer_.currentView = engine::LogViewer::Logs;
    if (engine::GUILayout::Button("清除", 100, 100)) lua = "";
    if (engine::GUILayout::Button("执行", 100, 100)) {
        try {
            engine::SendMessage(viewer_.gameObject()->name(), "OnDoLua", lua);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e.what());
        }
        viewer_.currentView = engine::LogViewer::Logs;
    }
    engine::GUILayout::EndHorizontal();
    engine::GUILayout::EndVertical();
    engine::GUILayout::EndArea();
}

void ReporterLuaInputMessageReceiver::Awake() {
    RegisterMessage("OnDoLua", [this](const std::string& text) { OnDoLua(text); });
    auto* viewer = GetComponent<engine::LogViewer>();
    if (!viewer) return;
    auto page = std::make_shared<ReporterLuaInput>(*viewer);
    page_ = page;
    viewer->AddPage({page->luaInputContent, [page] { page->DrawLuaInput(); }});
}

void ReporterLuaInputMessageReceiver::OnDoLua(const std::string& text) {
    auto* manager = core::AppFacade::Instance()->luaManager();
    if (!manager || !manager->lua())
        throw std::runtime_error("OnDoLua: there is no Lua state to run the text in");
    manager->lua()->DoString(text, "ReporterLuaInput");
}

engine::GameObject* CreateLogViewer() {
    engine::ComponentTypes::Register<ReporterLuaInputMessageReceiver>(
        ReporterLuaInputMessageReceiver::kTypeName);
    return engine::LogViewer::CreateFromResource();
}

}  // namespace frame
