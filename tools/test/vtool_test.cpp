#include <gtest/gtest.h>

#include <string>

#include "tools/test/vtool_runner.h"

namespace {

using toolstest::Vtool;

class VtoolCommandLine : public toolstest::ToolTest {};

// Help is asked for, so it goes to standard output with status 0, and explains the files read.
TEST_F(VtoolCommandLine, HelpOnEveryCommandExplainsItAndExits0) {
    struct Case {
        std::string args, mentions;
    };
    const Case cases[] = {
        {"--help", "vtool <command> --help explains one"},
        {"-h", "  vfs pack"},
        {"vfs --help", "--follow-links"},
        {"vfs pack -h", "A container (.vq5) is"},
        {"bundle --help", "The description is JSON"},
        {"digests -h", "A digest list is JSON"},
        {"server --help", "The rules file is JSON"},
        {"server --port 1x --help", "--max-connections N"},
        {"lua-api --help", "registration order"},
    };
    for (const Case& c : cases) {
        const auto run = Vtool(c.args + " 2>/dev/null");
        EXPECT_EQ(run.status, 0) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find("usage: vtool"), std::string::npos) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.mentions), std::string::npos) << c.args << ": " << run.out;
    }
}

// A command line that does not fit exits 2 and names what is wrong; numbers are read whole.
TEST_F(VtoolCommandLine, UsageErrorsExit2NamingTheOption) {
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"", "usage: vtool <command>"},
        {"frobnicate", "unknown command 'frobnicate'"},
        {"server --port 1x", "--port needs a whole number from 0 to 65535, not '1x'"},
        {"server --port abc", "--port needs a whole number from 0 to 65535, not 'abc'"},
        {"server --port 70000", "--port needs a whole number from 0 to 65535"},
        {"server --port", "--port needs a value"},
        {"server --lifetime 0", "--lifetime needs a whole number from 1"},
        {"server --max-connections 2.5", "--max-connections needs a whole number"},
        {"server --host 10.0.0.1", "--host 10.0.0.1 is not a loopback address"},
        {"server --loud", "unknown option --loud"},
        {"lua-api a.md b.md", "lua-api takes at most the file to write"},
    };
    for (const Case& c : cases) {
        const auto run = Vtool(c.args);
        EXPECT_EQ(run.status, 2) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
        EXPECT_EQ(run.out.find("stoi"), std::string::npos) << c.args << ": " << run.out;
    }
}

// A bad rules file stops the server before it listens, naming the file and where the fault lies.
TEST_F(VtoolCommandLine, ServerRepliesFileErrorsNameTheFileAndPlace) {
    struct Case {
        std::string rules, message;
    };
    const Case cases[] = {
        {"", "rules.json: line 1, column 1: not valid JSON (the file is empty)"},
        {"{\"rules\": [\n  {\"msgID\": 1,}\n]}", "rules.json: line 2, column 15: not valid JSON"},
        {"[]", "rules.json: the rules file must be a JSON object"},
        {R"({"echo": "yes"})", "rules.json: \"echo\" must be true or false"},
        {R"({"rules": {}})", "rules.json: \"rules\" must be an array"},
        {R"({"rules": [{"msgID": "100"}]})", "rules.json: rule 1: \"msgID\" must be a 32-bit whole number"},
        {R"({"rules": [{}, {"replies": [{"msgID": 1}, {"flag": 300}]}]})",
         "rules.json: rule 2, reply 2: \"flag\" must be a whole number from 0 to 255"},
        {R"({"rules": [{"replies": [{"data": 5}]}]})", "rule 1, reply 1: \"data\" must be a text"},
        {R"({"rules": [{"close": 1}]})", "rule 1: \"close\" must be true or false"},
    };
    for (const Case& c : cases) {
        Write("rules.json", c.rules);
        const auto run = Vtool("server --lifetime 1 --replies " + P("rules.json"));
        EXPECT_EQ(run.status, 1) << c.rules << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.rules << ": " << run.out;
        EXPECT_EQ(run.out.find("listening"), std::string::npos) << c.rules << ": " << run.out;
    }
    const auto missing = Vtool("server --replies " + P("none.json"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot read " + P("none.json")), std::string::npos) << missing.out;
}

}  // namespace
