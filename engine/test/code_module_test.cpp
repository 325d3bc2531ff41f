/*
 * Checks loading a code module from bytes held in memory and calling the operations it offers by
 * class and name. The module under test reports back through two global counters defined here, so
 * the tests compare counts before and after instead of absolute values. The bad inputs run through
 * one table and must fail with an error that names the given path.
 */
#include "engine/code_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

extern "C" {
// Default visibility under an unmangled C name lets a library loaded at run time bind to these
// variables instead of to copies of its own.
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

TEST(CodeModule, LoadsFromBytesAndRunsClassOperations) {
    int constructedBefore = g_sample_module_constructed;
    // The first argument only labels the module; the content comes from the bytes read at
    // SAMPLE_MODULE_PATH.
    auto module = engine::CodeModule::Load("Sample/sample.dll.txt", ReadFile(SAMPLE_MODULE_PATH));
    EXPECT_EQ(g_sample_module_constructed, constructedBefore + 1);
    EXPECT_TRUE(module->HasClass("Sample"));
    EXPECT_FALSE(module->HasClass("Other"));
    const engine::ModuleOperation* main = module->FindOperation("Sample", "Main");
    ASSERT_NE(main, nullptr);
    int before = g_sample_module_main_calls;
    main->call();
    main->call();
    EXPECT_EQ(g_sample_module_main_calls, before + 2);
    EXPECT_EQ(module->FindOperation("Sample", "Restart"), nullptr);
    EXPECT_EQ(module->FindOperation("Other", "Main"), nullptr);
    const engine::ModuleOperation* fail = module->FindOperation("Sample", "Fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_THROW(fail->call(), std::runtime_error);
}

TEST(CodeModule, RefusesWhatIsNotAModuleNamingThePath) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "not a loadable code module"},
        {"text", "print('hello')", "not a loadable code module"},
        {"truncated object", ReadFile(SAMPLE_MODULE_PATH).substr(0, 200), "not a loadable code module"},
        {"no class table", ReadFile(NO_TABLE_MODULE_PATH), "has no class table"},
    };
    // Load must throw for each row, so reaching ADD_FAILURE means bad bytes were accepted.
    for (const Case& c : cases) {
        try {
            engine::CodeModule::Load("Bad/bad.dll.txt", c.bytes);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const engine::ModuleError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("Bad/bad.dll.txt"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

}  // namespace
