/*
 * Builds the framework folder from the current data path on each call.
 */
#include "core/app_const.h"

#include "engine/application.h"

namespace core {

std::string AppConst::FrameworkRoot() {
    return engine::Application::dataPath() + "/" + AppName;
}

}  // namespace core
