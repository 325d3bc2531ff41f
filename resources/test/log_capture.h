// Collects the engine log's messages for the length of a test.
#pragma once

#include <string>
#include <vector>

#include "engine/log.h"

namespace res::testing {

class LogCapture {
  public:
    LogCapture() {
        engine::Logger::SetMainThread();
        id_ = engine::Logger::AddCallback(
            [this](const std::string& message, const std::string&, engine::LogType type) {
                (type == engine::LogType::Error ? errors : lines).push_back(message);
            });
    }
    ~LogCapture() { engine::Logger::RemoveCallback(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> errors;  // Error level
    std::vector<std::string> lines;   // every other level

  private:
    int id_;
};

}  // namespace res::testing
