#include "frame/scene_ui_references.h"

#include "engine/component_fields.h"
#include "engine/game_object.h"

namespace frame {

void SceneUIReferences::ReadUIReferences(const engine::ComponentFields& fields) {
    cameraPath_ = fields.GetString("UICamera").value_or("");
    canvasRootPath_ = fields.GetString("UICanvasRoot").value_or("");
}

void SceneUIReferences::ResolveUIReferences() {
    if (!cameraPath_.empty())
        if (engine::GameObject* go = engine::GameObject::Find(cameraPath_))
            UICamera = go->GetComponent<engine::Camera>();
    if (!canvasRootPath_.empty())
        if (engine::GameObject* go = engine::GameObject::Find(canvasRootPath_)) UICanvasRoot = go->transform();
}

}  // namespace frame
