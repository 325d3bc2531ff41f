/*
 * Loads code modules by path, keeps them for reuse and runs their entry class. InitHotfixDll
 * drives the path: LoadGameDll reads and hashes the bytes, then reuses a kept module, reports
 * changed content or loads a confirmed one, and RunMain calls the entry. The two maps share the
 * path as key and are filled together after a successful load. While the manager is awake it also
 * lets the application facade call operations of modules that are already loaded.
 */
#include "frame/hotfix_code_manager.h"

#include <stdexcept>

#include "core/app_facade.h"
#include "core/event_manager.h"
#include "core/trusted_digests.h"
#include "engine/log.h"
#include "resources/md5_helper.h"
#include "resources/resource_manager.h"

namespace frame {

HotfixCodeManager::HotfixCodeManager() = default;
HotfixCodeManager::~HotfixCodeManager() = default;

void HotfixCodeManager::Awake() {
    // AppFacade.StartUp reaches the loading module's "Restart" through this manager.
    engine::Ref<HotfixCodeManager> self(this);
    // The runner holds a Ref and asks it on each call, so a call that finds no manager gives false
    // instead of using a stale pointer.
    core::AppFacade::SetModuleOperationRunner(
        [self](const std::string& path, const std::string& className, const std::string& operation) {
            HotfixCodeManager* manager = self.get();
            if (!manager) return false;
            // This is a lookup only: a path that LoadGameDll has not loaded gives false and is not
            // loaded here.
            Module module = manager->GetAssmblyByName(path);
            if (!module) return false;
            const engine::ModuleOperation* op = module->FindOperation(className, operation);
            if (!op) return false;
            op->call();
            return true;
        });
}

void HotfixCodeManager::OnDestroy() {
    core::AppFacade::SetModuleOperationRunner(nullptr);
}

std::optional<std::string> HotfixCodeManager::ReadModule(const std::string& path) const {
    // A source that was set replaces the resource manager completely; when it gives nothing there
    // is no second try.
    if (source_) return source_(path);
    auto* resources = core::AppFacade::Instance()->resourceManager();
    if (!resources) return std::nullopt;
    // The module is the first asset of its bundle, which must be a text asset.
    auto asset = std::dynamic_pointer_cast<engine::TextAsset>(resources->LoadAsset(path));
    // The cast gives null both for a missing asset and for one of another type, so both count as
    // no module.
    if (!asset) return std::nullopt;
    return asset->text();
}

bool HotfixCodeManager::InitHotfixDll(const std::string& path, const std::string& name,
                                      const std::string& entryClass) {
    Module module;
    if (LoadGameDll(path, name, module)) {
        RunMain(module, entryClass);
        return true;
    }
    return false;
}

bool HotfixCodeManager::LoadGameDll(const std::string& path, const std::string& /*name*/, Module& module) {
    // Clearing the result first means that every false return leaves the caller with a null
    // module, even if it passed in an earlier one.
    module.reset();
    std::optional<std::string> bytes = ReadModule(path);
    if (!bytes) {
        engine::Debug::LogError("hot-update module not found: " + path);
        return false;
    }
    // One pass over the bytes gives both the module's key (MD5) and what the trusted list checks.
    const auto digests = res::MD5Helper::ComputeMD5AndSHA256(*bytes);
    const std::string& digest = digests.md5;

    auto known = gameAssMD5Dic_.find(path);
    if (known != gameAssMD5Dic_.end()) {
        if (known->second != digest) {
            // Changed content: the module loaded first stays; the game must restart to take the new one.
            if (auto* events = core::AppFacade::Instance()->eventManager())
                events->DispatchEvent(std::string_view(kNeedRestartEvent), std::any{});
            return false;
        }
        // The lookup cannot fail, because a path with a digest also has its module.
        module = gameAssDic_.at(path);
        return true;
    }

    // Nothing of a module runs, static constructors included, until the trusted list confirms its bytes.
    auto trusted = core::TrustedDigests::Current();
    if (!trusted || !trusted->ConfirmDigest(core::TrustedDigests::Key(path), digests.sha256)) {
        engine::Debug::LogError("hot-update module is not confirmed by the trusted digest list: " + path);
        return false;
    }
    try {
        module = engine::CodeModule::Load(path, *bytes);
    } catch (const engine::ModuleError& e) {
        engine::Debug::LogError(e.what());
        return false;
    }
    // Recorded only after the load succeeded, so a path that was refused or failed to load can be
    // tried again in the same run.
    gameAssMD5Dic_[path] = digest;
    gameAssDic_[path] = module;
    return true;
}

// The exceptions pass through InitHotfixDll to its caller, and the module stays recorded. Calling
// InitHotfixDll twice with the same bytes therefore reuses the module but runs "Main" twice.
void HotfixCodeManager::RunMain(const Module& module, const std::string& entryClass) {
    if (!module) throw std::invalid_argument("RunMain: no module");
    if (!module->HasClass(entryClass))
        throw std::runtime_error("hot-update module " + module->path() + " has no class " + entryClass);
    const engine::ModuleOperation* main = module->FindOperation(entryClass, "Main");
    if (!main) throw std::runtime_error("class " + entryClass + " of " + module->path() + " has no Main");
    main->call();
}

HotfixCodeManager::Module HotfixCodeManager::GetAssmblyByName(const std::string& path) const {
    auto it = gameAssDic_.find(path);
    return it == gameAssDic_.end() ? nullptr : it->second;
}

}  // namespace frame
