/*
 * Keeps a process-wide table of locks by normalised path and a list of listeners, each under its
 * own mutex. ContainerWriteLock takes its lock from the table, and its destructor calls the
 * listeners before unlocking. They run with listenersMutex held, so a listener must not add or
 * remove listeners during its refresh.
 */
#include "resources/vfs/container_lock.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "engine/log.h"

namespace res {
namespace {

struct Registry {
    std::mutex locksMutex;
    std::map<std::string, std::shared_ptr<std::shared_mutex>> locks;
    // Held while listeners are called, so a listener is never removed during its refresh.
    std::mutex listenersMutex;
    std::vector<ContainerListener*> listeners;
};

Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

// From one working directory, "x/../a.vq5" and "./a.vq5" give the same key. Symbolic links are not
// resolved.
std::string ContainerLock::Key(const std::string& containerPath) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(containerPath, ec);
    return (ec ? std::filesystem::path(containerPath) : absolute).lexically_normal().string();
}

std::shared_ptr<std::shared_mutex> ContainerLock::For(const std::string& containerPath) {
    const std::string key = Key(containerPath);
    Registry& r = R();
    std::lock_guard guard(r.locksMutex);
    // The first request for a key inserts a null pointer, filled in below; entries stay in the
    // table, so later callers get the same mutex.
    auto& lock = r.locks[key];
    if (!lock) lock = std::make_shared<std::shared_mutex>();
    return lock;
}

void ContainerLock::AddListener(ContainerListener* listener) {
    Registry& r = R();
    std::lock_guard guard(r.listenersMutex);
    if (std::find(r.listeners.begin(), r.listeners.end(), listener) == r.listeners.end()) {
        r.listeners.push_back(listener);
    }
}

void ContainerLock::RemoveListener(ContainerListener* listener) {
    Registry& r = R();
    std::lock_guard guard(r.listenersMutex);
    r.listeners.erase(std::remove(r.listeners.begin(), r.listeners.end(), listener), r.listeners.end());
}

ContainerWriteLock::ContainerWriteLock(const std::string& containerPath)
    : path_(containerPath), lock_(ContainerLock::For(containerPath)) {
    lock_->lock();
}

ContainerWriteLock::~ContainerWriteLock() {
    {
        Registry& r = R();
        std::lock_guard guard(r.listenersMutex);
        for (ContainerListener* listener : r.listeners) {
            // A failed refresh is logged so that the remaining listeners are still called and the
            // lock is released; an exception leaving a destructor would end the program.
            try {
                listener->RefreshFileSystem(path_);
            } catch (const std::exception& e) {
                engine::Debug::LogError("container refresh failed for " + path_ + ": " + e.what());
            }
        }
    }
    lock_->unlock();
}

}  // namespace res
