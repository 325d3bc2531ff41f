// The load task: what a bundle or asset load gives back. It is an enumerator (MoveNext answers true
// while the task still runs), so a frame-stepped routine can wait on it and the scripts can poll it.
#pragma once

#include <memory>
#include <string>

#include "engine/asset_bundle.h"
#include "resources/load_manager_utils.h"

namespace res {

class LoadTask {
  public:
    virtual ~LoadTask() = default;

    std::shared_ptr<engine::Object> resource;  // what the task loaded, may be null
    engine::AssetType resourceType = engine::AssetType::Object;
    std::string path;
    LoadSource source = LoadSource::Auto;

    virtual bool MoveNext() { return !isDone(); }
    virtual std::shared_ptr<engine::Object> Current() { return resource; }
    virtual void Reset() {}
    virtual float progress() = 0;
    virtual std::string error() = 0;
    virtual bool isDone() = 0;
    virtual void Destroy() { resource = nullptr; }

    // The task's path against another under LoadManagerUtils::PathEquals; the source is not compared.
    bool PathEquals(const std::string& otherPath, LoadSource otherSource) const;
};

}  // namespace res
