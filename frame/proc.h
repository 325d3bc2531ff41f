// Proc: a game state. The client is in at most one at a time; the game manager forwards frames to it.
#pragma once

#include <optional>
#include <string>

namespace frame {

class Proc {
  public:
    virtual ~Proc() = default;
    // The state's name: its class name unless overridden ("ProcInit").
    virtual std::string type() const;
    // Each frame while current.
    virtual void process() = 0;
    // Each physics step while current.
    virtual void fixedUpdate() = 0;
    // When the state becomes current.
    virtual void onBegin() = 0;
    // When the state stops being current.
    virtual void onEnd() = 0;
    // The scene to load when switching to this state; none means no scene load.
    virtual std::optional<std::string> loadSceneName() = 0;
};

}  // namespace frame
