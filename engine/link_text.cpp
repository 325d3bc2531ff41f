/*
 * Fills a LinkText from its scene fields and hit-tests screen points against its link rectangles.
 * Ids are read before rectangles, because a rectangle group refers to a link by its index in the
 * list the ids have just rebuilt. The lookup reads those same rectangles and returns that index.
 */
#include "engine/link_text.h"

#include <cmath>

#include "engine/log.h"

namespace engine {

void LinkText::ReadFields(const ComponentFields& fields) {
    if (auto v = fields.GetString("text")) text = *v;
    if (auto ids = fields.GetTexts("linkIds")) {
        links.clear();
        for (auto& id : *ids) links.push_back({id, {}});
    }
    const auto rects = fields.GetNumbers("linkRects");
    if (!rects) return;
    if (rects->size() % 5 != 0)
        Debug::LogWarning("LinkText: linkRects holds " + std::to_string(rects->size()) +
                          " numbers, not groups of five; the incomplete group is left out");
    for (std::size_t i = 0; i + 5 <= rects->size(); i += 5) {
        const float index = (*rects)[i];
        const GuiRect r{(*rects)[i + 1], (*rects)[i + 2], (*rects)[i + 3], (*rects)[i + 4]};
        // The trunc test refuses fractions such as 1.5 and also NaN, which compares unequal to
        // itself, so the cast below sees only whole numbers inside the list.
        if (index < 0 || std::trunc(index) != index || index >= static_cast<float>(links.size()) ||
            r.width < 0 || r.height < 0) {
            Debug::LogWarning("LinkText: linkRects group " + std::to_string(i / 5) +
                              " names no link or has a negative size; left out");
            continue;
        }
        links[static_cast<std::size_t>(index)].rects.push_back(r);
    }
}

int TextUtilities::FindIntersectingLink(const LinkText& text, GuiVector2 position, const Camera* camera) {
    GuiVector2 p = position;
    if (camera) {
        const Rect viewport = camera->pixelRect();
        // With a viewport at (100, 50), the screen point (130, 60) becomes canvas point (30, 10).
        p = {position.x - viewport.x, position.y - viewport.y};
    }
    for (std::size_t i = 0; i < text.links.size(); ++i) {
        for (const GuiRect& r : text.links[i].rects) {
            if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height)
                return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace engine
