// The developer console: a Lua page in the in-game log viewer whose text runs in the game's Lua state.
//
// The viewer exists only when start-up finds the marker file (or in the battle editor scene). The text
// runs with the full rights of the scripts, as the console is meant to.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/log_viewer.h"

namespace frame {

// The Lua page: its toolbar button and the text typed on it, kept while the viewer lives.
class ReporterLuaInput {
  public:
    static constexpr int LuaInput = engine::LogViewer::kFirstPageView;

    explicit ReporterLuaInput(engine::LogViewer& viewer);

    // Draws the page: the text area and the buttons "返回", "清除" and "执行".
    void DrawLuaInput();

    std::string lua;
    engine::GUIContent luaInputContent;

  private:
    engine::LogViewer& viewer_;
};

// Receives "OnDoLua" on the viewer's object and runs the text as the chunk "ReporterLuaInput" in the Lua
// state of the manager registered as "LuaManager". Its creation adds the Lua page to the viewer.
class ReporterLuaInputMessageReceiver : public engine::Component {
  public:
    static constexpr const char* kTypeName = "ReporterLuaInputMessageReceiver";

    void Awake() override;
    void OnDoLua(const std::string& text);

    // The page this receiver added, or null when its object carries no viewer.
    std::shared_ptr<ReporterLuaInput> page() const { return page_.lock(); }

  private:
    std::weak_ptr<ReporterLuaInput> page_;
};

// Creates the in-game log viewer from its built-in resource, with the console page.
engine::GameObject* CreateLogViewer();

}  // namespace frame
