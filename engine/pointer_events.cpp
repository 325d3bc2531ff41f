/*
 * Hands a click to the handlers on one object, doing nothing for null or when activeSelf is false.
 */
#include "engine/pointer_events.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

void ExecutePointerClick(GameObject* target, const PointerEventData& eventData) {
    if (!target || !target->activeSelf()) return;
    for (Component* c : target->Components()) {
        auto* handler = dynamic_cast<IPointerClickHandler*>(c);
        // Asked just before each call, so a component disabled by an earlier handler gets no
        // click.
        if (!handler || !c->isActiveAndEnabled()) continue;
        try {
            handler->OnPointerClick(eventData);
        } catch (...) {
            Debug::LogCurrentException("OnPointerClick");
        }
    }
}

}  // namespace engine
