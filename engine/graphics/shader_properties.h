// Shader property values and the sheets that hold them (materials, property blocks, the globals).
//
// A sheet is copy-on-write: Snapshot() hands out its values as they are now, and a later change copies
// the sheet first, so a frame record keeps the values a draw executed with.
#pragma once

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "engine/graphics/render_target.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"

namespace engine {

class GraphicsBuffer;

// A constant buffer bound under a name: size bytes from byte offset of the buffer.
struct ConstantBufferBinding {
    std::shared_ptr<const GraphicsBuffer> buffer;
    int offset = 0;
    int size = 0;
};

// Colours are stored as vectors (r, g, b, a), as shaders see them.
using PropertyValue =
    std::variant<float, Vector4, Matrix4x4, RenderTargetIdentifier, std::vector<float>, ConstantBufferBinding>;
// Values by property id, ascending.
using PropertyMap = std::vector<std::pair<int, PropertyValue>>;

class PropertySheet {
  public:
    void Set(int id, PropertyValue value);
    // The value, or null when the sheet has none for the id.
    const PropertyValue* Find(int id) const;
    template <class T>
    const T* Get(int id) const {
        const PropertyValue* v = Find(id);
        return v ? std::get_if<T>(v) : nullptr;
    }
    bool Has(int id) const { return Find(id) != nullptr; }
    bool empty() const { return !map_ || map_->empty(); }
    void Clear() { map_.reset(); }
    // The values as of now; never null.
    std::shared_ptr<const PropertyMap> Snapshot() const;

  private:
    std::shared_ptr<PropertyMap> map_;
};

}  // namespace engine
