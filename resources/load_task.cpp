/*
 * Answers path comparisons for load tasks by delegating to LoadManagerUtils.
 */
#include "resources/load_task.h"

namespace res {

bool LoadTask::PathEquals(const std::string& otherPath, LoadSource) const {
    return LoadManagerUtils::PathEquals(path, otherPath);
}

}  // namespace res
