#include "frame/hotfix_code_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/app_facade.h"
#include "core/event_manager.h"
#include "core/trusted_digests.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

// Set by the sample module's static constructor and its Main.
extern "C" {
__attribute__((visibility("default"))) int g_sample_module_constructed = 0;
__attribute__((visibility("default"))) int g_sample_module_main_calls = 0;
}

namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HotfixCodeManagerTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        engine::GameObject::Create("GameManager");
        auto facade = core::AppFacade::Instance();
        facade->AddManager<core::EventManager>(core::ManagerName::Event);
        facade->AddManager<frame::HotfixCodeManager>(core::ManagerName::HotfixCode);
        manager = facade->hotfixCodeManager();
        manager->SetModuleSource([this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
        facade->eventManager()->RegisterEvent(std::string_view(frame::HotfixCodeManager::kNeedRestartEvent),
                                              [this](const std::any&) { ++restartEvents; });
        sample = ReadFile(SAMPLE_MODULE_PATH);
        Trust({});
    }
    void TearDown() override {
        core::TrustedDigests::Install(nullptr);
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        EngineTest::TearDown();
    }
    // Installs a signed trusted list naming these paths with these bytes' digests.
    void Trust(const std::map<std::string, std::string>& entries) {
        auto keys = core::TrustedDigests::GenerateKeyPair();
        std::string list = "{\"version\": 1, \"files\": {";
        bool first = true;
        for (auto& [path, bytes] : entries) {
            list += (first ? "\"" : ", \"") + core::TrustedDigests::Key(path) + "\": \"" +
                    core::TrustedDigests::Sha256Hex(bytes) + "\"";
            first = false;
        }
        list += "}}";
        auto digests = std::make_shared<core::TrustedDigests>(keys.publicHex);
        ASSERT_TRUE(digests->LoadPackageList(list, core::TrustedDigests::Sign(keys.privatePem, list)));
        core::TrustedDigests::Install(digests);
    }

    frame::HotfixCodeManager* manager = nullptr;
    std::map<std::string, std::string> files;
    std::string sample;
    int restartEvents = 0;
};

TEST_F(HotfixCodeManagerTest, SameBytesLoadOnceAndRunMainEachTime) {
    files["Hotfix/hotfix.dll.txt"] = sample;
    Trust({{"Hotfix/hotfix.dll.txt", sample}});
    int constructed = g_sample_module_constructed, mains = g_sample_module_main_calls;

    EXPECT_TRUE(manager->InitHotfixDll("Hotfix/hotfix.dll.txt", "hotfix", "Sample"));
    auto first = manager->GetAssmblyByName("Hotfix/hotfix.dll.txt");
    EXPECT_TRUE(manager->InitHotfixDll("Hotfix/hotfix.dll.txt", "hotfix", "Sample"));
    EXPECT_EQ(g_sample_module_constructed, constructed + 1);
    EXPECT_EQ(g_sample_module_main_calls, mains + 2);
    EXPECT_EQ(manager->GetAssmblyByName("Hotfix/hotfix.dll.txt"), first);
    EXPECT_EQ(manager->gameAssMD5Dic().at("Hotfix/hotfix.dll.txt").size(), 32u);
    EXPECT_EQ(restartEvents, 0);
}

TEST_F(HotfixCodeManagerTest, ChangedBytesKeepTheFirstModuleAndAskForARestart) {
    files["Hotfix/hotfix.dll.txt"] = sample;
    Trust({{"Hotfix/hotfix.dll.txt", sample}});
    ASSERT_TRUE(manager->InitHotfixDll("Hotfix/hotfix.dll.txt", "hotfix", "Sample"));
    auto first = manager->GetAssmblyByName("Hotfix/hotfix.dll.txt");
    int mains = g_sample_module_main_calls;

    files["Hotfix/hotfix.dll.txt"] = sample + "changed";
    EXPECT_FALSE(manager->InitHotfixDll("Hotfix/hotfix.dll.txt", "hotfix", "Sample"));
    EXPECT_EQ(restartEvents, 1);
    EXPECT_EQ(g_sample_module_main_calls, mains);
    EXPECT_EQ(manager->GetAssmblyByName("Hotfix/hotfix.dll.txt"), first);
}

TEST_F(HotfixCodeManagerTest, UnconfirmedOrMissingModulesRunNothing) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> trusted;
        bool present;
    };
    const std::string path = "Internal/Script/loading.dll.txt";
    const Case cases[] = {
        {"unlisted", {{"other.dll.txt", sample}}, true},
        {"wrong digest", {{path, sample + "x"}}, true},
        {"no module asset", {{path, sample}}, false},
    };
    for (const Case& c : cases) {
        files.clear();
        if (c.present) files[path] = sample;
        Trust(c.trusted);
        int constructed = g_sample_module_constructed;
        size_t errors = Messages(engine::LogType::Error).size();
        EXPECT_FALSE(manager->InitHotfixDll(path, "loading", "Sample")) << c.what;
        EXPECT_EQ(g_sample_module_constructed, constructed) << c.what;
        EXPECT_EQ(manager->GetAssmblyByName(path), nullptr) << c.what;
        auto logged = Messages(engine::LogType::Error);
        ASSERT_EQ(logged.size(), errors + 1) << c.what;
        EXPECT_NE(logged.back().find(path), std::string::npos) << c.what;
    }
    EXPECT_EQ(restartEvents, 0);
}

TEST_F(HotfixCodeManagerTest, EachPathGetsItsOwnModuleAndEntryErrorsReachTheCaller) {
    files["a.dll.txt"] = sample;
    files["b.dll.txt"] = sample;
    files["bad.dll.txt"] = "not a module";
    Trust({{"a.dll.txt", sample}, {"b.dll.txt", sample}, {"bad.dll.txt", "not a module"}});
    ASSERT_TRUE(manager->InitHotfixDll("a.dll.txt", "a", "Sample"));
    ASSERT_TRUE(manager->InitHotfixDll("b.dll.txt", "b", "Sample"));
    EXPECT_NE(manager->GetAssmblyByName("a.dll.txt"), manager->GetAssmblyByName("b.dll.txt"));
    EXPECT_EQ(manager->GetAssmblyByName("never.dll.txt"), nullptr);

    EXPECT_THROW(manager->InitHotfixDll("a.dll.txt", "a", "NoSuchClass"), std::runtime_error);
    EXPECT_FALSE(manager->InitHotfixDll("bad.dll.txt", "bad", "Sample"));
    EXPECT_NE(Messages(engine::LogType::Error).back().find("bad.dll.txt"), std::string::npos);
}

TEST_F(HotfixCodeManagerTest, StartUpRunsRestartOfTheLoadingModule) {
    // The sample module has no "Restart": StartUp reports it instead of failing silently.
    files["Internal/Script/loading.dll.txt"] = sample;
    Trust({{"Internal/Script/loading.dll.txt", sample}});
    ASSERT_TRUE(manager->InitHotfixDll("Internal/Script/loading.dll.txt", "loading", "Sample"));
    core::AppFacade::isShuttingDown = true;
    core::AppFacade::Instance()->StartUp();
    EXPECT_FALSE(core::AppFacade::isShuttingDown);
    EXPECT_NE(Messages(engine::LogType::Error).back().find("Restart"), std::string::npos);
}

}  // namespace
