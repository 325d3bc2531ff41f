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

// Lets a script pass two plain numbers where the member takes one value: a call with 3 and 4
// becomes ApplyChange({3, 4}). The component comes in as the first parameter, which lets a free
// function be registered as a method below.
void FollowApplyChange(UIFollow3DGo& c, float x, float y) {
    c.ApplyChange({x, y});
}

}  // namespace

// Descriptions for the script API reference.
const binding::LuaApiClassDoc kFollowComponentDocs[] = {
    {"HideOutsideView",
     "A component that tells the scripts whenever its object's position enters or leaves a camera's view "
     "widened by a margin. The first result is always reported, later ones only when they differ.",
     {
         {"onVisibilityChange", "Called with true or false when the visibility changes."},
         {"worldCamera", "The camera whose view counts; the component is not computed while it is unset."},
         {"marginRate", "The margin on each side, as fractions of the view's width and height."},
         {"NeedCalculation", "True: the system computes it every frame."},
         {"ApplyChange", "Reports the visibility unless it equals the last one reported."},
     }},
    {"UIFollow3DGo",
     "A component that keeps a UI element over a scene object: late in every frame the element moves to "
     "where the scene camera shows the target, as the UI camera sees that place.",
     {
         {"rootCanvasRtf", "The root canvas, kept for the scripts; the component does not use it."},
         {"targetTf", "The scene object to follow; while unset the element keeps its place."},
         {"targetTfOffset", "An offset added to the target's position."},
         {"worldCamera", "The camera that shows the scene."},
         {"uiCamera", "The camera that shows the UI."},
         {"offset", "An offset added to the element's place, in its parent's space."},
         {"NeedCalculation", "Whether the system computes it: while targetTf is set."},
         {"ApplyChange", "Sets the element's local position to (x, y, 0)."},
     }},
};

// Each class is opened with its base, filled and closed before the next one opens. The quoted
// names are what scripts use, and they are typed again in kFollowComponentDocs, so renaming a C++
// member alone changes nothing for scripts, while a new member needs an entry in both places to be
// described.
void RegisterFollowComponentWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kFollowComponentDocs);
    r.BeginClass<HideOutsideView, engine::Component>("HideOutsideView");
    // A function assigned after the first result is not told that result: ApplyChange stores the
    // value even when no function is set, so the first call comes with the next change.
    r.Property<&HideOutsideView::onVisibilityChange>("onVisibilityChange");
    r.Property<&HideOutsideView::worldCamera>("worldCamera");
    r.Property<&HideOutsideView::marginRate>("marginRate");
    r.Method<&HideOutsideView::NeedCalculation>("NeedCalculation");
    // A script call shares the stored value with the per-frame pass: after a script reports true,
    // a computed true stays silent and the next false is reported.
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
    // The helper stands in for the member here, so scripts need no vector value for the call.
    r.Method<&FollowApplyChange>("ApplyChange");
    r.EndClass();
}

}  // namespace render
