#include "engine/code_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ModuleError("module " + path + ": cannot write module bytes: " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::shared_ptr<CodeModule> CodeModule::Load(const std::string& path, std::string_view bytes) {
    std::shared_ptr<CodeModule> module(new CodeModule());
    module->path_ = path;
    module->fd_ = ::memfd_create("vandrel-module", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (module->fd_ < 0) throw ModuleError("module " + path + ": memfd_create failed: " + std::strerror(errno));
    WriteAll(module->fd_, bytes, path);
    // Sealed before it is opened: nothing can change the code between the check and the load.
    if (::fcntl(module->fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        throw ModuleError("module " + path + ": cannot seal module bytes: " + std::strerror(errno));

    std::string fdPath = "/proc/self/fd/" + std::to_string(module->fd_);
    module->handle_ = ::dlopen(fdPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle_) {
        const char* why = ::dlerror();
        throw ModuleError("module " + path + " is not a loadable code module: " + (why ? why : "unknown error"));
    }
    auto entry = reinterpret_cast<ModuleEntryFunction>(::dlsym(module->handle_, "vandrel_module_classes"));
    if (!entry) throw ModuleError("module " + path + " has no class table");
    module->table_ = entry();
    if (!module->table_ || module->table_->abiVersion != kModuleAbiVersion)
        throw ModuleError("module " + path + " has no class table of this client's version");
    return module;
}

CodeModule::~CodeModule() {
    // The shared object stays mapped for the rest of the run: code or data of it may still be
    // referenced (registered functions, objects of its classes). Only a failed load is undone.
    if (!table_ && handle_) ::dlclose(handle_);
    if (!table_ && fd_ >= 0) ::close(fd_);
}

bool CodeModule::HasClass(std::string_view className) const {
    if (!table_) return false;
    for (std::size_t i = 0; i < table_->classCount; ++i)
        if (table_->classes[i].name && className == table_->classes[i].name) return true;
    return false;
}

const ModuleOperation* CodeModule::FindOperation(std::string_view className, std::string_view operation) const {
    if (!table_) return nullptr;
    for (std::size_t i = 0; i < table_->classCount; ++i) {
        const ModuleClass& c = table_->classes[i];
        if (!c.name || className != c.name) continue;
        for (std::size_t j = 0; j < c.operationCount; ++j)
            if (c.operations[j].name && operation == c.operations[j].name && c.operations[j].call)
                return &c.operations[j];
    }
    return nullptr;
}

}  // namespace engine
