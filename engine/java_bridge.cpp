/*
 * Provides the bridge used where no Java runtime exists, and the owning wrappers around bridge
 * references. FindClass hands out numbered references for three known class names, and
 * CallStaticMethod looks the number up again to choose a fixed answer; other lookups and calls
 * throw JavaException. JavaObject keeps a reference together with the bridge that issued it and
 * gives it back through Release. Get and Set go through the same service slot, so another bridge
 * can take the place of the desktop one.
 */
#include "engine/java_bridge.h"

#include <map>
#include <mutex>

#include "engine/application.h"
#include "engine/service_slot.h"

namespace engine {
namespace {

// No Java runtime: the plugin's classes that the client reaches on every platform exist as desktop
// stand-ins; everything else is missing.
class DesktopJavaBridge : public JavaBridge {
  public:
    // Every successful lookup makes a new id, starting at 1, so two references to one class are
    // deleted independently.
    JavaRef FindClass(const std::string& name) override {
        if (name != kUrlHelper && name != kLuaHelper && name != kNotificationHelper)
            throw JavaException("no Java runtime on this platform: class " + name + " not found");
        std::lock_guard lock(mutex_);
        JavaRef ref{++last_};
        classes_[ref.id] = name;
        return ref;
    }
    void DeleteLocalRef(JavaRef ref) override {
        std::lock_guard lock(mutex_);
        classes_.erase(ref.id);
    }
    JavaRef GetStaticObjectField(JavaRef cls, const std::string& field) override {
        throw JavaException("no Java runtime on this platform: field " + ClassName(cls) + "." + field);
    }
    JavaRef GetObjectField(JavaRef, const std::string& field) override {
        throw JavaException("no Java runtime on this platform: field " + field);
    }
    JavaValue CallStaticMethod(JavaRef cls, const std::string& method, JavaType,
                               const std::vector<JavaValue>& args) override {
        const std::string name = ClassName(cls);
        // A call with a different argument count, or with an argument that is not a string, falls
        // through to the throw at the end.
        if (name == kUrlHelper && method == "openURL" && args.size() == 1) {
            if (auto* url = std::get_if<std::string>(&args[0])) {
                Application::OpenURL(*url);
                return {};
            }
        }
        if (name == kLuaHelper && method == "isLiuhai") return false;
        if (name == kNotificationHelper && (method == "createNotification" || method == "cancelNotification"))
            return {};
        throw JavaException("no Java runtime on this platform: method " + name + "." + method);
    }
    JavaValue CallMethod(JavaRef, const std::string& method, JavaType,
                         const std::vector<JavaValue>&) override {
        throw JavaException("no Java runtime on this platform: method " + method);
    }
    JavaRef NewProxy(const std::string& interfaceName, JavaProxyHandler) override {
        throw JavaException("no Java runtime on this platform: interface " + interfaceName);
    }

  private:
    static constexpr const char* kUrlHelper = "com.game.utils.URLHelper";
    static constexpr const char* kLuaHelper = "com.game.framework.MobilerLuaHelper";
    static constexpr const char* kNotificationHelper = "com.game.notification.NotificationHelper";

    // Takes the lock itself, and std::mutex is not recursive, so callers must not hold it. The
    // name is returned as a copy because the map entry may be erased once the lock is gone.
    std::string ClassName(JavaRef cls) {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(cls.id);
        return it == classes_.end() ? std::string("(no class)") : it->second;
    }
    std::mutex mutex_;
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, std::string> classes_;
};

}  // namespace

std::shared_ptr<JavaBridge> JavaBridge::Get() {
    return ServiceSlotOf<JavaBridge, DesktopJavaBridge>().Get();
}
void JavaBridge::Set(std::shared_ptr<JavaBridge> bridge) {
    ServiceSlotOf<JavaBridge, DesktopJavaBridge>().Set(std::move(bridge));
}

int JavaBridge::GetStaticIntField(JavaRef, const std::string& field) {
    throw JavaException("no Java runtime on this platform: field " + field);
}

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    if (this != &other) {
        // The old reference goes back to its own bridge before bridge_ is overwritten. Clearing
        // other.ref_ below leaves one owner, so the moved reference is deleted once.
        Release();
        bridge_ = std::move(other.bridge_);
        ref_ = other.ref_;
        other.ref_ = {};
    }
    return *this;
}

void JavaObject::Release() {
    if (ref_ && bridge_) bridge_->DeleteLocalRef(ref_);
    ref_ = {};
}

JavaClass::JavaClass(const std::string& name) {
    bridge_ = JavaBridge::Get();
    ref_ = bridge_->FindClass(name);
}

JavaObject NewJavaProxy(const std::string& interfaceName, JavaProxyHandler handler) {
    auto bridge = JavaBridge::Get();
    // A separate statement, because the next one moves from bridge and it must still be usable
    // here.
    JavaRef ref = bridge->NewProxy(interfaceName, std::move(handler));
    return JavaObject(std::move(bridge), ref);
}

}  // namespace engine
