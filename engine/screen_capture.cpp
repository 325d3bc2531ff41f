/*
 * Holds the installed screen reader in one ServiceSlot, whose default throws on a read because
 * there is no frame. Get and Set must name the same pair of types, since each ServiceSlotOf
 * instantiation owns a separate slot. CheckCaptureRect stands apart from the slot, for a backend
 * to call before it copies.
 */
#include "engine/screen_capture.h"

#include <string>

#include "engine/service_slot.h"

namespace engine {
namespace {

class NoScreen : public ScreenCapture {
  public:
    void ReadPixels(int, int, int, int, Texture2D&) override {
        throw ScreenCaptureError("no frame to read: the headless engine draws no screen");
    }
};

}  // namespace

std::shared_ptr<ScreenCapture> ScreenCapture::Get() {
    return ServiceSlotOf<ScreenCapture, NoScreen>().Get();
}
void ScreenCapture::Set(std::shared_ptr<ScreenCapture> capture) {
    ServiceSlotOf<ScreenCapture, NoScreen>().Set(std::move(capture));
}

void CheckCaptureRect(int x, int y, int width, int height, int screenWidth, int screenHeight,
                      const Texture2D& destination) {
    const std::string rect = std::to_string(width) + "x" + std::to_string(height) + " at " +
                             std::to_string(x) + "," + std::to_string(y);
    // Subtracting the size from the screen, instead of adding it to x or y, keeps a huge x or y
    // from overflowing int. On a 1280 wide screen a width of 100 allows x from 0 to 1180.
    if (width < 1 || height < 1 || x < 0 || y < 0 || x > screenWidth - width || y > screenHeight - height)
        throw ScreenCaptureError("cannot read " + rect + " from a screen of " + std::to_string(screenWidth) +
                                 "x" + std::to_string(screenHeight));
    if (width > destination.width() || height > destination.height())
        throw ScreenCaptureError("cannot read " + rect + " into a texture of " +
                                 std::to_string(destination.width()) + "x" +
                                 std::to_string(destination.height()));
    if (!destination.isReadable()) throw ScreenCaptureError("the destination texture is not readable");
}

}  // namespace engine
