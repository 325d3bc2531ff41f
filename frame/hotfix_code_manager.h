// The hot-update module manager: loads each code module once per path and run, after its bytes are
// confirmed by the trusted digest list, and runs its entry class's class-wide "Main".
//
// A path loaded once keeps its module for the rest of the run: loading it again with the same bytes
// reuses the module; with other bytes nothing is loaded or run and "ui_on_hotfix_need_restart" is raised,
// so a changed module takes effect only in a new run. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/base.h"
#include "engine/code_module.h"

namespace frame {

class HotfixCodeManager : public core::Manager {
  public:
    using Module = std::shared_ptr<engine::CodeModule>;
    // Where a module's bytes come from: the first asset of its bundle (a text asset), or none.
    using ModuleSource = std::function<std::optional<std::string>(const std::string& modulePath)>;

    HotfixCodeManager();
    ~HotfixCodeManager() override;

    // LoadGameDll, then RunMain on success. False when no module was loaded or reused; a changed module
    // also raises the restart event. Errors of the entry itself reach the caller.
    bool InitHotfixDll(const std::string& path, const std::string& name, const std::string& entryClass);
    // The module for path (loaded now or before), or none with false.
    bool LoadGameDll(const std::string& path, const std::string& name, Module& module);
    // Runs the class-wide "Main" of entryClass; throws when the class or its "Main" is missing.
    void RunMain(const Module& module, const std::string& entryClass);
    // The module loaded for path in this run, or null.
    Module GetAssmblyByName(const std::string& path) const;

    // Replaces where module bytes are read (tests); the default reads through the resource manager.
    void SetModuleSource(ModuleSource source) { source_ = std::move(source); }

    const std::map<std::string, std::string>& gameAssMD5Dic() const { return gameAssMD5Dic_; }

    static constexpr const char* kNeedRestartEvent = "ui_on_hotfix_need_restart";

    void Awake() override;
    void OnDestroy() override;

  private:
    std::optional<std::string> ReadModule(const std::string& path) const;

    std::map<std::string, std::string> gameAssMD5Dic_;
    std::map<std::string, Module> gameAssDic_;
    ModuleSource source_;
};

}  // namespace frame
