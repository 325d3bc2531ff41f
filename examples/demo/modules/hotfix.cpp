// The demo's hot-fix module: class "HotFix". Its "Main" runs before the Lua state starts, gives the
// scripts one function written in module code, HotFix.Greet(name), and lays a small field of grid
// cells on the ground, which fade into the two ground masks.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "binding/hotfix_code_lua_wrapper_adaptor.h"
#include "binding/lua_registrar.h"
#include "core/app_facade.h"
#include "engine/code_module.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math/matrix4x4.h"
#include "frame/lua_manager.h"
#include "render/features/grid_cell.h"
#include "render/features/mask_render.h"
#include "render/features/second_mask_render.h"

namespace {

int Greet(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    std::string greeting = "hot-fix module greets " + name;
    lua_pushlstring(L, greeting.data(), greeting.size());
    return 1;
}

// Runs the cells' fades; kept across scene loads like the cells it serves.
class CellFieldManager : public engine::Component {};

// Five by five cells, 3 units apart, on the ground around the origin. The ground is lit fully where
// both masks show a cell: the inner cells show at once in the first mask, the outer ring fades in; the
// second mask shows a cross at once, and the other cells fade into it.
void LayCellField() {
    auto* field = engine::GameObject::Create("CellField");
    engine::DontDestroyOnLoad(field);
    auto* manager = field->AddComponent<CellFieldManager>();
    for (int z = -2; z <= 2; ++z) {
        for (int x = -2; x <= 2; ++x) {
            const engine::Vector3 p{3.0f * static_cast<float>(x), 0, 3.0f * static_cast<float>(z)};
            const engine::Matrix4x4 m = engine::Matrix4x4::Translate(p);
            auto cell = std::make_shared<render::GridCell>(manager, p, m);
            cell->Name = "cell " + std::to_string(x) + "," + std::to_string(z);
            render::MaskRender::RegisterCell(cell);
            if (std::abs(x) < 2 && std::abs(z) < 2)
                cell->SetVisibility();
            else
                cell->ToggleVisibility();
            auto second = std::make_shared<render::SecondGridCell>(manager, p, m);
            render::SecondMaskRender::RegisterCell(second);
            second->SetVisibility();
            if (x == 0 || z == 0)
                second->SetSecondVisibility();
            else
                second->ToggleSecondVisibility();
        }
    }
}

void Main() {
    auto* lua = core::AppFacade::Instance()->luaManager();
    if (!lua || !lua->lua()) throw std::runtime_error("HotFix.Main: no Lua state");
    binding::Registrar r(lua->lua()->L());
    r.BeginModule("HotFix");
    binding::RegHotfixFunction(r, "Greet", &Greet);
    r.EndModule();
    engine::Debug::Log("HotFix.Main: registered HotFix.Greet");
    LayCellField();
    engine::Debug::Log("HotFix.Main: laid a field of 25 grid cells");
}

const engine::ModuleOperation kOperations[] = {{"Main", &Main}};
const engine::ModuleClass kClasses[] = {{"HotFix", kOperations, 1}};
const engine::ModuleClassTable kTable = {engine::kModuleAbiVersion, kClasses, 1};

}  // namespace

extern "C" __attribute__((visibility("default"))) const engine::ModuleClassTable* vandrel_module_classes() {
    return &kTable;
}
