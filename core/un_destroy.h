// UnDestroy and FirstExecution: two small components. UnDestroy keeps its object across scene loads
// from its first frame on; FirstExecution raises the class-wide PreUpdate event each frame.
#pragma once

#include <functional>

#include "engine/component.h"

namespace core {

class UnDestroy : public engine::Component {
  public:
    void Start() override;
};

class FirstExecution : public engine::Component {
  public:
    using Callback = std::function<void()>;
    // Safe from any thread: each change installs a new subscriber list. The id unsubscribes.
    static int SubscribePreUpdate(Callback callback);
    static void UnsubscribePreUpdate(int id);

    // Calls every subscriber, in subscription order.
    void Update() override;
};

}  // namespace core
