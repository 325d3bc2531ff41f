#include "frame/component_registry.h"

#include "engine/component_types.h"
#include "frame/core/un_destroy.h"
#include "frame/main.h"

namespace frame {

void RegisterSceneComponentTypes() {
    engine::ComponentTypes::Register<Main>("Main");
    engine::ComponentTypes::Register<MainBattleTest>("MainBattleTest");
    engine::ComponentTypes::Register<EditorMain>("EditorMain");
    engine::ComponentTypes::Register<BattleEditorMain>("BattleEditorMain");
    engine::ComponentTypes::Register<UnDestroy>("UnDestroy");
    engine::ComponentTypes::Register<FirstExecution>("FirstExecution");
}

}  // namespace frame
