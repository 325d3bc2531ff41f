// LinkText: an interface text with link regions, and the lookup of the link under a screen point.
//
// The headless layer lays out no glyphs: whoever builds the text (scene data, tests) gives each link's
// id text and the rectangles its characters cover, in canvas pixels. Links keep their order in the text,
// so a link's index is its place in `links`.
#pragma once

#include <string>
#include <vector>

#include "engine/canvas_camera.h"
#include "engine/component.h"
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
};

class TextUtilities {
  public:
    // The index of the first link with a rectangle that holds the point (edges included), the point
    // mapped into the canvas by the camera (unchanged without one); -1 when no link does.
    static int FindIntersectingLink(const LinkText& text, GuiVector2 position, const CanvasCamera* camera);
};

}  // namespace engine
