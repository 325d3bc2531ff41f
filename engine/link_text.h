// LinkText: an interface text with link regions, and the lookup of the link under a screen point.
//
// The headless layer lays out no glyphs: whoever builds the text (scene data, tests) gives each link's
// id text and the rectangles its characters cover, in canvas pixels. Links keep their order in the text,
// so a link's index is its place in `links`. The canvas is drawn by a camera into its viewport, one
// canvas pixel per target pixel, so canvas (0, 0) is the viewport's bottom-left corner.
//
// Scene fields: text; linkIds (a list of texts, one per link, in order); linkRects (a list of numbers
// in groups of five: link index, x, y, width, height). A group whose index names no link is refused.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/graphics/camera.h"
#include "engine/gui.h"

namespace engine {

struct TextLinkInfo {
    std::string linkId;
    std::vector<GuiRect> rects;
};

class LinkText : public Component {
  public:
    std::string text;
    std::vector<TextLinkInfo> links;

    void ReadFields(const ComponentFields& fields) override;
};

class TextUtilities {
  public:
    // The index of the first link with a rectangle that holds the screen point (edges included), the
    // point mapped into the canvas of the camera's viewport (unchanged without a camera); -1 when no
    // link does.
    static int FindIntersectingLink(const LinkText& text, GuiVector2 position, const Camera* camera);
};

}  // namespace engine
