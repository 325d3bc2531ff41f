// FirebaseApp: the push and analytics SDKs' dependency check (whether the phone has what the SDKs need).
//
// The desktop default answers Available: its push-messaging stand-in is there (and answers that it has
// no service, see firebase_messaging.h).
#pragma once

#include <memory>

#include "engine/task.h"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};

const char* DependencyStatusName(DependencyStatus status);

class FirebaseApp {
  public:
    virtual ~FirebaseApp() = default;
    // Checks the dependencies and repairs what it can; may answer an empty task.
    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    // Makes sure the default application instance exists (after a successful check).
    virtual void DefaultInstance() = 0;

    static std::shared_ptr<FirebaseApp> Get();
    static void Set(std::shared_ptr<FirebaseApp> sdk);
};

}  // namespace engine
