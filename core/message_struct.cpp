/*
 * Unwraps a message from a std::any by exact type; anything else gives null.
 */
#include "core/message_struct.h"

namespace core {

std::shared_ptr<MessageStruct> MessageStruct::ConvertToObj(const std::any& object) {
    if (auto p = std::any_cast<std::shared_ptr<MessageStruct>>(&object)) return *p;
    return nullptr;
}

}  // namespace core
