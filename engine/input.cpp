/*
 * Holds the touches in one function-local static that SimulateTouches replaces whole; GetTouch
 * checks the index and returns a copy, so a Touch already read does not change when the list does.
 */
#include "engine/input.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {

std::vector<Touch>& Touches() {
    static std::vector<Touch> touches;
    return touches;
}

}  // namespace

int Input::touchCount() {
    return static_cast<int>(Touches().size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("Input.GetTouch: no touch at index " + std::to_string(index));
    return Touches()[static_cast<size_t>(index)];
}

void Input::SimulateTouches(std::vector<Touch> touches) {
    Touches() = std::move(touches);
}
void Input::ClearTouches() {
    Touches().clear();
}

}  // namespace engine
