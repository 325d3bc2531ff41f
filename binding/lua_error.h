// The error a Lua failure becomes on the C++ side of the binding layer.
#pragma once

#include <stdexcept>
#include <string>

namespace binding {

// Raised by every host-side call into Lua that fails: what() is the Lua message, stackTrace() the
// Lua traceback at the point of the error (empty when none was taken).
class LuaError : public std::runtime_error {
  public:
    explicit LuaError(const std::string& message, std::string stackTrace = {})
        : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
    const std::string& stackTrace() const { return stackTrace_; }

  private:
    std::string stackTrace_;
};

}  // namespace binding
