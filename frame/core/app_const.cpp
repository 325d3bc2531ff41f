/*
 * Joins the data path and AppName anew on each call.
 */
#include "frame/core/app_const.h"

#include "engine/application.h"

namespace frame {

std::string AppConst::FrameworkRoot() {
    return engine::Application::dataPath() + "/" + AppName;
}

}  // namespace frame
