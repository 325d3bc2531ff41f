// Engine objects and the weak handles that read as null once an object is destroyed.
//
// Game objects and components are owned by the frame loop. Code that keeps one across frames keeps an
// engine::Ref<T>, never a raw pointer: a Ref reads as null after its object was destroyed, and using a
// null Ref through -> raises MissingReference, which the frame loop reports like any callback error.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace engine {

namespace detail {
struct Liveness {
    bool alive = true;
};
}  // namespace detail

class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Object {
  public:
    Object() : liveness_(std::make_shared<detail::Liveness>()) {}
    virtual ~Object() {
        if (liveness_) liveness_->alive = false;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<detail::Liveness>& liveness() const {
        if (!liveness_) liveness_ = std::make_shared<detail::Liveness>();
        return liveness_;
    }

  protected:
    // For objects that only the main thread touches (game objects and components): their watch is made
    // when the first handle asks for it, so the many that no handle ever watches carry none.
    struct WatchedOnDemand {};
    explicit Object(WatchedOnDemand) {}

  private:
    mutable std::shared_ptr<detail::Liveness> liveness_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : object_(object), liveness_(object ? object->liveness() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The object, or null when there is none or it was destroyed.
    T* get() const { return liveness_ && liveness_->alive ? object_ : nullptr; }
    T* operator->() const {
        T* object = get();
        if (!object) throw MissingReference("The object has been destroyed or was never set");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

    // A handle to the same object as another type, or null when it is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

  private:
    T* object_ = nullptr;
    std::shared_ptr<detail::Liveness> liveness_;
};

}  // namespace engine
