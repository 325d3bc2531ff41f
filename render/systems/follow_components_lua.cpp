// Script wrappers of HideOutsideView and UIFollow3DGo: their fields, read and write, and the two
// operations the systems call on them.
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"
#include "render/render_wrappers.h"
#include "render/systems/hide_outside_view.h"
#include "render/systems/ui_follow_3d_go.h"

namespace render {
namespace {

void FollowApplyChange(UIFollow3DGo& c, float x, float y) {
    c.ApplyChange({x, y});
}

}  // namespace

void RegisterFollowComponentWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginClass<HideOutsideView, engine::Component>("HideOutsideView");
    r.Property<&HideOutsideView::onVisibilityChange>("onVisibilityChange");
    r.Property<&HideOutsideView::worldCamera>("worldCamera");
    r.Property<&HideOutsideView::marginRate>("marginRate");
    r.Method<&HideOutsideView::NeedCalculation>("NeedCalculation");
    r.Method<&HideOutsideView::ApplyChange>("ApplyChange");
    r.EndClass();

    r.BeginClass<UIFollow3DGo, engine::Component>("UIFollow3DGo");
    r.Property<&UIFollow3DGo::rootCanvasRtf>("rootCanvasRtf");
    r.Property<&UIFollow3DGo::targetTf>("targetTf");
    r.Property<&UIFollow3DGo::targetTfOffset>("targetTfOffset");
    r.Property<&UIFollow3DGo::worldCamera>("worldCamera");
    r.Property<&UIFollow3DGo::uiCamera>("uiCamera");
    r.Property<&UIFollow3DGo::offset>("offset");
    r.Method<&UIFollow3DGo::NeedCalculation>("NeedCalculation");
    r.Method<&FollowApplyChange>("ApplyChange");
    r.EndClass();
}

}  // namespace render
