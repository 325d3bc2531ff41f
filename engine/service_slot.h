// ServiceSlot: the one installed backend of an outside service (the Java bridge, an SDK), with the
// desktop default installed until a host or a test sets another.
//
// Get hands out a shared pointer, so a backend replaced while a call runs on another thread stays alive
// until that call returns.
#pragma once

#include <memory>
#include <mutex>

namespace engine {

template <class T>
class ServiceSlot {
  public:
    using Factory = std::shared_ptr<T> (*)();
    explicit ServiceSlot(Factory makeDefault) : makeDefault_(makeDefault) {}

    std::shared_ptr<T> Get() {
        std::lock_guard lock(mutex_);
        if (!current_) current_ = makeDefault_();
        return current_;
    }
    // Null puts the desktop default back.
    void Set(std::shared_ptr<T> backend) {
        std::lock_guard lock(mutex_);
        current_ = backend ? std::move(backend) : makeDefault_();
    }

  private:
    std::mutex mutex_;
    Factory makeDefault_;
    std::shared_ptr<T> current_;
};

// The one slot of T, with a Default made until another backend is set.
template <class T, class Default>
ServiceSlot<T>& ServiceSlotOf() {
    static ServiceSlot<T> slot([] { return std::shared_ptr<T>(std::make_shared<Default>()); });
    return slot;
}

}  // namespace engine
