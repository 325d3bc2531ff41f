// Sprite: a rectangle of a texture drawn as an image, with its pivot, pixels per unit and border.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/texture.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/object.h"

namespace engine {

enum class SpriteMeshType { FullRect, Tight };

class Sprite : public Object {
  public:
    // pivot is a fraction of the rectangle ((0.5, 0.5) is its centre); border is (left, bottom, right,
    // top) in pixels. Throws std::invalid_argument for a null texture, a rectangle outside it or a
    // pixels-per-unit that is not positive.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f, unsigned extrude = 0,
                                          SpriteMeshType meshType = SpriteMeshType::Tight,
                                          Vector4 border = Vector4::zero());

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    // In pixels from the rectangle's lower-left corner.
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }
    unsigned extrude() const { return extrude_; }
    SpriteMeshType meshType() const { return meshType_; }
    std::string name;

  private:
    // Only Create makes sprites; the key lets it make one together with its shared count.
    struct Key {};

  public:
    explicit Sprite(Key) {}

  private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.0f;
    Vector4 border_;
    unsigned extrude_ = 0;
    SpriteMeshType meshType_ = SpriteMeshType::Tight;
};

}  // namespace engine
