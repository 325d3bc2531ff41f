// Test fixture for the pb modules: a fresh Lua state with every pb opener, Lua helpers for
// comparing values, and protoc run into a temporary folder for schemas and golden bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>

#include "binding/pb/lua_pb.h"

namespace binding::pb::test {

// ser turns values into text with sorted keys, so tables compare by content. Strings are quoted,
// which keeps 5 and '5' apart. Nil entries leave no trace, so {1, nil} equals {1}; count with
// select('#', ...) where that matters. Errors use level 2 to point at the calling line of the
// test.
inline const char* kLuaPrelude = R"lua(
pb = package.loaded.pb
function ser(v)
  if type(v) == 'string' then return string.format('%q', v) end
  if type(v) ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local out = {}
  for _, k in ipairs(keys) do
    out[#out + 1] = (type(k) == 'string' and k or '[' .. tostring(k) .. ']') .. '=' .. ser(v[k])
  end
  return '{' .. table.concat(out, ',') .. '}'
end
function eq(got, want, what)
  local g, w = ser(got), ser(want)
  if g ~= w then error((what or 'value') .. ': got ' .. g .. ', want ' .. w, 2) end
end
function errof(f, ...)
  local ok, e = pcall(f, ...)
  if ok then error('expected an error', 2) end
  return e
end
function hex(s) return pb.tohex(s) end
function bytes(h) return pb.fromhex(h) end
)lua";

// GoogleTest builds a new fixture for each test, so options, types and globals set in one test
// can't reach another.
class PbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        struct Opener {
            const char* name;
            lua_CFunction fn;
        };
        const Opener openers[] = {{"pb.new", luaopen_pb_new},
                                  {"pb.io", luaopen_pb_io},
                                  {"pb.conv", luaopen_pb_conv},
                                  {"pb.buffer", luaopen_pb_buffer},
                                  {"pb.slice", luaopen_pb_slice},
                                  {"pb.unsafe", luaopen_pb_unsafe},
                                  {"pb", luaopen_pb}};
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "loaded");
        for (const Opener& o : openers) {
            // The opener must leave exactly one value, the module, on top of the stack. That puts
            // package.loaded at -2 for the next call, which stores the module where require looks
            // first.
            ASSERT_EQ(o.fn(L), 1);
            lua_setfield(L, -2, o.name);
        }
        lua_pop(L, 2);
        // The prelude reads package.loaded.pb, so it can run only after the openers. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_EQ(Run(kLuaPrelude), "");
        ASSERT_EQ(Run("buffer = require 'pb.buffer'; slice = require 'pb.slice'; conv = require 'pb.conv';"
                      "pbio = require 'pb.io'; unsafe = require 'pb.unsafe'"),
                  "");
    }
    void TearDown() override {
        lua_close(L);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Runs a chunk; returns "" or the error message.
    std::string Run(const std::string& code) {
        // Restoring this height drops an error message left on the stack, so a failed chunk
        // doesn't disturb later calls.
        int top = lua_gettop(L);
        std::string err;
        // A syntax error and a runtime error both leave their message on top; the call is made
        // only if the chunk loaded.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0)) {
            err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
        }
        lua_settop(L, top);
        return err;
    }

    // Runs a chunk and returns its single result converted with ser().
    std::string Eval(const std::string& code) {
        // The code is wrapped in a function, so it needs its own return, and it must not end in a
        // line comment, which would swallow the closing 'end'.
        std::string err = Run("__result = ser((function() " + code + " end)())");
        if (!err.empty()) return "ERROR: " + err;
        lua_getglobal(L, "__result");
        // The text is copied before the pop, after which Lua no longer guarantees the pointer.
        std::string r = lua_tostring(L, -1);
        lua_pop(L, 1);
        return r;
    }

    const std::string& Dir() {
        if (dir_.empty()) {
            // mkdtemp replaces the X's in place, so this has to be a writable array.
            char tmpl[] = "/tmp/pb_test_XXXXXX";
            const char* d = mkdtemp(tmpl);
            EXPECT_NE(d, nullptr);
            dir_ = d ? d : "/tmp";
        }
        return dir_;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Compiles a .proto text into serialized FileDescriptorSet bytes.
    std::string Compile(const std::string& proto, const std::string& name = "t.proto") {
        // The temporary stream is closed at the end of the statement, so protoc sees the whole
        // text.
        std::ofstream(Dir() + "/" + name) << proto;
        std::string out = Dir() + "/" + name + ".pb";
        std::string cmd =
            "protoc -I" + Dir() + " --descriptor_set_out=" + out + " " + Dir() + "/" + name + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadFile(out);
    }

    // Compiles and loads a schema into the current pb state.
    void Load(const std::string& proto, const std::string& name = "t.proto") {
        // The bytes go in through a global because serialized data can't be pasted into Lua
        // source. A failed ASSERT leaves only this function; the calling test goes on.
        PushString("__schema", Compile(proto, name));
        ASSERT_EQ(Run("local ok, pos = pb.load(__schema) assert(ok, 'load failed at ' .. tostring(pos))"),
                  "");
    }

    // protoc --encode of a text-format message of the last compiled file.
    std::string Encode(const std::string& type, const std::string& text,
                       const std::string& name = "t.proto") {
        // protoc reads the schema from Dir() again, so Compile or Load must have written that name
        // before.
        std::ofstream(Dir() + "/in.txt") << text;
        std::string cmd = "protoc -I" + Dir() + " --encode=" + type + " " + Dir() + "/" + name + " < " +
                          Dir() + "/in.txt > " + Dir() + "/out.bin";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadFile(Dir() + "/out.bin");
    }

    void PushString(const char* global, const std::string& bytes) {
        // The explicit length keeps zero bytes inside the data.
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, global);
    }

    lua_State* L = nullptr;

  private:
    // Stays empty until a test first asks for Dir(), so tests without files create no folder.
    std::string dir_;
};

}  // namespace binding::pb::test
