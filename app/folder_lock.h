// FolderLock: one client per persistent data folder. The lock is an advisory lock on a file in the
// folder, held for as long as the object lives (the kernel lets it go when the process ends), so two
// clients never write one container or one log file.
#pragma once

#include <string>

namespace app {

class FolderLock {
  public:
    static constexpr const char* kFileName = ".vandrel.lock";

    // Takes the lock of folder; on failure, error says why (naming the process that holds it).
    bool Acquire(const std::string& folder, std::string& error);
    ~FolderLock();

  private:
    int fd_ = -1;
};

}  // namespace app
