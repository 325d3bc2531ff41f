/*
 * Checks the message record that pairs a kind, e, with a parameter, from the host and from
 * scripts. The host test covers the conversion from std::any, which gives null for anything but a
 * record. The script test builds records through the registered wrappers and reads them back.
 */
#include "core/message_struct.h"

#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "core/message_struct_lua.h"

namespace {

using core::MessageStruct;

TEST(MessageStructTest, ConvertToObjAcceptsOnlyMessageStructs) {
    struct Derived : MessageStruct {
        using MessageStruct::MessageStruct;
    };
    // std::any matches the exact type stored in it, so the derived record goes in as a pointer to
    // the base.
    std::shared_ptr<MessageStruct> derived = std::make_shared<Derived>(MessageStruct::Message::Copy, nullptr);
    EXPECT_EQ(MessageStruct::ConvertToObj(std::any(derived)), derived);
    EXPECT_EQ(MessageStruct::ConvertToObj(std::any(42)), nullptr);
    EXPECT_EQ(MessageStruct::ConvertToObj(std::any()), nullptr);
    MessageStruct plain(nullptr);
    EXPECT_EQ(plain.e, MessageStruct::Message::None);
    EXPECT_EQ(plain.param, nullptr);
}

TEST(MessageStructTest, ScriptsBuildReadAndConvertRecords) {
    binding::LuaState lua;
    core::RegisterMessageStructWrappers(lua.L());
    // A table as the only argument is taken as the parameter, and the kind is then None. An array
    // keeps its order and the types of its elements, and a record inside it comes back equal to
    // the one put in.
    lua.DoString(
        "local M = MessageStruct.Message\n"
        "assert(M.None == 0 and M.ZipError == 9 and M.Copy == 17 and M.CopySucc == nil)\n"
        "local m = MessageStruct.New(M.DownloadFailed, {'a', 2, true})\n"
        "assert(m.e == 8)\n"
        "local p = m.param\n"
        "assert(#p == 3 and p[1] == 'a' and p[2] == 2 and p[3] == true)\n"
        "m.e = M.Finish; assert(m.e == 12)\n"
        "m.param = nil; assert(m.param == nil)\n"
        "local only = MessageStruct.New({m})\n"
        "assert(only.e == M.None and only.param[1] == m)\n"
        "assert(MessageStruct.ConvertToObj(m) == m)\n"
        "assert(MessageStruct.ConvertToObj({}) == nil and MessageStruct.ConvertToObj(5) == nil)\n",
        "message_struct");
    // The parameter must be a table; a plain text raises an error.
    EXPECT_THROW(lua.DoString("MessageStruct.New(1, 'not an array')", "bad"), binding::LuaError);
}

}  // namespace
