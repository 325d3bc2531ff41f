/*
 * Simulates calls into Java using strings instead of a virtual machine. A reference is a number
 * mapped to an origin, the text saying where it came from, and a member's key is that origin plus
 * "." and its name. Method calls and int fields build their key and line, then go through Invoke,
 * which records, throws or answers. Object fields record and throw the same way but make a new
 * reference. One non-recursive mutex guards the state, so methods that lock must not be called
 * while it is held.
 */
#include "engine/testing/fake_java_bridge.h"

#include <algorithm>

namespace engine::testing {

void FakeJavaBridge::Answer(const std::string& classMethod, JavaValue value) {
    std::lock_guard lock(mutex_);
    answers_[classMethod] = std::move(value);
}
void FakeJavaBridge::Throw(const std::string& classMethod, const std::string& message) {
    std::lock_guard lock(mutex_);
    throws_[classMethod] = message;
}
void FakeJavaBridge::MissingClass(const std::string& name) {
    std::lock_guard lock(mutex_);
    missing_.push_back(name);
}

std::vector<std::string> FakeJavaBridge::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}
int FakeJavaBridge::CallCount(const std::string& classMethod) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& line) {
        // The opening parenthesis keeps longer names out: "A.run" counts "A.run(1)" and
        // "@A.run(1)" but not "A.runAll()". Field reads are recorded without parentheses, so they
        // are not counted.
        return line.rfind(classMethod + "(", 0) == 0 || line.rfind("@" + classMethod + "(", 0) == 0;
    }));
}
void FakeJavaBridge::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}
int FakeJavaBridge::LiveRefs() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(live_.size());
}

JavaValue FakeJavaBridge::InvokeProxy(std::size_t index, const std::string& method,
                                      const std::vector<JavaValue>& args) {
    JavaProxyHandler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied out and run unlocked so that it can call back into the bridge. An
        // index past the last proxy makes at() throw std::out_of_range.
        handler = proxies_.at(index).handler;
    }
    return handler(method, args);
}
std::size_t FakeJavaBridge::ProxyCount() const {
    std::lock_guard lock(mutex_);
    return proxies_.size();
}

JavaRef FakeJavaBridge::NewRef(const std::string& origin) {
    // Ids start at 1, so a reference with id 0 is never handed out here and its origin reads
    // "null".
    JavaRef ref{++last_};
    live_[ref.id] = origin;
    known_[ref.id] = origin;
    return ref;
}
std::string FakeJavaBridge::Origin(JavaRef ref) const {
    // Looks in known_ rather than live_, so a reference still has its name in call lines after it
    // was released.
    auto it = known_.find(ref.id);
    return it == known_.end() ? std::string("null") : it->second;
}

std::string FakeJavaBridge::Format(const std::vector<JavaValue>& args) const {
    std::string out;
    for (const JavaValue& v : args) {
        if (!out.empty()) out += ", ";
        if (std::holds_alternative<std::monostate>(v))
            out += "null";
        else if (auto* b = std::get_if<bool>(&v))
            out += *b ? "true" : "false";
        else if (auto* i = std::get_if<int>(&v))
            out += std::to_string(*i);
        else if (auto* s = std::get_if<std::string>(&v))
            out += *s;
        else
            out += "@" + Origin(std::get<JavaRef>(v));
    }
    return out;
}

JavaRef FakeJavaBridge::FindClass(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end())
        throw JavaException("java.lang.ClassNotFoundException: " + name);
    // Opening a class adds no call line but does create a live reference, which counts in LiveRefs
    // until DeleteLocalRef.
    return NewRef(name);
}

void FakeJavaBridge::DeleteLocalRef(JavaRef ref) {
    std::lock_guard lock(mutex_);
    // Erasing an absent id does nothing, so a second release of the same reference does not lower
    // the count again.
    live_.erase(ref.id);
}

JavaRef FakeJavaBridge::GetStaticObjectField(JavaRef cls, const std::string& field) {
    std::lock_guard lock(mutex_);
    const std::string key = Origin(cls) + "." + field;
    // Recorded before the throw check, so a failing read still appears in Calls.
    calls_.push_back(key);
    if (auto t = throws_.find(key); t != throws_.end()) throw JavaException(t->second);
    // Values set with Answer are not consulted here. The key becomes the new origin, so reading
    // "currentActivity" on "com.example.Player" gives an object whose methods have keys such as
    // "com.example.Player.currentActivity.getName".
    return NewRef(key);
}

JavaRef FakeJavaBridge::GetObjectField(JavaRef object, const std::string& field) {
    // Takes no lock, since the method it forwards to takes it.
    return GetStaticObjectField(object, field);
}

int FakeJavaBridge::GetStaticIntField(JavaRef cls, const std::string& field) {
    std::string key;
    {
        std::lock_guard lock(mutex_);
        key = Origin(cls) + "." + field;
    }
    // The block above ends first because Invoke locks again. An answer set for this key must hold
    // an int, or std::get throws std::bad_variant_access.
    return std::get<int>(Invoke(key, key, JavaType::Int));
}

JavaValue FakeJavaBridge::Invoke(const std::string& key, const std::string& line, JavaType result) {
    std::lock_guard lock(mutex_);
    calls_.push_back(line);
    // A scripted throw wins over an answer for the same key, and neither is used up, so both apply
    // to later calls as well.
    if (auto t = throws_.find(key); t != throws_.end()) throw JavaException(t->second);
    if (auto a = answers_.find(key); a != answers_.end()) return a->second;
    // Without an answer the requested type picks a neutral value, so tests need to script just the
    // calls whose result matters.
    switch (result) {
        case JavaType::Bool:
            return false;
        case JavaType::Int:
            return 0;
        case JavaType::String:
            return std::string();
        default:
            return {};
    }
}

JavaValue FakeJavaBridge::CallStaticMethod(JavaRef cls, const std::string& method, JavaType result,
                                           const std::vector<JavaValue>& args) {
    std::string key, line;
    {
        std::lock_guard lock(mutex_);
        key = Origin(cls) + "." + method;
        line = key + "(" + Format(args) + ")";
    }
    return Invoke(key, line, result);
}

JavaValue FakeJavaBridge::CallMethod(JavaRef object, const std::string& method, JavaType result,
                                     const std::vector<JavaValue>& args) {
    std::string key, line;
    {
        std::lock_guard lock(mutex_);
        key = Origin(object) + "." + method;
        // The "@" goes into the line but not the key, so Answer and Throw take instance methods
        // without it.
        line = "@" + key + "(" + Format(args) + ")";
    }
    return Invoke(key, line, result);
}

JavaRef FakeJavaBridge::NewProxy(const std::string& interfaceName, JavaProxyHandler handler) {
    std::lock_guard lock(mutex_);
    proxies_.push_back({interfaceName, std::move(handler)});
    // The proxy's place in proxies_ is the index InvokeProxy expects, while the returned reference
    // is numbered separately. Its origin makes Format print it as "@proxy:" and the interface
    // name.
    return NewRef("proxy:" + interfaceName);
}

}  // namespace engine::testing
