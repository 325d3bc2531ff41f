/*
 * Turns a click on a text object into an opened address. The click handler finds the link under
 * the pointer, joins its id with the suffix at the same index in urlParam, and opens the result if
 * its scheme passes. The list of schemes is read from the settings on each check that gets that
 * far, so nothing here caches it.
 */
#include "platform/tmp_hyperlinks.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/settings.h"
#include "engine/application.h"
#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "engine/link_text.h"
#include "engine/log.h"

namespace platform {
namespace {

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<std::string> AllowedSchemes() {
    nlohmann::json all = core::Settings::All();
    auto it = all.find(TMPHyperlinks::kSchemesSetting);
    // An absent setting or one that is not an array gives the defaults, but an empty array allows
    // no scheme at all. Entries that are not strings are skipped.
    if (it == all.end() || !it->is_array()) return {"http", "https"};
    std::vector<std::string> schemes;
    for (const auto& s : *it)
        if (s.is_string()) schemes.push_back(Lower(s.get<std::string>()));
    return schemes;
}

}  // namespace

bool TMPHyperlinks::IsAllowedAddress(const std::string& address) {
    // A scheme is a letter, then letters, digits, "+", "-" or ".", up to the first ":".
    const auto colon = address.find(':');
    // Text without a colon, such as a relative path, has no scheme and is refused, as is ":x" or
    // "1a:x".
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    const std::string scheme = Lower(address.substr(0, colon));
    const auto allowed = AllowedSchemes();
    return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

void TMPHyperlinks::ReadFields(const engine::ComponentFields& fields) {
    // A field that is missing from the scene data leaves the current value as it is.
    if (auto v = fields.GetTexts("urlParam")) urlParam = std::move(*v);
    if (auto v = fields.GetObject<engine::Camera>("uiCamera")) uiCamera = v;
}

void TMPHyperlinks::OnPointerClick(const engine::PointerEventData& eventData) {
    auto* text = GetComponent<engine::LinkText>();
    if (!text) throw engine::MissingReference("TMPHyperlinks: the object has no text component");
    if (!uiCamera) {
        engine::GameObject* cameraObject = engine::GameObject::Find(kCameraPath);
        uiCamera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    }
    const int index = engine::TextUtilities::FindIntersectingLink(*text, eventData.position, uiCamera.get());
    if (index < 0 || static_cast<std::size_t>(index) >= text->links.size()) return;

    std::string target = text->links[static_cast<std::size_t>(index)].linkId;
    // The list may be shorter than the links; those past its end get no suffix. It is added before
    // the check because it can complete the scheme: "http" plus "s:x" is judged as "https".
    if (static_cast<std::size_t>(index) < urlParam.size())
        target += urlParam[static_cast<std::size_t>(index)];
    if (!IsAllowedAddress(target)) {
        engine::Debug::LogWarning("TMPHyperlinks: not opening a link of a scheme that is not allowed: " +
                                  target);
        return;
    }
    engine::Application::OpenURL(target);
}

}  // namespace platform
