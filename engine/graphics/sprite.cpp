/*
 * Checks the texture, rectangle and scale before making a sprite, so a failed Create leaves
 * nothing half built.
 */
#include "engine/graphics/sprite.h"

#include <stdexcept>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, unsigned extrude, SpriteMeshType meshType,
                                       Vector4 border) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    // Written as !(x > 0) so that a NaN size is rejected too, which x <= 0 would let through.
    if (!(rect.width > 0) || !(rect.height > 0) || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > static_cast<float>(texture->width()) || rect.yMax() > static_cast<float>(texture->height()))
        throw std::invalid_argument("sprite rectangle lies outside texture '" + texture->name() + "'");
    if (!(pixelsPerUnit > 0)) throw std::invalid_argument("sprite pixels per unit must be positive");
    auto sprite = std::make_shared<Sprite>(Key{});
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    // Stored in pixels: a pivot of (0.5, 0.5) on a 64 x 32 rectangle becomes (32, 16).
    sprite->pivot_ = {pivot.x * rect.width, pivot.y * rect.height};
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    sprite->extrude_ = extrude;
    sprite->meshType_ = meshType;
    sprite->border_ = border;
    return sprite;
}

}  // namespace engine
