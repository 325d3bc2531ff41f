/*
 * Loads the text settings asset through the resource manager and makes it the active one; a
 * missing manager or asset throws before the active settings change.
 */
#include <stdexcept>

#include "core/app_facade.h"
#include "engine/text_settings.h"
#include "resources/resource_manager.h"

void core::AppFacade::LoadTMPSetting() {
    auto* resources = Instance()->resourceManager();
    if (!resources)
        throw std::runtime_error("LoadTMPSetting: no manager is registered as \"ResourceManager\"");
    auto settings = resources->LoadAsset("internal/font.orvex3d");
    if (!settings) throw std::runtime_error("LoadTMPSetting: no text settings asset in internal/font.orvex3d");
    engine::TextSettings::SetActive(std::move(settings));
}
