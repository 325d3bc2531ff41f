// Loading schemas, reflection, clearing, states and the global database.
#include <google/protobuf/descriptor.pb.h>

#include "binding/pb/test/pb_test_util.h"

namespace binding::pb::test {
namespace {

// Later comes from an import, and protoc writes only the named file into the descriptor set unless
// told to include imports. Loading this schema therefore leaves Later as a placeholder. The map
// field makes protoc generate the entry type Outer.MEntry, which the tests look up by name.
const char* kSchema = R"(
syntax = "proto2";
import "later.proto";
enum Color { RED = 1; GREEN = 2; }
message TestEnum { optional Color color = 1; optional int32 n = 2 [default = 777]; }
message Outer {
  message Inner { optional string s = 1; }
  optional Inner inner = 1;
  repeated int32 list = 2 [packed = true];
  map<string, int32> m = 3;
  oneof pick { string a = 4; int32 b = 5; }
  optional Later later = 6;
  extensions 100 to 200;
}
extend Outer { optional int32 ext = 100; }
)";

// Loaded only by the placeholder test; elsewhere it just has to exist on disk for the import.
const char* kLater = R"(
syntax = "proto2";
message Later { optional int32 v = 1; }
)";

class PbSchemaTest : public PbTest {
  protected:
    // The base SetUp comes first because Load needs the Lua state and its helpers. later.proto
    // must be written before Load, since protoc resolves the import in Dir().
    void SetUp() override {
        PbTest::SetUp();
        std::ofstream(Dir() + "/later.proto") << kLater;
        Load(kSchema, "s.proto");
    }
};

// load returns a success flag and a 1-based position. In the second case \16\255\255\1 is an
// unknown field and is skipped; the file entry then holds \18\3, a string of length 3 with no
// bytes left, so the position is 8. In the third case the file content starts at byte 3, and its
// tag is already bad there.
TEST_F(PbSchemaTest, LoadResults) {
    EXPECT_EQ(Run(R"lua(
    eq({pb.load('')}, {true, 1})
    eq({pb.load('\16\255\255\1\10\2\18\3')}, {false, 8}, 'truncated value inside a file')
    eq({pb.load('\10\5\18\3abc\255')}, {true, 8}, 'an unreadable top-level tag ends the set')
    eq({pb.load('\10\3\255\255\255')}, {false, 3}, 'bad tag inside a file')
    eq({unsafe.load(unsafe.touserdata(''))}, {true, 1})
    assert(errof(pb.load, 5):find('string/buffer/slice expected, got number'))
    local r = {pb.loadfile('/nonexistent/x.pb')}
    assert(r[1] == nil and r[2]:find('^/nonexistent/x.pb: ') and type(r[3]) == 'number')
  )lua"),
              "");
}

// A failed load must be all or nothing: Fine has a name, but its only field has none, so Fine must
// not appear either. The position is one past the last byte, so the input was read to its end
// before being refused.
TEST_F(PbSchemaTest, DefectiveSchemaInstallsNothing) {
    // Built by hand: protoc refuses such schemas, but a descriptor set may still carry them.
    google::protobuf::FileDescriptorSet set;
    auto* file = set.add_file();
    file->set_name("bad.proto");
    auto* m = file->add_message_type();
    m->set_name("Fine");
    m->add_field()->set_number(1);  // no name
    std::string bytes = set.SerializeAsString();
    PushString("bad", bytes);
    EXPECT_EQ(Run(R"lua(
    eq({pb.load(bad)}, {false, #bad + 1})
    eq(pb.type('Fine'), nil)
    eq(pb.type('TestEnum'), '.TestEnum', 'earlier types stay')
  )lua"),
              "");
}

// Unknown names yield no values, which select('#', ...) can tell apart from a returned nil.
// Defaults come back as text, so n gives '777', and members of a oneof add its name and index.
// fields() is checked in order, while types() is collected into a table first so that its order
// doesn't matter.
TEST_F(PbSchemaTest, Reflection) {
    EXPECT_EQ(Run(R"lua(
    eq({pb.type('TestEnum')}, {'.TestEnum', 'TestEnum', 'message'})
    eq({pb.type('.Outer.Inner')}, {'.Outer.Inner', 'Inner', 'message'})
    eq({pb.type('Color')}, {'.Color', 'Color', 'enum'})
    eq({pb.type('Outer.MEntry')}, {'.Outer.MEntry', 'MEntry', 'map'})
    eq({pb.type('Later')}, {'.Later', 'Later', 'message'}, 'a placeholder')
    eq(select('#', pb.type('')), 0)
    eq(select('#', pb.type('Nope')), 0)
    eq({pb.field('TestEnum', 'color')}, {'color', 1, '.Color', nil, 'optional'})
    eq({pb.field('TestEnum', 2)}, {'n', 2, 'int32', '777', 'optional'})
    eq({pb.field('Outer', '2')}, {'list', 2, 'int32', nil, 'packed'})
    eq({pb.field('Outer', 'm')}, {'m', 3, '.Outer.MEntry', nil, 'repeated'})
    eq({pb.field('Outer', 'b')}, {'b', 5, 'int32', nil, 'optional', 'pick', 0})
    eq({pb.field('Outer', 'ext')}, {'ext', 100, 'int32', nil, 'optional'}, 'extensions are fields')
    eq({pb.field('Color', 'GREEN')}, {'GREEN', 2, '.Color', nil, 'optional'})
    local names = {}
    for name, number in pb.fields('Outer') do names[#names + 1] = name .. number end
    eq(names, {'inner1', 'list2', 'm3', 'a4', 'b5', 'later6', 'ext100'})
    local it, s, c = pb.fields('Nope')
    eq(select('#', it(s, c)), 0)
    local seen = {}
    for full, base, kind in pb.types() do seen[full] = kind end
    eq(seen['.Outer.Inner'], 'message') eq(seen['.Color'], 'enum') eq(seen['.Outer.MEntry'], 'map')
    eq({pb.enum('Color', 2)}, {'GREEN'})
    eq({pb.enum('Color', 'RED')}, {1})
    eq({pb.enum('Outer', 'list')}, {2}, 'works on messages too')
    eq(select('#', pb.enum('Color', 'BLUE')), 0)
  )lua"),
              "");
}

// The second result has two meanings. For a format letter it is the descriptor's field type, such
// as 5 for int32 or 12 for bytes; for a type name it is the wire type, such as 0 for sint64 or 5
// for fixed32. '!' stands where there is no counterpart.
TEST_F(PbSchemaTest, TypeFmt) {
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {'i', 'int32', 5}, {'s', 'bytes', 12}, {'F', 'double', 1}, {'d', '!', -1}, {'c', '!', -1},
      {'Outer', 'message', 2}, {'sint64', 'J', 0}, {'double', 'F', 1}, {'string', 't', 2},
      {'bytes', 's', 2}, {'group', 'g', 6}, {'fixed32', 'x', 5}, {'varint', 'v', 0}, {'64bit', 'q', 1},
      {'gstart', '!', 3}, {'gend', '!', 4}, {'32bit', 'd', 5}, {'message', '!', 11}, {'what', '!', 11},
    }
    for _, c in ipairs(cases) do eq({pb.typefmt(c[1])}, {c[2], c[3]}, c[1]) end
  )lua"),
              "");
}

// Field 6 with wire type 2 has the tag 6 * 8 + 2 = 50, or 32 in hex. Until Later is defined, only
// an empty body is written and incoming content is dropped. The hook is set on the placeholder on
// purpose, to check that it outlives the definition.
TEST_F(PbSchemaTest, PlaceholdersFillInPlace) {
    EXPECT_EQ(Run(R"lua(
    eq(hex(pb.encode('Outer', {later = {v = 5, junk = 1}})), '32 00', 'a placeholder encodes empty')
    eq(pb.decode('Outer', '\50\2\8\5'), {later = {}})
    pb.hook('Later', function(t) hooked = t.v end)
    pb.option('enable_hooks')
  )lua"),
              "");
    // The definition has to fill the existing entry, because the field in Outer and the hook
    // already refer to it.
    Load(kLater, "later.proto");
    EXPECT_EQ(Run(R"lua(
    eq(pb.decode('Outer', '\50\2\8\5'), {later = {v = 5}})
    eq(hooked, 5, 'the hook survives the definition')
  )lua"),
              "");
}

// The second file changes color from an enum to a string, adds extra and leaves out n, which must
// survive because a reload merges. In the data, 10 is field 1 with a length, and 24 = 3 * 8 is
// field 3 as a varint.
TEST_F(PbSchemaTest, ReloadMergesFields) {
    Load(R"(
    syntax = "proto2";
    message TestEnum { optional string color = 1; optional int32 extra = 3; }
  )",
         "again.proto");
    EXPECT_EQ(Run(R"lua(
    eq({pb.field('TestEnum', 'color')}, {'color', 1, 'string', nil, 'optional'}, 'same name and number: updated')
    eq({pb.field('TestEnum', 'n')}, {'n', 2, 'int32', '777', 'optional'}, 'kept')
    eq(pb.decode('TestEnum', '\10\1x\24\1'), {color = 'x', extra = 1})
  )lua"),
              "");
}

// Once Inner is gone, the encoder writes only list: tag 12, length 1, value 1. The decoder skips
// the three bytes of field 1 and then reads 16, field 2 as a plain varint, which shows that a
// packed field accepts unpacked data too. Clearing an unknown name is not an error.
TEST_F(PbSchemaTest, ClearTypesAndFields) {
    EXPECT_EQ(Run(R"lua(
    pb.hook('Outer.Inner', function(t) t.hooked = true end)
    pb.clear('Outer.Inner')
    eq(pb.type('Outer.Inner'), nil)
    eq(hex(pb.encode('Outer', {inner = {s = 'x'}, list = {1}})), '12 01 01', 'fields of a removed type are skipped')
    eq(pb.decode('Outer', '\10\3\10\1x\16\1'), {list = {1}}, 'and their data dropped')
    pb.clear('Outer', 'list')
    eq(pb.field('Outer', 'list'), nil)
    pb.clear('Outer', 5)
    eq(pb.field('Outer', 'b'), nil)
    pb.clear('Nope') pb.clear('Outer', 'nope')
    pb.clear()
    eq(pb.type('Outer'), nil)
    local n = 0 for _ in pb.types() do n = n + 1 end
    eq(n, 0)
  )lua"),
              "");
}

// An explicit nil installs a fresh state and returns the old one, while state() without arguments
// only returns the current one. Options belong to the state: enum_as_value is set before the
// switch, so color decodes to 2 again once saved is back.
TEST_F(PbSchemaTest, StatesSwitchTogether) {
    EXPECT_EQ(Run(R"lua(
    pb.option('enum_as_value')
    local saved = pb.state(nil)
    eq(pb.type('Outer'), nil, 'a fresh state has no types')
    assert(errof(pb.decode, 'TestEnum', ''):find('does not exists'))
    local fresh = pb.state()
    assert(fresh ~= saved)
    assert(pb.state(saved) == fresh)
    eq(pb.decode('TestEnum', '\8\2').color, 2, 'options came back with the state')
    assert(fresh:setdefault() == saved)
    assert(pb.state(saved) == fresh)
    assert(errof(pb.state, 5):find('pb.State expected, got number'))
  )lua"),
              "");
}

// SetUp loaded the schema in the saved state, so that database is the last one loaded. The fresh
// state stays empty and only its lookups are redirected, which is why clear('Outer') does no harm
// to saved, as the check after switching back shows.
TEST_F(PbSchemaTest, GlobalDatabaseLookups) {
    EXPECT_EQ(Run(R"lua(
    local saved = pb.state(nil)
    eq(unsafe.use('global'), true)
    eq(pb.type('Outer'), '.Outer', 'found in the last loaded database')
    eq(pb.decode('TestEnum', '\8\2').color, 'GREEN')
    pb.clear('Outer')  -- acts on this state's own, empty database
    unsafe.use('local')
    eq(pb.type('Outer'), nil)
    assert(errof(unsafe.use, 'both'):find("invalid option 'both'"))
    pb.state(saved)
    eq(pb.type('Outer'), '.Outer')
    local p, n = unsafe.touserdata('\8\1')
    eq(unsafe.decode('TestEnum', p, n), {color = 'RED'})
    assert(errof(unsafe.decode, 'TestEnum', 1, 2):find('userdata expected, got number'))
    eq({unsafe.touserdata(5)}, {unsafe.touserdata(nil)})
  )lua"),
              "");
}

// An unknown option name raises an error and is not silently ignored.
TEST_F(PbSchemaTest, OptionsAreChecked) {
    EXPECT_EQ(Run(R"lua(
    assert(errof(pb.option, 'fast'):find("invalid option 'fast'"))
  )lua"),
              "");
}

}  // namespace
}  // namespace binding::pb::test
