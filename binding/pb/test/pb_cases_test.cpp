// Tables of scripts with the exact results or error texts scripts written for the pb API rely on.
#include <google/protobuf/descriptor.pb.h>

#include <vector>

#include "binding/pb/test/pb_test_util.h"

namespace binding::pb::test {
namespace {

const char* kSchema = R"(
syntax = "proto2";
package v;
enum E { ZERO = 0; ONE = 1; TWO = 2; NEG = -1; }
message M {
  optional E e = 1;
  optional int32 i = 2;
  optional string name = 3;
  optional int64 big = 4;
  optional Leaf leaf = 5;
}
message Leaf { optional int32 n = 1 [default = 7]; optional string s = 2 [default = "x"]; }
)";

const char* kRowPrelude = R"lua(
function show(...)
  local out = {}
  for i = 1, select('#', ...) do out[i] = ser((select(i, ...))) end
  return table.concat(out, ', ')
end
function reset()
  for _, o in ipairs{'int64_as_number', 'enum_as_name', 'auto_default_values', 'disable_hooks',
                     'disable_enchooks', 'no_encode_order', 'no_decode_default_message'} do
    pb.option(o)
  end
  pb.defaults('v.Leaf', nil)
end
)lua";

struct Row {
    const char* script;  // the body of a function; its results are compared
    const char* want;    // the results shown by show(), or "error: <message>"
};

class PbCasesTest : public PbTest {
  protected:
    void SetUp() override {
        PbTest::SetUp();
        ASSERT_EQ(Run(kRowPrelude), "");
        Load(kSchema, "v.proto");
    }

    std::string Results(const std::string& script) {
        std::string err = Run("reset() __r = show((function() " + script + "\nend)())");
        // Argument errors carry the caller's position, which says nothing here.
        if (err.rfind("test:", 0) == 0) err.erase(0, err.find(' ') + 1);
        if (!err.empty()) return "error: " + err;
        lua_getglobal(L, "__r");
        std::string r = lua_tostring(L, -1);
        lua_pop(L, 1);
        return r;
    }

    void Check(const std::vector<Row>& rows) {
        for (const Row& r : rows) EXPECT_EQ(Results(r.script), r.want) << r.script;
    }
};

TEST_F(PbCasesTest, Values) {
    Check({
        // Enum numbers are unsigned 64-bit patterns in the string modes.
        {"pb.option('int64_as_string') pb.option('enum_as_value')"
         " return pb.decode('v.M', pb.encode('v.M', {e = -1})).e",
         R"("#18446744073709551615")"},
        {"pb.option('int64_as_string') return pb.enum('v.E', 'NEG')", R"("#18446744073709551615")"},
        {"pb.option('int64_as_hexstring') return pb.enum('v.E', 'NEG')", R"("#0xFFFFFFFFFFFFFFFF")"},
        {"return pb.enum('v.E', 'NEG')", "-1"},
        {"pb.option('int64_as_string') return pb.decode('v.M', '\\8\\2').e, pb.enum('v.E', 'TWO')",
         R"("TWO", 2)"},
        // Enum values wider than 32 bits are named by their low 32 bits.
        {"return pb.decode('v.M', buffer.pack('vv', 8, 2^32 + 2)).e", R"("TWO")"},
        {"return pb.decode('v.M', buffer.pack('vv', 8, 2^32 + 7)).e", "4294967303"},
        // Integer text without digits reads as 0.
        {"return hex(pb.encode('v.M', {i = ''}))", R"("10 00")"},
        {"return hex(pb.encode('v.M', {big = '0x'}))", R"("20 00")"},
        {"return conv.encode_int32('0x'), conv.encode_uint32('0x'), conv.encode_sint64('')", "0, 0, 0"},
        {"return hex(buffer.pack('v', ''))", R"("00")"},
        {"pb.encode('v.M', {i = '0xg'})",
         "error: bad argument #2 to 'encode' (number/'#number' expected for field 'i', got string)"},
        {"return conv.encode_int32('0xg')", "error: integer format error: '0xg'"},
        {"return conv.encode_int32('12a')", "error: integer format error: '12a'"},
        // Enum and field keys: a numeric text selects by number.
        {"return pb.enum('v.E', '1'), pb.enum('v.E', 1), pb.enum('v.E', 'ONE')", R"(1, "ONE", 1)"},
        {"return pb.enum('v.E', '9')", ""},
        {"return pb.field('v.M', '2')", R"("i", 2, "int32", nil, "optional")"},
        {"pb.field('v.M', true)",
         "error: bad argument #2 to 'field' (string/buffer/slice expected, got boolean)"},
        {"pb.field('v.M')", "error: bad argument #2 to 'field' (string/buffer/slice expected, got no value)"},
    });
}

TEST_F(PbCasesTest, TypeFmt) {
    Check({
        // Every format letter that has a type, and back from the type's name.
        {"local out = {}"
         " for l in ('FfIUiXxbtgSsuvyYjJ'):gmatch('.') do"
         "   local name, id = pb.typefmt(l)"
         "   local back, wire = pb.typefmt(name)"
         "   out[#out + 1] = l .. '=' .. name .. id .. '>' .. back .. wire"
         " end"
         " return table.concat(out, ' ')",
         R"("F=double1>F1 f=float2>f5 I=int643>I0 U=uint644>U0 i=int325>i0 X=fixed646>X1 )"
         R"(x=fixed327>x5 b=bool8>b0 t=string9>t2 g=group10>g6 S=message11>!11 s=bytes12>s2 )"
         R"(u=uint3213>u0 v=enum14>v0 y=sfixed3215>y5 Y=sfixed6416>Y1 j=sint3217>j0 J=sint6418>J0")"},
        {"return pb.typefmt('v')", R"("enum", 14)"},
        {"return pb.typefmt('enum')", R"("v", 0)"},
        {"return pb.typefmt('varint')", R"("v", 0)"},
        {"return pb.typefmt('64bit')", R"("q", 1)"},
        {"return pb.typefmt('gstart')", R"("!", 3)"},
        {"return pb.typefmt('gend')", R"("!", 4)"},
        {"return pb.typefmt('32bit')", R"("d", 5)"},
        {"return pb.typefmt('d')", R"("!", -1)"},
        {"return pb.typefmt('v.M')", R"("message", 2)"},
        {"return pb.typefmt('.v.E')", R"("message", 2)"},
        {"return pb.typefmt('message')", R"("!", 11)"},
        {"return pb.typefmt('nothing')", R"("!", 11)"},
        {"pb.typefmt(1)", "error: bad argument #1 to 'typefmt' (string/buffer/slice expected, got number)"},
        {"pb.typefmt(nil)", "error: bad argument #1 to 'typefmt' (string/buffer/slice expected, got nil)"},
        {"pb.typefmt()", "error: bad argument #1 to 'typefmt' (string/buffer/slice expected, got no value)"},
    });
}

TEST_F(PbCasesTest, Decoding) {
    // Built by hand: protoc refuses a field without a type, but a descriptor set may carry one.
    namespace gp = google::protobuf;
    gp::FileDescriptorSet set;
    gp::FileDescriptorProto* file = set.add_file();
    file->set_name("odd.proto");
    file->set_package("odd");
    gp::DescriptorProto* m = file->add_message_type();
    m->set_name("Odd");
    struct {
        const char* name;
        gp::FieldDescriptorProto::Label label;
        bool group;
    } fields[] = {{"g", gp::FieldDescriptorProto::LABEL_OPTIONAL, true},
                  {"test_unknown", gp::FieldDescriptorProto::LABEL_OPTIONAL, false},
                  {"rg", gp::FieldDescriptorProto::LABEL_REPEATED, true},
                  {"bad", gp::FieldDescriptorProto::LABEL_OPTIONAL, false}};
    int number = 0;
    for (const auto& f : fields) {
        gp::FieldDescriptorProto* fd = m->add_field();
        fd->set_name(f.name);
        fd->set_number(++number);
        fd->set_label(f.label);
        if (f.group) {
            fd->set_type(gp::FieldDescriptorProto::TYPE_GROUP);
            fd->set_type_name(".odd.Odd");
        }
    }
    PushString("odd", set.SerializeAsString());
    ASSERT_EQ(Run("assert(pb.load(odd))"), "");
    Check({
        // Groups are not read, and a field of a missing type matches no readable wire type: only
        // data of wire type 6 gets past the check, and fails as of an unknown type.
        {"pb.decode('odd.Odd', '\\11\\12')",
         "error: type mismatch for field 'g' at offset 2, <unknown> expected for type group, got gstart"},
        {"pb.decode('odd.Odd', '\\27\\28')",
         "error: type mismatch for repeated field 'rg' at offset 2, <unknown> expected for type group, got "
         "gstart"},
        {"pb.decode('odd.Odd', '\\16\\1')",
         "error: type mismatch for field 'test_unknown' at offset 2, <unknown> expected for type <unknown>, "
         "got "
         "varint"},
        {"pb.decode('odd.Odd', '\\18\\0')",
         "error: type mismatch for field 'test_unknown' at offset 2, <unknown> expected for type <unknown>, "
         "got "
         "bytes"},
        {"pb.decode('odd.Odd', '\\38\\1')", "error: unknown type <unknown> (0)"},
        {"pb.encode('odd.Odd', {g = {}})", "error: unknown type group"},
        {"pb.encode('odd.Odd', {test_unknown = 1})", "error: unknown type <unknown>"},
        // An unknown varint of any length is skipped whole.
        {"return pb.decode('v.M', '\\120' .. ('\\255'):rep(11) .. '\\1\\26\\1a\\16\\5')",
         R"({i=5,name="a"})"},
        {"return pb.decode('v.M', '\\26\\1a\\120' .. ('\\255'):rep(12))", R"({name="a"})"},
        {"return pb.decode('v.M', '\\120\\1\\16\\5')", "{i=5}"},
        // The defaults table a script gets is its own to edit.
        {"pb.option('use_default_values') local d = pb.defaults('v.Leaf') d.n = 99 d.more = 1"
         " return pb.decode('v.Leaf', ''), pb.defaults('v.Leaf').n",
         R"({n=7,s="x"}, 99)"},
        {"local d = pb.defaults('v.Leaf') d.s = 'edited' pb.option('use_default_values')"
         " return pb.decode('v.M', '\\42\\0')",
         R"({leaf={n=7,s="x"}})"},
        {"pb.option('use_default_values') pb.decode('v.Leaf', '') pb.defaults('v.Leaf').n = 1"
         " return pb.decode('v.Leaf', '\\18\\1y')",
         R"({n=7,s="y"})"},
        {"pb.defaults('v.Leaf', {n = 1, t = {}}) pb.option('use_default_values') return pb.decode('v.Leaf', "
         "'')",
         "{n=1,t={}}"},
        {"pb.option('use_default_metatable') local d = pb.defaults('v.Leaf') d.n = 3"
         " return pb.decode('v.Leaf', '').n",
         "3"},
    });
}

TEST_F(PbCasesTest, ArgumentErrors) {
    Check({
        // A missing argument is "no value".
        {"pb.encode('v.M')", "error: bad argument #2 to 'encode' (table expected, got no value)"},
        {"pb.encode('v.M', nil)", "error: bad argument #2 to 'encode' (table expected, got nil)"},
        {"pb.encode('nope')", "error: bad argument #1 to 'encode' (type 'nope' does not exists)"},
        {"pb.unpack('v.M')",
         "error: bad argument #2 to 'unpack' (string/buffer/slice expected, got no value)"},
        {"buffer.pack('vv', 1)", "error: bad argument #3 to 'pack' (number/string expected, got no value)"},
        {"buffer.pack('vf', 1)",
         "error: bad argument #3 to 'pack' (number/'#number' expected for type 'float', got no value)"},
        // Format errors name their argument.
        {"buffer.pack('S', {})", "error: bad argument #2 to 'pack' (unknown type message)"},
        {"buffer.pack('vg', 1, {})", "error: bad argument #3 to 'pack' (unknown type group)"},
        {"buffer.pack(('('):rep(101))", "error: bad argument #1 to 'pack' (format level overflow)"},
        {"local b = buffer.new() b.pack(b, ('('):rep(101))",
         "error: bad argument #2 to 'pack' (format level overflow)"},
        {"return #buffer.pack(('('):rep(100) .. (')'):rep(100))", "100"},
        {"slice.level(unsafe.slice(unsafe.touserdata('abc'), 3))",
         "error: bad argument #1 to 'level' (unsupport operation for raw mode slice)"},
        {"slice.enter(unsafe.slice(unsafe.touserdata('abc'), 3))",
         "error: unsupport operation for raw mode slice"},
        {"slice.unpack('\\1', 'vz')", "error: bad argument #1 to 'unpack' (invalid formater: 'z')"},
        // Format errors of unpack name argument #1, as its invalid letters do.
        {"local s = slice.new('\\1') slice.unpack(s, '@*')",
         "error: bad argument #1 to 'unpack' (format argument exceed)"},
        {"slice.unpack('\\1\\2', 'c')", "error: bad argument #1 to 'unpack' (format argument exceed)"},
        // Field names and type names are data: a buffer serves as well as a string.
        {"return pb.field('v.M', 'name'), pb.field('v.M', buffer.new('i')), pb.typefmt(buffer.new('varint'))",
         R"("name", "i", "v", 0)"},
        {"slice.unpack(slice.new('\\1'), '#')", "error: bad argument #1 to 'unpack' (invalid formater: '#')"},
        {"slice.new(5)", "error: bad argument #1 to 'new' (string/buffer/slice expected, got number)"},
        {"slice.reset(slice.new('a'), 5)",
         "error: bad argument #2 to 'reset' (string/buffer/slice expected, got number)"},
        // Spaces in an unpack format are skipped; a count of 0 for "c" is an error.
        {"return slice.unpack('\\1', 'v v')", "1, nil"},
        {"return slice.unpack('\\1\\2', ' v  v ')", "1, 2"},
        {"slice.unpack('abc', 'c', 0)", "error: invalid sub string at offset 1"},
        {"slice.unpack('abc', 'c', -1)", "error: invalid sub string at offset 1"},
        {"return slice.unpack('abc', 'c', 2)", R"("ab")"},
        // delete is reset(): it returns the slice.
        {"local s = slice.new('ab') local n = select('#', s:delete()) return n, s:delete() == s, #s",
         "1, true, 0"},
    });
}

TEST_F(PbCasesTest, StateAndFiles) {
    // A descriptor set with one file "w.proto" holding the message w.Other.
    ASSERT_EQ(Run("other = buffer.pack('v(vsvsv(vs))', 10, 10, 'w.proto', 18, 'w', 34, 10, 'Other')"), "");
    Check({
        // Load positions count from the start of the bytes under a slice.
        {"local _, n = pb.load(__schema) local ok, m = pb.load(slice.new('ab' .. __schema, 3)) "
         "return ok, m "
         "- n",
         "true, 2"},
        {"local _, n = pb.load(__schema) local s = slice.new('\\3abc' .. __schema) s:unpack('s')"
         " local ok, m = pb.load(s) return ok, m - n",
         "true, 4"},
        {"return pb.load('\\16\\255\\255\\1\\10\\2\\18\\3')", "false, 8"},
        {"return pb.load(slice.new('xy\\16\\255\\255\\1\\10\\2\\18\\3', 3))", "false, 10"},
        {"return pb.load(buffer.new('\\16\\255\\255\\1\\10\\2\\18\\3'))", "false, 8"},
        // "global" sees the global database as it was when chosen.
        {"local s0 = pb.state(nil)"
         " local viewed = unsafe.use('global')"
         " local before = pb.type('v.M')"
         " local s1 = pb.state(nil)"
         " pb.load(other)"
         " pb.state(s1)"
         " local m, o = pb.type('v.M'), pb.type('w.Other')"
         " unsafe.use('local')"
         " local own = pb.type('v.M')"
         " pb.state(s0)"
         " return viewed, before, m, o, own",
         R"(true, ".v.M", ".v.M", nil, nil)"},
        // The viewed database outlives the state that loaded it.
        {"local s0 = pb.state(nil)"
         " local function elsewhere() pb.load(other) pb.state(nil) end"
         " elsewhere()"
         " unsafe.use('global')"
         " collectgarbage() collectgarbage()"
         " local seen = pb.type('w.Other')"
         " local still = unsafe.use('global')"
         " pb.state(s0)"
         " return seen, still, (pb.type('w.Other'))",
         R"(".w.Other", false, nil)"},
    });
}

}  // namespace
}  // namespace binding::pb::test
