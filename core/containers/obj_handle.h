// A non-owning handle to an object: equality and hashing go by the wrapped object's identity.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

namespace core {

template <class T>
class ObjHandle {
  public:
    ObjHandle() = default;
    explicit ObjHandle(T* obj) : _handleObj(obj) {}

    bool IsValid() const { return _handleObj != nullptr; }
    // Forgets the wrapped object; the object itself is untouched.
    void Release() { _handleObj = nullptr; }
    T* handle() const { return _handleObj; }

    friend bool operator==(const ObjHandle& a, const ObjHandle& b) { return a._handleObj == b._handleObj; }

    bool Equals(const ObjHandle& other) const { return *this == other; }
    // Equality with any other value: only a handle of exactly this type can be equal.
    template <class U>
    bool Equals(const U* other) const {
        if constexpr (std::is_same_v<std::remove_cv_t<U>, ObjHandle>)
            return other != nullptr && *this == *other;
        else
            return false;
    }

    int32_t GetHashCode() const {
        auto h = std::hash<const void*>{}(_handleObj);
        return static_cast<int32_t>(h ^ (h >> 32));
    }

    // The shared handle of this type that wraps nothing. (NULL is taken by the C library's macro.)
    static const ObjHandle& Null() {
        static const ObjHandle none;
        return none;
    }

  private:
    T* _handleObj = nullptr;
};

}  // namespace core

template <class T>
struct std::hash<core::ObjHandle<T>> {
    size_t operator()(const core::ObjHandle<T>& h) const { return static_cast<size_t>(h.GetHashCode()); }
};
