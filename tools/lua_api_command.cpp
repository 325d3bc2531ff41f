// vtool lua-api: the script API reference, written from the registrations the client runs when it
// starts its Lua state.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "binding/lua_api_catalogue.h"
#include "binding/lua_state.h"
#include "binding/native_modules.h"
#include "frame/script_wrappers.h"
#include "tools/command.h"

namespace {

// Put before the generated Markdown by Reference. This part is written by hand, so a change to the
// signature notation, the plain-table types or the native modules has to be made here too; the
// blank line at the end separates it from the first generated heading.
constexpr const char* kPreamble = R"(# Script API reference

What the client's Lua scripts can reach: every class, function and value the client registers on its
Lua state when the start-up game state creates it, grouped by the folder that registers it. Written by
`vtool lua-api docs/lua-api.md` from the registrations themselves; folders, classes and members come in
registration order. A test fails when this file differs from what the command writes: the descriptions
live in the doc table beside each file's registration function, so change them there and run the
command again.

How to read the tables:

- A method is called on an object, `obj:Name(...)`; a constructor or class function on the class,
  `Class.Name(...)`. A property is read or set on an object, `obj.name`; a class value on the class
  (and read through its objects too). A callback is a property that a script sets to a function (or
  nil), which the client calls.
- Signatures read `(name: type, ...) -> result, ...`; members the client declares straight from its
  C++ functions give the types only, in order.
- Types: `nil`, `boolean`, `integer` (a number with no fraction, in the range of the C++ type),
  `number`, `string` (texts and byte strings alike), `table`, `function`, `any`, or a class by its
  name here (a result of a class is nil when there is no object). `T?` is T or nil, and an optional
  argument at the end may be left out; `T[]` is an array (a table with keys 1 to n); `A|B` is either.
- `Vector2`, `Vector3`, `Vector4`, `Quaternion`, `Color` and `Matrix4x4` values are plain tables
  (`{x=, y=, z=}`, `{r=, g=, b=, a=}`, `{m00=, ..., m33=}`), so a literal serves wherever one is taken.
- Objects that belong to the engine (game objects, components, assets) read as nil once destroyed.

The client also opens native Lua modules, which `require` finds and whose functions are their libraries'
own: `pb` (with `pb.new`, `pb.io`, `pb.conv`, `pb.buffer`, `pb.slice`, `pb.unsafe`), `mmap`, `lpeg`, `bit`,
`socket.core`, `cjson` and `cjson.safe`.

)";

constexpr const char* kUsage = "lua-api [FILE]";

// The exit statuses named here are Run's results: 1 is returned when there are gaps, although the
// reference has been written.
constexpr const char* kHelp = R"(lua-api [FILE]
    Writes the script API reference (Markdown) to FILE, or to standard output without one. It runs the
    registrations the start-up game state runs on a new Lua state and lists every class, grouped by the
    folder that registers it, with its module, base and description and a table of its members: kind,
    read/write access, signature (derived from the C++ types, or given beside a hand-written wrapper)
    and description. Folders, classes and members come in registration order.
    Each entry without a description, each description of nothing registered, and each hand-written
    wrapper without a signature is printed; the reference is still written, and the status is 1.

Exit status: 0 done, 1 failed or the reference has gaps (each named), 2 bad command line.
)";

// What the start-up game state registers on its Lua state: the state's own classes, the native
// modules, and every subsystem's wrappers.
std::string Reference(std::vector<std::string>& problems) {
    // Declared outside the block below because it has to outlive the recording that refers to it
    // and is read after the block ends.
    binding::LuaApiCatalogue catalogue;
    {
        // Started before the state is made, so that what the LuaState constructor registers falls
        // within the recording. At the closing brace the two are destroyed in reverse order, the
        // state first.
        binding::LuaApiCatalogue::Recording recording(catalogue);
        binding::LuaState state;
        // The order of these calls shows in the output, since the reference lists entries in
        // registration order.
        binding::OpenNativeModules(state.L());
        frame::RegisterScriptWrappers(state.L());
    }
    problems = catalogue.Problems();
    return kPreamble + catalogue.Markdown();
}

int Run(const std::vector<std::string>& args) {
    if (args.size() > 1) throw tools::UsageError("lua-api takes at most the file to write");
    std::vector<std::string> problems;
    // The whole text is built before the file is opened, so a registration that throws leaves an
    // existing reference untouched.
    const std::string text = Reference(problems);
    if (args.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        // Binary mode keeps line ends as "\n" on each platform, so that the file can be compared
        // byte for byte with what the command writes.
        std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the check, because buffered text may reach the disk only now; a full disk
        // then shows up as a failed stream and not as a silently shortened file.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + args[0]);
    }
    // Gaps go to stderr, so that standard output holds nothing but Markdown when no file is given.
    for (const std::string& p : problems) std::fprintf(stderr, "vtool lua-api: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

tools::RegisterCommand reg("lua-api", {kUsage, kHelp, Run});

}  // namespace
