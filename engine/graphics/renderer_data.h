// RendererData: the asset that says which features a renderer holds, in slot order, with their
// settings; the pipeline creates the features from it.
//
// Bundle entry (JSON):
//   {"features": [{"type": "MaskRender", "name": "Mask", "active": true,
//                  "settings": {"renderPassEvent": 250, "maskMeshMultiplier": 1.5},
//                  "materials": {"maskMaterial": "MaskMaterial"}}, ...]}
// "type" names a registered feature type; "settings" is kept as written for that type to read;
// "materials" names, per setting, a Material asset listed earlier in the same bundle.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/graphics/material.h"

namespace engine {

struct RendererFeatureData {
    std::string type;
    std::string name;
    bool active = true;
    nlohmann::json settings = nlohmann::json::object();
    std::map<std::string, std::shared_ptr<Material>> materials;

    // The material of a setting; null when the entry names none.
    std::shared_ptr<Material> MaterialOf(const std::string& setting) const {
        auto it = materials.find(setting);
        return it == materials.end() ? nullptr : it->second;
    }
};

class RendererData : public Asset {
  public:
    static constexpr std::size_t kMaxFeatures = 64;

    RendererData(std::string name, std::vector<RendererFeatureData> features)
        : Asset(std::move(name), AssetType::RendererData), features_(std::move(features)) {}
    // In slot order.
    const std::vector<RendererFeatureData>& features() const { return features_; }

  protected:
    void ReleaseContent() override { features_.clear(); }

  private:
    std::vector<RendererFeatureData> features_;
};

}  // namespace engine
