// Encoding and decoding through pb.encode / pb.decode / pb.pack / pb.unpack.
#include "binding/pb/test/pb_test_util.h"

namespace binding::pb::test {
namespace {

// Expected bytes in the tests follow from these field numbers: a tag is number * 8 + wire type, so
// Node's name is 0A, next is 12 and kids is 1A. Renumbering a field breaks those literals. Node
// contains itself, which the nesting and cycle cases need, and plain has no declared default, so
// it stays absent where its neighbours are filled in.
const char* kProto2 = R"(
syntax = "proto2";
package t;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Scalars {
  optional double d = 1;      optional float f = 2;      optional int64 i64 = 3;
  optional uint64 u64 = 4;    optional int32 i32 = 5;    optional fixed64 f64 = 6;
  optional fixed32 f32 = 7;   optional bool b = 8;       optional string s = 9;
  optional bytes by = 12;     optional uint32 u32 = 13;  optional Color e = 14;
  optional sfixed32 sf32 = 15; optional sfixed64 sf64 = 16;
  optional sint32 s32 = 17;   optional sint64 s64 = 18;
}
message Node { optional string name = 1; optional Node next = 2; repeated Node kids = 3; }
message Defaults {
  optional int32 n = 1 [default = 777];  optional bool flag = 2 [default = true];
  optional string s = 3 [default = "hi"]; optional Color c = 4 [default = BLUE];
  optional double x = 5 [default = 1.5];  optional int32 plain = 6;
  repeated int32 list = 7;               optional Leaf leaf = 8;
}
message Leaf { optional int32 v = 1 [default = 3]; repeated int32 w = 2; }
message Lists {
  repeated int32 unpacked = 1;  repeated int32 packed = 2 [packed = true];
  repeated string names = 3;    repeated Color colors = 4 [packed = true];
  repeated Node nodes = 5;
}
)";

// ids is packed because proto3 packs numeric lists by default, while raw opts out, so the same
// list takes two encodings. maybe carries the optional keyword, which proto3 treats as a oneof of
// one member. A map field travels as repeated entry messages with key = 1 and value = 2, which is
// why map errors name a field 'key'.
const char* kProto3 = R"(
syntax = "proto3";
package p3;
enum Kind { NONE = 0; ONE = 1; }
message Item {
  int32 id = 1;
  string name = 2;
  Kind kind = 3;
  repeated int32 ids = 4;
  repeated int32 raw = 5 [packed = false];
  map<string, int32> counts = 6;
  map<int32, Item> children = 7;
  oneof choice { string text = 8; int64 big = 9; }
  Item sub = 10;
  optional int32 maybe = 11;
  double ratio = 12;
}
)";

// Each script returns its error text through Run, so an empty string means that its assertions
// held. Options set in a script stay in force for the statements after them, so the order of
// statements inside a script matters.
class PbCodecTest : public PbTest {
  protected:
    void SetUp() override {
        // The test framework calls just this override, so the base set-up happens only through
        // this call, and it has to precede the loads.
        PbTest::SetUp();
        // The file names given here are the ones the golden tests hand to Encode to pick the
        // schema.
        Load(kProto2, "t.proto");
        Load(kProto3, "p3.proto");
    }
};

TEST_F(PbCodecTest, ScalarsMatchProtocBytesBothWays) {
    // The text format uses octal escapes and the Lua script decimal ones: \303\251 and \195\169
    // are the same two UTF-8 bytes. The fractions are exact in binary, so even the float field
    // compares equal after decoding.
    const char* text =
        "d: 1.5 f: 2.5 i64: -1234567890123 u64: 12345678901234 i32: -7 f64: 99 f32: 4000000000 b: true "
        "s: \"h\\303\\251llo\" by: \"\\001\\002\" u32: 4294967295 e: BLUE sf32: -3 sf64: -4 s32: -123 "
        "s64: -1234567890123";
    PushString("golden", Encode("t.Scalars", text, "t.proto"));
    // Lua leaves the traversal order of a table open, so encode_order is needed before bytes can
    // be compared with the golden ones. The second decode names the type with a leading dot, which
    // selects the same type.
    EXPECT_EQ(Run(R"lua(
    local v = {d = 1.5, f = 2.5, i64 = -1234567890123, u64 = 12345678901234, i32 = -7, f64 = 99,
               f32 = 4000000000, b = true, s = 'h\195\169llo', by = '\1\2', u32 = 4294967295, e = 'BLUE',
               sf32 = -3, sf64 = -4, s32 = -123, s64 = -1234567890123}
    pb.option('encode_order')
    eq(hex(pb.encode('t.Scalars', v)), hex(golden), 'encoded')
    eq(pb.decode('t.Scalars', golden), v, 'decoded')
    pb.option('enum_as_value')
    eq(pb.decode('.t.Scalars', golden).e, 2, 'enum as value')
  )lua"),
              "");
}

TEST_F(PbCodecTest, Proto3MessageMatchesProtocBytesBothWays) {
    // Each map holds a single entry, since the order of map entries is not fixed and more of them
    // could make the byte comparison unstable.
    PushString(
        "golden",
        Encode("p3.Item",
               "id: 300 name: \"n\" kind: ONE ids: [1, 2, 300] raw: [7] counts { key: \"k\" value: 9 } "
               "children { key: 4 value { id: 5 } } text: \"t\" sub { name: \"s\" } ratio: 0.5",
               "p3.proto"));
    // Under the auto mode a proto3 type gets its defaults filled in, so they are switched off to
    // keep the decoded table equal to v. The key choice is added only after encoding: it is no
    // field but the oneof's name, which the decoder sets to the member it read.
    EXPECT_EQ(Run(R"lua(
    local v = {id = 300, name = 'n', kind = 'ONE', ids = {1, 2, 300}, raw = {7}, counts = {k = 9},
               children = {[4] = {id = 5}}, text = 't', sub = {name = 's'}, ratio = 0.5}
    pb.option('encode_order')
    eq(hex(pb.encode('p3.Item', v)), hex(golden), 'encoded')
    pb.option('no_default_values')
    v.choice = 'text'
    eq(pb.decode('p3.Item', golden), v, 'decoded')
  )lua"),
              "");
}

TEST_F(PbCodecTest, Int64FormsFollowTheOption) {
    // Each case holds an option, the input and the expected result. As numbers, 64 one bits read
    // back as -1. In string mode small values stay numbers: 4294967295 does, while 4294967296
    // comes back as '#4294967296'. Large inputs are written as text because a double holds
    // integers exactly only up to 2^53, and 12345678901234567 lies beyond that.
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {'int64_as_number', {u64 = '#18446744073709551615', i64 = 5}, {u64 = -1, i64 = 5}},
      {'int64_as_string', {u64 = '#18446744073709551615', i64 = '#-12345678901234567', u32 = 4294967295},
                          {u64 = '#18446744073709551615', i64 = '#-12345678901234567', u32 = 4294967295}},
      {'int64_as_string', {i64 = -5, s64 = 2147483648}, {i64 = -5, s64 = 2147483648}},
      {'int64_as_string', {i64 = 4294967296}, {i64 = '#4294967296'}},
      {'int64_as_hexstring', {f64 = '#0x1234567890ABCDEF', sf64 = '#-0x10000000000'},
                             {f64 = '#0x1234567890ABCDEF', sf64 = '#-0x10000000000'}},
    }
    for i, c in ipairs(cases) do
      pb.option(c[1])
      eq(pb.decode('t.Scalars', pb.encode('t.Scalars', c[2])), c[3], 'case ' .. i)
    end
  )lua"),
              "");
}

TEST_F(PbCodecTest, IntegerInputForms) {
    // A negative int32 is sign-extended to 64 bits before it is written. At 7 bits a byte, -1
    // takes nine FF bytes for 63 bits and a final 01, after the tag 28 (5 * 8). Wider input keeps
    // its low 32 bits, so 2^32 + 5 encodes as 5, and '#-1' has the same 64-bit pattern as the
    // largest unsigned value.
    EXPECT_EQ(Run(R"lua(
    local function one(field, v) return hex(pb.encode('t.Scalars', {[field] = v})) end
    eq(one('u64', '#-1'), one('u64', '#18446744073709551615'))
    eq(one('i32', '0x2A'), one('i32', 42))
    eq(one('i32', '#+-0x2A'), one('i32', -42))
    eq(one('i32', 4294967296 + 5), one('i32', 5), 'truncated to 32 bits')
    eq(one('i32', -1), '28 FF FF FF FF FF FF FF FF FF 01', 'negative int32 takes 10 bytes')
    eq(one('i32', 3.9), one('i32', 3), 'truncated toward zero')
    eq(one('d', '2.5'), one('d', 2.5), 'numeric string for double')
  )lua"),
              "");
}

TEST_F(PbCodecTest, EncodeErrorsNameTheField) {
    // Messages are searched as plain text, because characters such as parentheses are special in
    // Lua patterns. The separate pcall checks the function name in an argument error: Lua takes it
    // from the calling code, so the call sits in a Lua function and its result goes through a
    // local, as a tail call can lose the name. The table that contains itself must hit the depth
    // limit instead of exhausting the stack.
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {'t.Scalars', {i32 = 'x'}, "number/'#number' expected for field 'i32', got string"},
      {'t.Scalars', {d = {}}, "number/'#number' expected for field 'd', got table"},
      {'t.Scalars', {s = 1}, "string expected for field 's', got number"},
      {'t.Node', {next = 1}, "table expected at field 'next', got number"},
      {'t.Lists', {names = 'x'}, "table expected at field 'names', got string"},
      {'t.Scalars', {e = true}, "number/string expected at enum field 'e', got boolean"},
      {'t.Scalars', {e = 'PINK'}, "can not encode unknown enum 'PINK' at field 'e'"},
      {'t.Scalars', {i32 = 1e300}, 'number has no integer representation'},
      {'p3.Item', {counts = {[1] = 2}}, "string expected for field 'key', got number"},
      {'nope', {}, "type 'nope' does not exists"},
      {'t.Node', 5, 'table expected, got number'},
    }
    local ok, e = pcall(function() local r = pb.encode('t.Scalars', {i32 = 'x'}) return r end)
    assert(e:find("bad argument #2 to 'encode' (number/'#number'", 1, true), e)
    for i, c in ipairs(cases) do
      local e = errof(pb.encode, c[1], c[2])
      if not e:find(c[3], 1, true) then error('case ' .. i .. ': ' .. e) end
    end
    local loop = {} loop.next = loop
    assert(errof(pb.encode, 't.Node', loop):find('nesting too deep'), 'a cycle is an error, not a crash')
  )lua"),
              "");
}

TEST_F(PbCodecTest, DecodeErrorsGiveOffsets) {
    // Offsets are 1-based and count from the start of the whole input, even inside nested
    // messages. In 18 2 8 1 the inner tag 8 is byte 3, so the mismatch is reported at 4, just past
    // that tag. The loop wraps a message in field next 150 times from the inside out, to exceed
    // the depth limit. Cut to 60 bytes, the same data fails because the outer length promises more
    // than is left.
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {'t.Node', '\8\1', "type mismatch for field 'name' at offset 2, bytes expected for type string, got varint"},
      {'t.Node', '\10\10', 'unfinished bytes (len 10 at offset 3)'},
      {'t.Node', '\10\255', 'invalid bytes length: 0 (at offset 2)'},
      {'t.Node', '\18\2\8\1', "type mismatch for field 'name' at offset 4"},
      {'t.Node', '\26\0\29\1\2\3\4', "type mismatch for repeated field 'kids' at offset 4, bytes expected for type message, got 32bit"},
      {'t.Scalars', '\40\255', 'invalid varint value at offset 2'},
      {'t.Scalars', '\61\1\2', 'invalid fixed32 value at offset 2'},
      {'t.Scalars', '\9\1', 'invalid fixed64 value at offset 2'},
      {'t.Lists', '\18\2\1', 'unfinished bytes (len 2 at offset 3)'},
      {'t.Lists', '\18\1\255', 'invalid varint value at offset 3'},
      {'t.Lists', '\21\0\0\0\0', "type mismatch for packed repeated field 'packed' at offset 2, varint expected for type int32, got 32bit"},
      {'p3.Item', '\48\1', "type mismatch for repeated field 'counts' at offset 2, bytes expected for type message, got varint"},
    }
    for i, c in ipairs(cases) do
      local e = errof(pb.decode, c[1], c[2])
      if not e:find(c[3], 1, true) then error('case ' .. i .. ': ' .. e) end
    end
    local s = ''
    for i = 1, 150 do s = buffer.pack('vs', 18, s) end
    assert(errof(pb.decode, 't.Node', s):find('nesting too deep'))
    local ok = pcall(pb.decode, 't.Node', s:sub(1, 60))  -- truncated nesting is an error too
    assert(not ok)
  )lua"),
              "");
}

TEST_F(PbCodecTest, UnknownFieldsAndTagsAreSkipped) {
    // A damaged value raises an error only in a field the type knows; here the tags are unknown or
    // broken and the result is an empty table. 113 is field 14 with a 64-bit value that is absent,
    // 200 1 is field 25 (200 = 25 * 8), and the last input is a tag of 11 bytes, one more than a
    // varint may have. A lone 200 announces another byte that never comes, so decoding stops and
    // keeps what it has read.
    EXPECT_EQ(Run(R"lua(
    for _, data in ipairs{'\113', '\117\1\1\1\1', '\51\1\2\3\4\52', '\200\1\0', '\128\128\128\128\128\128\128\128\128\128\1'} do
      eq(pb.decode('t.Node', data), {}, pb.tohex(data))
    end
    eq(pb.decode('t.Node', '\10\1a\200'), {name = 'a'}, 'a truncated tag ends the message')
    eq(pb.decode('t.Node'), {}, 'no data')
  )lua"),
              "");
}

TEST_F(PbCodecTest, RepeatedPackedAndUnpackedDecodeAlike) {
    // In the expected bytes, unpacked repeats its tag 08 for each element, while packed writes 12
    // once, then the length 03 and the values. The decoder goes by the wire type it meets, not by
    // the declaration: 10 2 1 2 is a packed run for the unpacked field, and 16 7 16 8 gives the
    // packed field single values.
    EXPECT_EQ(Run(R"lua(
    local v = {unpacked = {1, 2, 3}, packed = {1, 2, 3}, names = {'a', '', 'b'}, colors = {'RED', 'BLUE'},
               nodes = {{name = 'x'}, {}}}
    pb.option('encode_order')
    local s = pb.encode('t.Lists', v)
    eq(hex(s), '08 01 08 02 08 03 12 03 01 02 03 1A 01 61 1A 00 1A 01 62 22 02 00 02 2A 03 0A 01 78 2A 00')
    eq(pb.decode('t.Lists', s), v)
    -- each field accepts the other encoding
    eq(pb.decode('t.Lists', '\10\2\1\2\16\7\16\8'), {unpacked = {1, 2}, packed = {7, 8}})
    -- proto2 writes an empty packed array, proto3 leaves it out
    eq(hex(pb.encode('t.Lists', {packed = {}})), '12 00')
    eq(hex(pb.encode('p3.Item', {ids = {}})), '')
    eq(hex(pb.encode('p3.Item', {ids = {1, 2, 3}})), '22 03 01 02 03')
    eq(hex(pb.encode('p3.Item', {raw = {1, 2, 3}})), '28 01 28 02 28 03')
    -- decoding into a table appends to its arrays
    local into = {unpacked = {9}}
    eq(pb.decode('t.Lists', '\8\1', into), {unpacked = {9, 1}})
  )lua"),
              "");
}

TEST_F(PbCodecTest, Proto3ZerosOneofsAndMessages) {
    // A plain proto3 field equal to its zero is left out, since a reader restores it. That would
    // lose information where presence counts, so oneof members and messages are written even when
    // empty. For doubles the bit pattern decides: -0.0 has its sign bit set, the final 80 in
    // little-endian order. When data holds two members of one oneof, both stay in the table and
    // choice tells which came last.
    EXPECT_EQ(Run(R"lua(
    eq(hex(pb.encode('p3.Item', {id = 0, name = '', kind = 'NONE', ratio = 0})), '')
    eq(hex(pb.encode('p3.Item', {ratio = -0.0})), '61 00 00 00 00 00 00 00 80', '-0.0 is written')
    eq(hex(pb.encode('p3.Item', {text = ''})), '42 00', 'oneof members are always written')
    eq(hex(pb.encode('p3.Item', {maybe = 0})), '58 00', 'proto3 optional is a oneof')
    eq(hex(pb.encode('p3.Item', {sub = {}})), '52 00', 'messages are always written')
    pb.option('encode_default_values')
    eq(hex(pb.encode('p3.Item', {id = 0, ids = {}})) ~= '', true)
    pb.option('no_encode_default_values')
    local t = pb.decode('p3.Item', '\66\1x\72\5')
    eq({t.text, t.big, t.choice}, {'x', 5, 'big'}, 'oneof name names the last member read')
  )lua"),
              "");
}

TEST_F(PbCodecTest, MapsEncodeAndRestoreZeroEntries) {
    // An entry with a zero key and value shrinks to 32 00, so the decoder has to put the missing
    // halves back, even with defaults switched off; otherwise the entry would vanish or lack a
    // key. The round trip compares tables and not bytes, because the order of entries is open.
    EXPECT_EQ(Run(R"lua(
    pb.option('no_default_values')
    local v = {counts = {a = 1, b = 0, [''] = 5}, children = {[3] = {name = 'c'}, [0] = {}}}
    local t = pb.decode('p3.Item', pb.encode('p3.Item', v))
    eq(t, v)
    eq(pb.decode('p3.Item', '\50\0'), {counts = {[''] = 0}})
    eq(hex(pb.encode('p3.Item', {counts = {[''] = 0}})), '32 00', 'zero key and value are left out')
    eq(hex(pb.encode('p3.Item', {children = {[1] = {}}})), '3A 02 08 01', 'so is an empty message value')
  )lua"),
              "");
}

TEST_F(PbCodecTest, DefaultModes) {
    // Auto picks the mode by syntax: proto3 types get values, proto2 types get none. Filling in
    // default messages recurses, so Node, which contains itself, ends at the depth limit. In
    // metatable mode the table itself stays empty and reads fall through, hence the rawget check.
    // A defaults table is built once, so after enum_as_value it must be dropped with nil before
    // kind turns from 'NONE' into 0. Default arrays have their own switch and appear even under
    // no_default_values.
    EXPECT_EQ(Run(R"lua(
    local full = {n = 777, flag = true, s = 'hi', c = 'BLUE', x = 1.5}
    eq(pb.decode('t.Defaults', ''), {}, 'proto2 under auto')
    pb.option('use_default_values')
    eq(pb.decode('t.Defaults', ''), full)
    eq(pb.decode('t.Defaults', '\8\5'), {n = 5, flag = true, s = 'hi', c = 'BLUE', x = 1.5})
    eq(pb.decode('t.Defaults', '', {}), {}, 'a caller table gets no defaults')
    pb.option('decode_default_array') pb.option('decode_default_message')
    eq(pb.decode('t.Defaults', ''), {n = 777, flag = true, s = 'hi', c = 'BLUE', x = 1.5, list = {}, leaf = {v = 3, w = {}}})
    assert(errof(pb.decode, 't.Node', ''):find('nesting too deep'), 'a self-containing type is an error, not a crash')
    pb.option('no_decode_default_array') pb.option('no_decode_default_message')
    pb.option('use_default_metatable')
    local t = pb.decode('t.Defaults', '')
    eq({rawget(t, 'n'), t.n, t.c}, {nil, 777, 'BLUE'})
    assert(getmetatable(t) == pb.defaults('t.Defaults'))
    pb.option('auto_default_values')
    eq(pb.decode('p3.Item', ''), {id = 0, name = '', kind = 'NONE', ratio = 0, ids = {}, raw = {}, counts = {}, children = {}})
    pb.option('enum_as_value')
    pb.defaults('p3.Item', nil)  -- the cached table keeps the options it was built with
    eq(pb.decode('p3.Item', '').kind, 0)
    pb.option('no_default_values')
    eq(pb.decode('p3.Item', ''), {})
    pb.option('decode_default_array')
    eq(pb.decode('t.Defaults', ''), {list = {}})
  )lua"),
              "");
}

TEST_F(PbCodecTest, DefaultsTablesAndArrayMetatables) {
    // The handed-out table is its own __index, so it can serve as a metatable, and editing it does
    // not change what decoding copies. Storing a table returns the previous one and replaces the
    // schema's defaults completely: after {n = 1}, a decoded message has no flag or s. Table
    // entries are copied by reference, so decoded messages share the same leaf. The names '*array'
    // and '*map' address the metatables given to decoded lists and maps instead of a type.
    EXPECT_EQ(Run(R"lua(
    pb.option('use_default_values')
    eq(pb.decode('t.Defaults', '').n, 777)
    local d = pb.defaults('t.Defaults')
    eq(d.n, 777) assert(d.__index == d)
    d.n = 778
    eq(pb.decode('t.Defaults', '').n, 777, 'edits of the handed-out defaults table stay out of decoded tables')
    d.n = 777
    pb.option('auto_default_values')
    assert(pb.defaults('t.Defaults') == d, 'cached')
    local mine = {n = 1}
    assert(pb.defaults('t.Defaults', mine) == d)
    pb.option('use_default_values')
    eq(pb.decode('t.Defaults', ''), {n = 1}, 'a stored table is copied from')
    local odd = {s = '\0"\\]]\n', x = -0.25, flag = false}
    pb.defaults('t.Defaults', odd)
    eq(pb.decode('t.Defaults', ''), odd, 'any string survives the copy')
    local shared = {}
    pb.defaults('t.Defaults', {leaf = shared})
    assert(pb.decode('t.Defaults', '').leaf == shared, 'non-constant entries are copied too')
    assert(errof(pb.defaults, 'nope'):find('type not found'))
    local amt = pb.defaults('*array')
    local mmt = pb.defaults('*map', {kind = 'map'})
    eq(mmt, nil, 'no previous map metatable')
    local t = pb.decode('p3.Item', '\32\1\50\0')
    assert(getmetatable(t.ids) == amt and getmetatable(t.counts).kind == 'map')
    assert(getmetatable(t.raw) == amt, 'default arrays too')
    pb.defaults('*arr', false)
    assert(getmetatable(pb.decode('p3.Item', '\32\1').ids) == nil)
  )lua"),
              "");
}

TEST_F(PbCodecTest, DecodeHooksRunPostOrderAndReplace) {
    // These types have no package, so the hooks below register under bare names such as 'Phone'.
    Load(R"(
    syntax = "proto2";
    message Person { optional string name = 1; repeated Phone phones = 2; }
    message Phone { optional string number = 1; optional Type type = 2; }
    enum Type { HOME = 0; WORK = 1; }
  )",
         "person.proto");
    // A hook runs once its value is complete, so the inner ones come first: Type and Phone for the
    // first phone, Phone alone for the second, which has no type, then Person. A returned value
    // replaces the decoded one, while returning nothing keeps it along with edits made in place.
    // The last hook clears the schema in the middle of a decode, and its own error must still
    // reach the caller.
    EXPECT_EQ(Run(R"lua(
    local data = pb.encode('Person', {name = 'a', phones = {{number = '1', type = 'WORK'}, {number = '2'}}})
    local calls = {}
    pb.hook('Type', function(v) calls[#calls + 1] = 'Type' return v .. '!' end)
    pb.hook('Phone', function(t) calls[#calls + 1] = 'Phone' t.seen = true end)
    pb.hook('Person', function(t) calls[#calls + 1] = 'Person' return 'replaced' end)
    eq(pb.decode('Person', data).phones[1].type, 'WORK', 'hooks are off by default')
    pb.option('enable_hooks')
    eq(pb.decode('Person', data), 'replaced')
    eq(calls, {'Type', 'Phone', 'Phone', 'Person'})
    pb.hook('Person', nil)
    local t = pb.decode('Person', data)
    eq(t.phones[1], {number = '1', type = 'WORK!', seen = true})
    assert(errof(pb.hook, 'Nope', print):find('type not found'))
    assert(errof(pb.hook, 'Person', 5):find('function expected, got number'))
    pb.hook('Type', function() pb.clear() error('gone') end)
    assert(errof(pb.decode, 'Person', data):find('gone'), 'clearing inside a hook is safe')
  )lua"),
              "");
}

TEST_F(PbCodecTest, EncodeHooksRunPreOrderWithoutTouchingInput) {
    // Encode hooks see a value before its fields are written, so the parent comes first and a hook
    // can turn 'child' into a table the encoder accepts. The replacement is not passed to the hook
    // again, which is why calls lists each node once. Without encode_order, next and kids could be
    // visited in either order and that list would vary. The final hook runs a whole encode and
    // decode while the outer encode is still in progress.
    EXPECT_EQ(Run(R"lua(
    local calls = {}
    pb.encode_hook('t.Node', function(v)
      calls[#calls + 1] = type(v) == 'table' and (v.name or '?') or v
      if type(v) == 'string' then return {name = v} end
    end)
    pb.encode_hook('t.Color', function(v) if v == 'red' then return 'RED' end end)
    local input = {name = 'root', next = 'child', kids = {'k1'}}
    assert(not pcall(pb.encode, 't.Node', input), 'hooks are off by default')
    pb.option('enable_enchooks')
    pb.option('encode_order')
    local t = pb.decode('t.Node', pb.encode('t.Node', input))
    eq(t, {name = 'root', next = {name = 'child'}, kids = {{name = 'k1'}}})
    eq(calls, {'root', 'child', 'k1'})
    eq(input.next, 'child', 'caller table unchanged')
    eq(pb.decode('t.Lists', pb.encode('t.Lists', {colors = {'red', 'BLUE'}})).colors, {'RED', 'BLUE'})
    -- a failing hook raises through encode, and the next encode works
    pb.encode_hook('t.Node', function() error('hook failed') end)
    assert(errof(pb.encode, 't.Node', {next = {}}):find('hook failed'))
    pb.encode_hook('t.Node', nil)
    eq(hex(pb.encode('t.Node', {name = 'a'})), '0A 01 61')
    -- a hook may encode and decode in its turn
    pb.encode_hook('t.Color', function(v) return pb.decode('t.Node', pb.encode('t.Node', {name = v})).name end)
    eq(pb.decode('t.Lists', pb.encode('t.Lists', {colors = {'GREEN'}})).colors, {'GREEN'})
  )lua"),
              "");
}

// The encoder finds fields by the identity of interned key strings; what it found must follow
// schema changes, states and the collection of strings that are no field names.
TEST_F(PbCodecTest, FieldNamesFollowSchemaChangesAndStates) {
    // These encodes come before the schema changes, so field lookups already made have a chance to
    // go stale. The junk strings are created and collected so that later strings may reuse their
    // memory; a match by identity with a dead string would then pick a wrong field. This step
    // asserts because the ones below build on the state it leaves.
    ASSERT_EQ(Run(R"lua(
    pb.option('encode_order')
    eq(hex(pb.encode('t.Node', {name = 'a', extra = 1})), '0A 01 61')
    eq(hex(pb.encode('t.Scalars', {e = 'BLUE'})), '70 02')
    for i = 1, 20000 do local junk = 'nam' .. i end
    collectgarbage() collectgarbage()
    local t = {name = 'a'}
    for i = 1, 200 do t['nam' .. i] = i end
    eq(hex(pb.encode('t.Node', t)), '0A 01 61', 'strings that are no field names never match')
    pb.option('no_encode_order')
  )lua"),
              "");
    // This second file declares Color and Node again: Node gains extra, with the tag 20 (4 * 8),
    // and Color gains PINK. The checks that follow still use name and Scalars from the first file,
    // so the load must add to the existing types.
    Load(R"(
syntax = "proto2";
package t;
enum Color { RED = 0; GREEN = 1; BLUE = 2; PINK = 3; }
message Node { optional string name = 1; optional int32 extra = 4; }
)",
         "t2.proto");
    // pb.state returns the state it replaces, which lets the script walk from first to second and
    // back. The second state loads nothing itself and sees Node only through the global view.
    // Encoding after each switch checks that lookups made for one state still give the right field
    // in the other.
    EXPECT_EQ(Run(R"lua(
    eq(hex(pb.encode('t.Node', {extra = 1})), '20 01', 'a field added by a later load')
    eq(hex(pb.encode('t.Scalars', {e = 'PINK'})), '70 03', 'an enum value added by a later load')
    pb.clear('t.Node', 'extra')
    eq(hex(pb.encode('t.Node', {extra = 1, name = 'b'})), '0A 01 62', 'a cleared field')
    local first = pb.state(nil)   -- a second state of this VM views the first one's types
    unsafe.use('global')
    eq(hex(pb.encode('t.Node', {name = 'c'})), '0A 01 63')
    local second = pb.state(first)
    eq(hex(pb.encode('t.Node', {name = 'd'})), '0A 01 64')
    pb.state(second)
    eq(hex(pb.encode('t.Node', {name = 'e'})), '0A 01 65')
    pb.state(first)
    pb.clear()
    eq(pb.type('t.Node'), nil)
  )lua"),
              "");
    // After the full clear the same names belong to newly loaded types, so a lookup kept from the
    // cleared ones would no longer be valid.
    Load(kProto2, "t.proto");
    EXPECT_EQ(Run("eq(hex(pb.encode('t.Node', {name = 'f'})), '0A 01 66', 'types cleared and loaded again')"),
              "");
}

TEST_F(PbCodecTest, EncodeIntoBufferAppends) {
    // Output is appended and not rolled back on failure: the tag 12 of next and a length byte of 0
    // are already in the buffer when name = 5 is rejected. In the last case the source is the
    // buffer that grows, so its bytes may move during the copy. The message adds 303 bytes (tag,
    // two length bytes, 300 characters) after the first 300, hence result(301).
    EXPECT_EQ(Run(R"lua(
    local b = buffer.new('\1')
    assert(pb.encode('t.Node', {name = 'x'}, b) == b)
    eq(hex(b:result()), '01 0A 01 78')
    pcall(pb.encode, 't.Node', {next = {name = 5}}, b)
    eq(hex(b:result()), '01 0A 01 78 12 00', 'bytes before the error remain')
    -- a string field may come from the very buffer being written
    local big = buffer.new(string.rep('z', 300))
    local s = pb.decode('t.Node', pb.encode('t.Node', {name = big}, big):result(301))
    eq(#s.name, 300)
  )lua"),
              "");
}

TEST_F(PbCodecTest, PackAndUnpackFollowFieldNumbers) {
    // Values are matched to fields in ascending field number, and a buffer as second argument
    // shifts them by one place. Unpack gives one result per field, nil included, so empty data
    // still yields 3. For a repeated field only the last unbroken run counts: the first kids entry
    // is cut off by a name field, so the later one starts a new list.
    EXPECT_EQ(Run(R"lua(
    local s = pb.pack('t.Node', 'n', {name = 'm'}, {{name = 'k'}})
    eq(pb.decode('t.Node', s), {name = 'n', next = {name = 'm'}, kids = {{name = 'k'}}})
    eq(hex(pb.pack('t.Node', nil, {})), '12 00', 'nil skips a field')
    local b = buffer.new()
    eq(pb.pack('t.Node', b, 'x'), 'x', 'returns its third argument')
    eq(hex(b:result()), '0A 01 78')
    local ok, e = pcall(function() local r = pb.pack('t.Node', 5) return r end)
    assert(e:find("bad argument #2 to 'pack' (string expected for field 'name'", 1, true), e)
    eq({pb.unpack('t.Node', '\10\1a\10\1b\26\0\10\1c\26\2\10\0')}, {'c', nil, {{name = ''}}}, 'last run survives')
    assert(select('#', pb.unpack('t.Node', '')) == 3)
    pb.option('use_default_values')
    -- repeated and map slots get their element's default
    eq({pb.unpack('p3.Item', '')}, {0, '', 'NONE', 0, 0, {key = '', value = 0}, {key = 0}, '', 0,
                                    {id = 0, name = '', kind = 'NONE', ratio = 0, ids = {}, raw = {}, counts = {}, children = {}}, 0, 0})
    assert(errof(pb.unpack, 't.Node'):find('bad argument #2'))
  )lua"),
              "");
}

TEST_F(PbCodecTest, DecodeFromBufferAndSliceViews) {
    // The leading 255 lies outside the view and would spoil decoding if it were read. In the bad
    // slice the tag 8 is byte 2 of the underlying string, so the error is at offset 3; counted
    // from the view's own start it would be 2. The length check shows that decode works on a copy
    // of the position and leaves the slice where it was.
    EXPECT_EQ(Run(R"lua(
    local data = pb.encode('t.Node', {name = 'abc'})
    eq(pb.decode('t.Node', buffer.new(data)), {name = 'abc'})
    local s = slice.new('\255' .. data, 2)
    eq(pb.decode('t.Node', s), {name = 'abc'})
    eq(#s, #data, 'decoding does not move the slice')
    local bad = slice.new('\255\8\1', 2)
    assert(errof(pb.decode, 't.Node', bad):find('at offset 3'), 'offsets count from the view origin')
  )lua"),
              "");
}

}  // namespace
}  // namespace binding::pb::test
