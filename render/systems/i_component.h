// IComponent: a scene component that a batched system (base_system.h) computes once per frame: it says
// whether it takes part, gives a plain input record, and takes the output computed for it.
#pragma once

#include "engine/component.h"

namespace render {

template <class T1, class T2>
class IComponent : public engine::Component {
  public:
    // Whether the component takes part in this frame's pass.
    virtual bool NeedCalculation() = 0;
    // The input record for this frame.
    virtual T1 Authoring() = 0;
    // The output computed from that record.
    virtual void ApplyChange(const T2& value) = 0;
};

}  // namespace render
