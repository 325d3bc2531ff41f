// A lazily created shared instance of a default-constructible class, made on first access.
#pragma once

namespace core {

template <class T>
class Singleton {
  public:
    // The one instance; created on the first call, the same object on every later call.
    static T& Instance() {
        static T instance;
        return instance;
    }
};

}  // namespace core
