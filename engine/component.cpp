#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

bool Component::isDestroyPending() const {
    return destroyPending_ || (gameObject_ && gameObject_->destroyPending_);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!awake_ || destroyPending_ || !gameObject_->activeInHierarchy()) return;
    try {
        if (enabled && !enableCalled_) {
            enableCalled_ = true;
            OnEnable();
        } else if (!enabled && enableCalled_) {
            enableCalled_ = false;
            OnDisable();
        }
    } catch (...) {
        Debug::LogCurrentException(enabled ? "OnEnable" : "OnDisable");
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    Player* player = Player::Current();
    if (!player) throw std::logic_error("StartCoroutine needs a running Player");
    return player->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& coroutine) {
    if (coroutine.task() && coroutine.task()->owner != this) return;
    if (Player* player = Player::Current()) player->StopRoutine(coroutine);
}

void Component::StopAllCoroutines() {
    if (Player* player = Player::Current()) player->StopRoutines(this);
}

void Component::RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler) {
    if (!messages_)
        messages_ = std::make_unique<std::map<std::string, std::function<void(const std::string&)>>>();
    (*messages_)[method] = std::move(handler);
}

const std::function<void(const std::string&)>* Component::FindMessage(const std::string& method) const {
    if (!messages_) return nullptr;
    auto it = messages_->find(method);
    return it == messages_->end() ? nullptr : &it->second;
}

}  // namespace engine
