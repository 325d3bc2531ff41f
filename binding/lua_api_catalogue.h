// The catalogue of what scripts can reach, filled by the Registrar as it registers; the script API
// reference (docs/lua-api.md) is written from it.
//
// Nothing is recorded unless a LuaApiCatalogue::Recording is alive on the thread. Then every Registrar
// made on that thread records each class (with its base and the file that registers it), constructor,
// method, class-wide function, property, class-wide value, constant, callback and indexer, and the
// plain values other code puts straight into a class table. Members declared from pointers (Method,
// Property, StaticProperty, Function, Constructor, RegConstant) get their types from the C++ types
// (lua_type_name.h). Descriptions, and the signatures of hand-written wrappers, come from a doc table
// placed beside each file's registration function and handed over with one call:
//
//   using Doc = binding::LuaApiMemberDoc;
//   const binding::LuaApiClassDoc kTcpChannelDocs[] = {
//       {"Network.TcpChannel", "A TCP connection to the game server.",
//        {Doc::Method("Connect", "(host: string, port: integer)", "Starts connecting."),  // hand-written
//         {"Close", "Closes the connection."}}},                                          // from pointers
//   };
//   r.Docs(kTcpChannelDocs);
//
// A signature is "(name: type, ...) -> type, ..." for functions and "function(name: type, ...)" for
// callbacks; a type is a Lua type (nil, boolean, integer, number, string, table, function, any), a
// class's script name, "T?" for T or nil (an optional argument may be left out), "T[]" for an array
// and "A|B" for either.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <lua.hpp>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace binding {

enum class LuaApiKind : std::uint8_t {
    Unset,        // in a doc row: the registration says what the member is
    Constructor,  // Class.Name(...) -> a new object
    Method,       // obj:Name(...)
    Function,     // Class.Name(...)
    Property,     // obj.name
    ClassValue,   // Class.name (also read through instances)
    Callback,     // obj.name = function: the host calls it
    Constant,     // Class.NAME, fixed when registered
    Indexer,      // obj[key] for keys that are not texts
    Field,        // a plain value in the class table
    Preload,      // require(name) runs the opener
};

enum class LuaApiAccess : std::uint8_t { None, ReadWrite, ReadOnly, WriteOnly };

// The parameters and results of a member declared from pointers, by their reference names.
struct LuaApiTypes {
    std::vector<std::string> params;
    std::vector<std::string> results;
};
using LuaApiTypesFn = LuaApiTypes (*)();

// One row of a doc table: a member's description and, for a hand-written wrapper, what it is and its
// signature.
struct LuaApiMemberDoc {
    const char* name;
    const char* text;
    const char* signature = nullptr;
    LuaApiKind kind = LuaApiKind::Unset;

    // The row of a hand-written member of the kind: its name, its signature (a property's or class
    // value's type) and its text.
    template <LuaApiKind K>
    static constexpr LuaApiMemberDoc Of(const char* name, const char* signature, const char* text) {
        return {name, text, signature, K};
    }
    static constexpr auto Constructor = &Of<LuaApiKind::Constructor>;
    static constexpr auto Method = &Of<LuaApiKind::Method>;
    static constexpr auto Function = &Of<LuaApiKind::Function>;
    static constexpr auto Property = &Of<LuaApiKind::Property>;
    static constexpr auto ClassValue = &Of<LuaApiKind::ClassValue>;
    static constexpr auto Callback = &Of<LuaApiKind::Callback>;
    static constexpr LuaApiMemberDoc Indexer(const char* signature, const char* text) {
        return {kIndexerName, text, signature, LuaApiKind::Indexer};
    }
    static constexpr const char* kIndexerName = "[]";
};

// A class's description and its members' rows. A null text adds rows to a class that another file
// describes.
struct LuaApiClassDoc {
    const char* name;  // as the scripts see it: "Network.TcpChannel", "Vector3"
    const char* text;
    std::initializer_list<LuaApiMemberDoc> members;
};

struct LuaApiMember {
    // How it was registered, which decides what its doc row must give.
    enum class Via : std::uint8_t { Function, Var, StaticVar, Indexer, Constant, Field, Preload };
    Via via;
    std::string name;
    LuaApiAccess access = LuaApiAccess::None;
    LuaApiKind kind = LuaApiKind::Unset;  // set when registered from pointers, as a constant or a field
    LuaApiTypesFn types = nullptr;        // set when registered from pointers
    std::string value;                    // a constant's value; a field's Lua type
};

struct LuaApiClass {
    enum class Form : std::uint8_t { Class, StaticClass, Module, Preload };
    std::string name;    // "Network.TcpChannel"; "" for the globals' own members
    std::string module;  // the enclosing module, "" for the globals
    std::string base;    // the base class's script name, "" for none
    Form form = Form::Class;
    std::vector<std::string> files;  // the files that register it, relative to the source root
    std::vector<LuaApiMember> members;
};

class LuaApiCatalogue {
  public:
    // While alive, every Registrar made on this thread records into the catalogue. Not nested.
    class Recording {
      public:
        explicit Recording(LuaApiCatalogue& catalogue);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
    };
    // The catalogue being filled on this thread, or null.
    static LuaApiCatalogue* Current();

    // ---- Recording (the Registrar calls these) ----
    void BeginOwner(const std::string& name, const std::string& module, LuaApiClass::Form form,
                    const std::string& base, const char* file);
    void AddMember(const std::string& owner, LuaApiMember member);
    // The member just added was declared from pointers: what it is and where its types come from.
    void DeriveLast(const std::string& owner, LuaApiKind kind, LuaApiTypesFn types);
    // A constant whose value is on top of L's stack.
    void AddConstant(const std::string& owner, const char* name, LuaApiTypesFn types, lua_State* L);
    // Records the string keys of the class table on top of L's stack that nothing registered, as fields.
    void AddUnregisteredFields(const std::string& owner, lua_State* L);
    void AddDocs(std::span<const LuaApiClassDoc> docs, const char* file);

    // ---- Reading ----
    // Classes in registration order; members in registration order.
    const std::vector<LuaApiClass>& classes() const { return classes_; }
    // The description given for a class or member, "" for none.
    std::string TextOf(const std::string& owner, const std::string& member = {}) const;
    // The kind shown for a member: derived, else its doc row's.
    LuaApiKind KindOf(const LuaApiClass& owner, const LuaApiMember& member) const;
    // The signature shown for a member: derived from its types, else its doc row's.
    std::string SignatureOf(const LuaApiClass& owner, const LuaApiMember& member) const;
    // What keeps the reference from being whole: entries without a description, descriptions of
    // nothing registered, hand-written members without a signature, derived ones given one, classes
    // named in types that are not registered. Each names the file to mend.
    std::vector<std::string> Problems() const;
    // The reference's body: the classes grouped by the top folder of the file that first registers
    // them, folders and classes in registration order, each with its module, base, description and a
    // table of its members.
    std::string Markdown() const;

  private:
    struct Doc {
        std::string text, signature;
        LuaApiKind kind = LuaApiKind::Unset;
        std::string file;
        int given = 0;
    };
    LuaApiClass& Owner(const std::string& name);
    const Doc* FindDoc(const std::string& owner, const std::string& member) const;
    std::vector<LuaApiClass> classes_;
    std::map<std::string, std::size_t> byName_;
    std::map<std::string, Doc> classDocs_;
    std::map<std::pair<std::string, std::string>, Doc> memberDocs_;
    std::pair<std::size_t, std::size_t> last_{static_cast<std::size_t>(-1), 0};  // the member just added
};

}  // namespace binding
