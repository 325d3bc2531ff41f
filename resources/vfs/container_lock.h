// One reader-writer lock per container file, shared by everything in the process that reads or
// rewrites it, and the refresh of the load managers' entries after a rewrite.
//
// Readers of a container's bytes hold its lock shared (the container load manager does so for every
// read and index load; code that reads through a RealFileInfo should too). Code that rewrites a
// container in place holds a ContainerWriteLock for the whole rewrite: when the guard ends, every load
// manager that appended the container re-reads that container's index while the lock is still held,
// so no reader ever uses an offset from before the rewrite.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>

namespace res {

// Told when a container it appended has been rewritten; called with the container's lock held
// exclusively by the calling thread, so it must read the container without locking it.
class ContainerListener {
  public:
    virtual ~ContainerListener() = default;
    virtual void RefreshFileSystem(const std::string& containerPath) = 0;
};

class ContainerLock {
  public:
    // The lock of a container file; paths that name the same file lexically share one lock.
    static std::shared_ptr<std::shared_mutex> For(const std::string& containerPath);
    // The spelling under which For files a path (absolute, lexically normal).
    static std::string Key(const std::string& containerPath);

    static void AddListener(ContainerListener* listener);
    static void RemoveListener(ContainerListener* listener);  // waits for a refresh in progress
};

// Holds a container's lock exclusively; when it ends, refreshes the listeners, then releases.
class ContainerWriteLock {
  public:
    explicit ContainerWriteLock(const std::string& containerPath);
    ~ContainerWriteLock();
    ContainerWriteLock(const ContainerWriteLock&) = delete;
    ContainerWriteLock& operator=(const ContainerWriteLock&) = delete;

  private:
    std::string path_;
    std::shared_ptr<std::shared_mutex> lock_;
};

}  // namespace res
