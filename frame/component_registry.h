// The client's scene components registered by type name, so that scenes read from bundles can carry
// them: Main, MainBattleTest, EditorMain, BattleEditorMain, UnDestroy and FirstExecution; and the render
// subsystem's renderer-feature types, so renderer data read from bundles can name them.
#pragma once

namespace frame {

// Registers the types with engine::ComponentTypes; calling it again changes nothing.
void RegisterSceneComponentTypes();

}  // namespace frame
