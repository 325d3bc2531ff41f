// FakeJavaBridge: a Java bridge that tests script. It records every call as a line, answers what the
// test set for "Class.method", raises where the test asked it to, and counts the local references it
// handed out and that were not yet released.
//
// Recorded lines: "Class.method(arg, ...)" for static calls, "@object.method(arg, ...)" for instance calls,
// where a text argument appears as it is and an object as "@" followed by where it came from
// ("@com.example.Player.currentActivity"), a proxy as "@proxy:Interface".
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/java_bridge.h"

namespace engine::testing {

class FakeJavaBridge : public JavaBridge {
  public:
    // The answer of "Class.method" (static or instance: instance calls use the object's origin, e.g.
    // "com.example.Player.currentActivity.getName").
    void Answer(const std::string& classMethod, JavaValue value);
    // The call raises JavaException with the message.
    void Throw(const std::string& classMethod, const std::string& message);
    // Opening the class raises JavaException.
    void MissingClass(const std::string& name);

    std::vector<std::string> Calls() const;
    int CallCount(const std::string& classMethod) const;
    void ClearCalls();
    // Local references handed out and not yet released.
    int LiveRefs() const;

    // Java calling the n-th proxy made (0 first).
    JavaValue InvokeProxy(std::size_t index, const std::string& method, const std::vector<JavaValue>& args);
    std::size_t ProxyCount() const;

    JavaRef FindClass(const std::string& name) override;
    void DeleteLocalRef(JavaRef ref) override;
    JavaRef GetStaticObjectField(JavaRef cls, const std::string& field) override;
    JavaRef GetObjectField(JavaRef object, const std::string& field) override;
    // Recorded as "Class.FIELD"; answers what the test set for that key (0 when nothing).
    int GetStaticIntField(JavaRef cls, const std::string& field) override;
    JavaValue CallStaticMethod(JavaRef cls, const std::string& method, JavaType result,
                               const std::vector<JavaValue>& args) override;
    JavaValue CallMethod(JavaRef object, const std::string& method, JavaType result,
                         const std::vector<JavaValue>& args) override;
    JavaRef NewProxy(const std::string& interfaceName, JavaProxyHandler handler) override;

  private:
    struct Proxy {
        std::string interfaceName;
        JavaProxyHandler handler;
    };
    JavaRef NewRef(const std::string& origin);  // with mutex_ held
    std::string Origin(JavaRef ref) const;      // with mutex_ held
    std::string Format(const std::vector<JavaValue>& args) const;
    JavaValue Invoke(const std::string& key, const std::string& line, JavaType result);

    mutable std::mutex mutex_;
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, std::string> live_;   // ref -> origin
    std::map<std::uint64_t, std::string> known_;  // every ref ever made -> origin, for the call lines
    std::map<std::string, JavaValue> answers_;
    std::map<std::string, std::string> throws_;
    std::vector<std::string> missing_;
    std::vector<std::string> calls_;
    std::vector<Proxy> proxies_;
};

}  // namespace engine::testing
