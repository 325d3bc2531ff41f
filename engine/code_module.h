// Compiled code modules loaded from bytes: the stand-in for the interpreter that runs hot-update code.
//
// A module is an ELF shared object built against the client's headers. Its bytes are written into a
// sealed memory file and opened from there, so what runs is exactly what the caller verified; the
// executable exports its symbols, so module code calls the client's classes directly. A module
// exports one C function, VANDREL_MODULE_ENTRY, that returns its table of classes and their
// class-wide operations. Modules stay loaded for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// The table a module hands out. Plain C layout: it crosses the boundary between separately built objects.
struct ModuleOperation {
    const char* name;   // "Main", "Restart", ...
    void (*call)();     // class-wide operation without arguments; may throw
};

struct ModuleClass {
    const char* name;
    const ModuleOperation* operations;
    std::size_t operationCount;
};

inline constexpr std::uint32_t kModuleAbiVersion = 1;

struct ModuleClassTable {
    std::uint32_t abiVersion;  // kModuleAbiVersion
    const ModuleClass* classes;
    std::size_t classCount;
};

#define VANDREL_MODULE_ENTRY vandrel_module_classes
extern "C" using ModuleEntryFunction = const ModuleClassTable* (*)();

class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CodeModule {
public:
    // Loads a module from its bytes; `path` names it in errors. Throws ModuleError when the bytes are
    // not a loadable shared object or the module has no (or an incompatible) class table.
    static std::shared_ptr<CodeModule> Load(const std::string& path, std::string_view bytes);

    ~CodeModule();
    CodeModule(const CodeModule&) = delete;
    CodeModule& operator=(const CodeModule&) = delete;

    const std::string& path() const { return path_; }

    // The class-wide operation `operation` of class `className`, or null when either is missing.
    const ModuleOperation* FindOperation(std::string_view className, std::string_view operation) const;
    bool HasClass(std::string_view className) const;

private:
    CodeModule() = default;
    std::string path_;
    int fd_ = -1;
    void* handle_ = nullptr;
    const ModuleClassTable* table_ = nullptr;
};

}  // namespace engine
