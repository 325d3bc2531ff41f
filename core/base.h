// Base and Manager: the component bases of the client's own components and of every manager.
#pragma once

#include <memory>

#include "engine/component.h"
#include "core/app_facade.h"

namespace core {

class Base : public engine::Component {
  public:
    // The application facade, fetched on first use and kept.
    AppFacade* facade() {
        if (!m_Facade) m_Facade = AppFacade::Instance();
        return m_Facade.get();
    }

  private:
    std::shared_ptr<AppFacade> m_Facade;
};

// Every manager derives from Manager; its first-frame and per-frame operations are empty unless a
// manager overrides them.
class Manager : public Base {
  public:
    void Start() override {}
    void Update() override {}
};

}  // namespace core
