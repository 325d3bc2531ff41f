// FirebaseAnalytics: the analytics SDK's event log; a parameter holds a text or a double. The desktop
// default drops every event.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

class FirebaseAnalytics {
  public:
    virtual ~FirebaseAnalytics() = default;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

    static std::shared_ptr<FirebaseAnalytics> Get();
    static void Set(std::shared_ptr<FirebaseAnalytics> sdk);
};

}  // namespace engine
