// SharedValue: a value read and written from any thread, each access under the value's own lock.
#pragma once

#include <mutex>
#include <utility>

namespace platform {

template <class T>
class SharedValue {
  public:
    T Get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void Set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace platform
