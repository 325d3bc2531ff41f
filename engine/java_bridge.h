// JavaBridge: the Android runtime bridge to Java classes that ship beside the client (the application's
// plugin): classes opened by name, static and instance fields and methods, and proxies through which
// Java code calls an interface implemented by the client.
//
// Every class or object the bridge hands out is a local reference that the caller releases; JavaClass
// and JavaObject release theirs when they go out of scope, also when a call throws. A failure in the
// bridge or a Java exception raises JavaException.
//
// The desktop default has no Java runtime. It answers the plugin calls that the client makes on every
// platform the way a desktop can (the web address goes to Application::OpenURL, the notch test answers
// false, local notifications are accepted and dropped) and raises JavaException for everything else.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// A local reference; id 0 is Java's null.
struct JavaRef {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaRef&) const = default;
};

using JavaValue = std::variant<std::monostate, bool, int, std::string, JavaRef>;
enum class JavaType { Void, Bool, Int, String, Object };

class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Java's calls on a proxy: the method's name and its arguments; the answer goes back to Java.
using JavaProxyHandler =
    std::function<JavaValue(const std::string& method, const std::vector<JavaValue>& args)>;

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;

    virtual JavaRef FindClass(const std::string& name) = 0;
    virtual void DeleteLocalRef(JavaRef ref) = 0;
    virtual JavaRef GetStaticObjectField(JavaRef cls, const std::string& field) = 0;
    virtual JavaRef GetObjectField(JavaRef object, const std::string& field) = 0;
    // A static int field (a constant of a system class). Without a Java runtime: JavaException.
    virtual int GetStaticIntField(JavaRef cls, const std::string& field);
    virtual JavaValue CallStaticMethod(JavaRef cls, const std::string& method, JavaType result,
                                       const std::vector<JavaValue>& args) = 0;
    virtual JavaValue CallMethod(JavaRef object, const std::string& method, JavaType result,
                                 const std::vector<JavaValue>& args) = 0;
    // A Java object implementing the interface; Java's calls on it reach the handler on the thread that
    // makes them (a plugin may answer on a thread of its own).
    virtual JavaRef NewProxy(const std::string& interfaceName, JavaProxyHandler handler) = 0;

    static std::shared_ptr<JavaBridge> Get();
    // Null puts the desktop default back.
    static void Set(std::shared_ptr<JavaBridge> bridge);
};

namespace detail {
template <class R>
constexpr JavaType JavaTypeOf() {
    if constexpr (std::is_void_v<R>) return JavaType::Void;
    if constexpr (std::is_same_v<R, bool>) return JavaType::Bool;
    if constexpr (std::is_same_v<R, int>) return JavaType::Int;
    if constexpr (std::is_same_v<R, std::string>) return JavaType::String;
}
// The call's answer as R; a null text reads as "".
template <class R>
R JavaResult(const JavaValue& value, const std::string& method) {
    if constexpr (std::is_void_v<R>) {
        (void)value;
        (void)method;
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (std::holds_alternative<std::monostate>(value)) return {};
        if (auto* s = std::get_if<std::string>(&value)) return *s;
        throw JavaException(method + ": the Java method did not answer a text");
    } else {
        if (auto* v = std::get_if<R>(&value)) return *v;
        throw JavaException(method + ": the Java method answered another type");
    }
}
}  // namespace detail

// An owned local reference to a Java object.
class JavaObject {
  public:
    JavaObject() = default;
    JavaObject(std::shared_ptr<JavaBridge> bridge, JavaRef ref) : bridge_(std::move(bridge)), ref_(ref) {}
    JavaObject(JavaObject&& other) noexcept : bridge_(std::move(other.bridge_)), ref_(other.ref_) {
        other.ref_ = {};
    }
    JavaObject& operator=(JavaObject&& other) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;
    ~JavaObject() { Release(); }

    JavaRef ref() const { return ref_; }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    void Release();

    template <class R = void>
    R Call(const std::string& method, std::initializer_list<JavaValue> args = {}) const {
        return detail::JavaResult<R>(bridge_->CallMethod(ref_, method, detail::JavaTypeOf<R>(), args),
                                     method);
    }
    JavaObject GetObject(const std::string& field) const {
        return JavaObject(bridge_, bridge_->GetObjectField(ref_, field));
    }

  protected:
    std::shared_ptr<JavaBridge> bridge_;
    JavaRef ref_;
};

// An owned local reference to a Java class, opened by its name ("com.game.utils.URLHelper").
class JavaClass : public JavaObject {
  public:
    explicit JavaClass(const std::string& name);

    template <class R = void>
    R CallStatic(const std::string& method, std::initializer_list<JavaValue> args = {}) const {
        return detail::JavaResult<R>(bridge_->CallStaticMethod(ref_, method, detail::JavaTypeOf<R>(), args),
                                     method);
    }
    JavaObject GetStaticObject(const std::string& field) const {
        return JavaObject(bridge_, bridge_->GetStaticObjectField(ref_, field));
    }
    int GetStaticInt(const std::string& field) const { return bridge_->GetStaticIntField(ref_, field); }
};

// A proxy of a Java interface, owned like any other local reference.
JavaObject NewJavaProxy(const std::string& interfaceName, JavaProxyHandler handler);

}  // namespace engine
