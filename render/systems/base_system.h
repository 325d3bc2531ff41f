// Batched component systems: once per frame a system gathers one plain input record from every joined
// component that needs a result, runs one parallel job over all the records, waits for it, and hands
// every component its output, in join order.
//
// A concrete system T3 derives from UpdateSystem<T1, T2, T3> (its pass runs each frame) or
// LateUpdateSystem<T1, T2, T3> (late in the frame) and implements DoCalculation. Each T3 has its own
// class-wide instance, made on first use on a scene object of its own that survives scene loads; once
// that object is destroyed, Instance() stays null for the rest of the run.
//
// The input and output arrays are reachable by the job workers, live as long as the system, start with
// 4 elements and double whenever a frame needs one more slot, so a frame with no more components than
// the peak so far allocates nothing.
//
// Errors: one that leaves NeedCalculation or Authoring ends the frame's pass before any job or result
// (the engine logs it); one that leaves ApplyChange ends the apply loop, so later slots get nothing that
// frame. A component disabled or destroyed by an earlier ApplyChange of the same frame is not called.
#pragma once

#include <algorithm>
#include <vector>

#include "core/un_destroy.h"
#include "engine/game_object.h"
#include "engine/native_array.h"
#include "engine/object.h"
#include "render/systems/i_component.h"

namespace render {

template <class T1, class T2, class T3>
class BaseSystem : public engine::Component {
  public:
    using Joined = IComponent<T1, T2>;

    // The system of this kind: made on first use; null once it has been destroyed.
    static T3* Instance() {
        if (isInitial && !_instance.get()) return nullptr;
        if (!isInitial && !_instance.get()) {
            engine::GameObject* object = engine::GameObject::Create("New Game Object");
            object->AddComponent<core::UnDestroy>();
            _instance = object->AddComponent<T3>();
            isInitial = true;
        }
        return _instance.get();
    }

    // Appends the component; a second Add joins it twice.
    void Add(Joined* component) { components.emplace_back(component); }
    // Removes its first occurrence; a component not joined is ignored.
    void Remove(Joined* component) {
        auto it = std::find_if(components.begin(), components.end(),
                               [&](const engine::Ref<Joined>& c) { return c.get() == component; });
        if (it != components.end()) components.erase(it);
    }

    void Awake() override {
        components.clear();
        nativeComponentsLength = 4;
        nativeComponentInputs = engine::NativeArray<T1>(nativeComponentsLength);
        nativeComponentOutputs = engine::NativeArray<T2>(nativeComponentsLength);
        doCalculateComponents.assign(nativeComponentsLength, nullptr);
    }
    void OnDestroy() override {
        nativeComponentInputs.Dispose();
        nativeComponentOutputs.Dispose();
    }

    // Fills output i from input i for every i below counts.
    virtual void DoCalculation(const engine::NativeArray<T1>& inputs, const engine::NativeArray<T2>& outputs,
                               int counts) = 0;

    // The joined components in join order; the capacity of the arrays (tests and diagnostics).
    const std::vector<engine::Ref<Joined>>& joined() const { return components; }
    int capacity() const { return nativeComponentsLength; }

    // A new run: the next Instance() makes a new system (tests start one run per test).
    static void ResetClassState() {
        isInitial = false;
        _instance = nullptr;
    }

  protected:
    // The per-frame pass.
    void DoUpdate() {
        nextAvailableIndex = -1;
        for (std::size_t i = 0; i < components.size(); ++i) {
            Joined* component = components[i].get();
            if (!component || !component->NeedCalculation()) continue;
            const int slot = AllocateNativeComponents();
            doCalculateComponents[static_cast<std::size_t>(slot)] = component;
            nativeComponentInputs.data()[slot] = component->Authoring();
        }
        if (nextAvailableIndex < 0) return;
        DoCalculation(nativeComponentInputs, nativeComponentOutputs, nextAvailableIndex + 1);
        for (int i = 0; i <= nextAvailableIndex; ++i) {
            Joined* component = doCalculateComponents[static_cast<std::size_t>(i)].get();
            if (!component || !component->isActiveAndEnabled() || component->isDestroyPending()) continue;
            component->ApplyChange(nativeComponentOutputs.data()[i]);
        }
    }

    std::vector<engine::Ref<Joined>> components;
    // Entry i: the component whose record fills slot i this frame; entries past the last slot are stale.
    std::vector<engine::Ref<Joined>> doCalculateComponents;
    engine::NativeArray<T1> nativeComponentInputs;
    engine::NativeArray<T2> nativeComponentOutputs;
    int nativeComponentsLength = 0;
    int nextAvailableIndex = -1;

  private:
    // Takes the next slot, doubling the arrays when they are full (inputs gathered so far are kept).
    int AllocateNativeComponents() {
        ++nextAvailableIndex;
        if (nextAvailableIndex < nativeComponentsLength) return nextAvailableIndex;
        const int grown = nativeComponentsLength * 2;
        engine::NativeArray<T1> inputs(grown);
        std::copy_n(nativeComponentInputs.data(), nativeComponentsLength, inputs.data());
        nativeComponentInputs = std::move(inputs);
        // Every output that is read is written by the job, so none is copied.
        nativeComponentOutputs = engine::NativeArray<T2>(grown);
        doCalculateComponents.resize(static_cast<std::size_t>(grown), nullptr);
        nativeComponentsLength = grown;
        return nextAvailableIndex;
    }

    static inline bool isInitial = false;
    static inline engine::Ref<T3> _instance;
};

// A system whose pass runs each frame.
template <class T1, class T2, class T3>
class UpdateSystem : public BaseSystem<T1, T2, T3> {
  public:
    void Update() override { this->DoUpdate(); }
};

// A system whose pass runs late in the frame, after every per-frame callback.
template <class T1, class T2, class T3>
class LateUpdateSystem : public BaseSystem<T1, T2, T3> {
  public:
    void LateUpdate() override { this->DoUpdate(); }
};

}  // namespace render
