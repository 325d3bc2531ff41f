#include "engine/render_hooks.h"

#include <algorithm>
#include <vector>

#include "engine/graphics/render_pipeline.h"
#include "engine/log.h"

namespace engine {
namespace {
struct Entry {
    int id;
    RenderHooks::Hook hook;
};
struct State {
    std::vector<Entry> lists[3];
    int nextId = 1;
};
State& S() {
    static State state;
    return state;
}
int Add(int list, RenderHooks::Hook hook) {
    int id = S().nextId++;
    S().lists[list].push_back({id, std::move(hook)});
    return id;
}
bool Listed(int list, int id) {
    auto& l = S().lists[list];
    return std::any_of(l.begin(), l.end(), [id](const Entry& e) { return e.id == id; });
}
void RunList(int list, const char* where) {
    // A snapshot, so hooks may add or remove hooks; a hook removed by an earlier one does not run.
    std::vector<Entry> snapshot = S().lists[list];
    for (auto& entry : snapshot) {
        if (!Listed(list, entry.id)) continue;
        try {
            entry.hook();
        } catch (...) {
            Debug::LogCurrentException(where);
        }
    }
}
}  // namespace

int RenderHooks::AddFrameBegin(Hook hook) {
    return Add(0, std::move(hook));
}
int RenderHooks::AddRender(Hook hook) {
    return Add(1, std::move(hook));
}
int RenderHooks::AddFrameEnd(Hook hook) {
    return Add(2, std::move(hook));
}

void RenderHooks::Remove(int id) {
    for (auto& l : S().lists) std::erase_if(l, [id](const Entry& e) { return e.id == id; });
}

void RenderHooks::RunFrame() {
    RunList(0, "beginFrameRendering");
    // The pipeline's cameras are part of the step itself, so no hook list can drop them.
    try {
        RenderPipeline::Render();
    } catch (...) {
        Debug::LogCurrentException("render");
    }
    RunList(1, "render");
    RunList(2, "endFrameRendering");
}

void RenderHooks::Reset() {
    for (auto& l : S().lists) l.clear();
}

}  // namespace engine
