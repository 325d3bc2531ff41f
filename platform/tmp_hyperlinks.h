// TMPHyperlinks: on a text object of the interface, opens the address of the link the player clicks,
// followed by that link's suffix from urlParam when it has a non-empty one.
//
// Only addresses whose scheme the setting "hyperlinkSchemes" lists (a JSON array of scheme names,
// compared without regard to case; "http" and "https" when absent) are opened; any other is logged as
// a warning and dropped, since link texts can come from outside the client. Main thread only.
//
// Without a uiCamera the first click looks up the canvas camera at the scene path kCameraPath and keeps
// it; when neither exists, the link is looked up in screen pixels.
//
// Scene fields: urlParam (a list of texts); uiCamera (an object with a camera; the older plain-text path
// is still taken).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/graphics/camera.h"
#include "engine/pointer_events.h"

namespace platform {

class TMPHyperlinks : public engine::Component, public engine::IPointerClickHandler {
  public:
    static constexpr const char* kCameraPath = "init/ScreenCanvas2D/Camera";
    static constexpr const char* kSchemesSetting = "hyperlinkSchemes";

    // Scene-editor settings.
    std::vector<std::string> urlParam;
    engine::Ref<engine::Camera> uiCamera;

    void ReadFields(const engine::ComponentFields& fields) override;
    void OnPointerClick(const engine::PointerEventData& eventData) override;

    // Whether the address's scheme is one the setting allows.
    static bool IsAllowedAddress(const std::string& address);
};

}  // namespace platform
