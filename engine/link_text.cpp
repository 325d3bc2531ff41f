#include "engine/link_text.h"

namespace engine {

int TextUtilities::FindIntersectingLink(const LinkText& text, GuiVector2 position,
                                        const CanvasCamera* camera) {
    const GuiVector2 p = camera ? camera->ScreenToCanvas(position) : position;
    for (std::size_t i = 0; i < text.links.size(); ++i) {
        for (const GuiRect& r : text.links[i].rects) {
            if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height)
                return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace engine
