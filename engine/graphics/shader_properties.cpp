/*
 * Keeps property values in a vector sorted by id, finds them by binary search, and shares that
 * vector with snapshots until the next change. A sheet without a map counts as empty.
 */
#include "engine/graphics/shader_properties.h"

#include <algorithm>

namespace engine {

void PropertySheet::Set(int id, PropertyValue value) {
    if (!map_) {
        map_ = std::make_shared<PropertyMap>();
    } else if (map_.use_count() > 1) {
        map_ = std::make_shared<PropertyMap>(*map_);  // a snapshot still reads the old values
    }
    // Searched after any copy, because the iterator must belong to the map being changed.
    // Inserting at this place keeps the ids ascending.
    auto it = std::lower_bound(map_->begin(), map_->end(), id,
                               [](const auto& entry, int key) { return entry.first < key; });
    if (it != map_->end() && it->first == id) {
        it->second = std::move(value);
    } else {
        map_->emplace(it, id, std::move(value));
    }
}

// The pointer aims into the sheet, so it must not be kept across a Set or Clear.
const PropertyValue* PropertySheet::Find(int id) const {
    if (!map_) return nullptr;
    auto it = std::lower_bound(map_->begin(), map_->end(), id,
                               [](const auto& entry, int key) { return entry.first < key; });
    return it != map_->end() && it->first == id ? &it->second : nullptr;
}

std::shared_ptr<const PropertyMap> PropertySheet::Snapshot() const {
    static const auto empty = std::make_shared<const PropertyMap>();
    if (!map_) return empty;
    return map_;
}

}  // namespace engine
