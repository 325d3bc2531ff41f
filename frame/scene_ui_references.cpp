#include "frame/scene_ui_references.h"

#include "engine/component_fields.h"

namespace frame {

void SceneUIReferences::ReadUIReferences(const engine::ComponentFields& fields) {
    if (auto v = fields.GetObject<engine::Camera>("UICamera")) UICamera = v;
    if (auto v = fields.GetObject<engine::Transform>("UICanvasRoot")) UICanvasRoot = v;
}

}  // namespace frame
