// pb.buffer, pb.slice, pb.conv, pb.io and raw slices.
#include "binding/pb/test/pb_test_util.h"

namespace binding::pb::test {
namespace {

using PbLowLevelTest = PbTest;

// slice.new('xdey', 2, 3) adds only 'de', so the three parts join to 'abcde'. result(i, j) works
// like string.sub: 2 to -2 gives 'bcd', -10 is clamped to the first byte and 3 to 2 gives ''. In
// the hex input 'zz' is skipped and the lone '3' has no partner, which leaves the single byte 10.
TEST_F(PbLowLevelTest, BufferBasics) {
    EXPECT_EQ(Run(R"lua(
    local b = buffer('ab', buffer.new('c'), slice.new('xdey', 2, 3))
    eq({#b, b:result(), b:result(2, -2), b:result(-10, 1), b:result(3, 2)}, {5, 'abcde', 'bcd', 'a', ''})
    assert(tostring(b):find('^pb.Buffer: '))
    assert(b:reset('z') == b) eq(b:result(), 'z')
    b:delete() eq({#b, b:result()}, {0, ''})
    b:reset('again') eq(b:result(), 'again', 'usable after delete')
    eq(buffer.tohex('\1\171'), '01 AB') eq(b:tohex(1, 2), '61 67')
    eq(pb.fromhex('0a zz 3'), '\10', 'non-hex skipped, odd digit dropped')
    eq(pb.tohex(''), '')
    assert(errof(buffer.new, 1):find('string/buffer/slice expected, got number'))
    assert(require('pb.buffer') == buffer and debug.getregistry()['pb.Buffer'] == buffer)
  )lua"),
              "");
}

// Parentheses put a length in front of what they enclose: in '(v(v))' the inner group is 01 02,
// the outer body 01 01 02 and the result 03 01 01 02. 'd' keeps the low 32 bits, little-endian. A
// negative 'i' is sign-extended to ten bytes, while 'u' is cut to 32 bits and takes five. 0 is
// true in Lua, so 'b' writes 01 for it. '#' with 0 prefixes what the buffer holds from offset 0:
// 08 01 becomes 02 08 01.
TEST_F(PbLowLevelTest, PackFormats) {
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {{'(vvv)', 1, 2, 3}, '03 01 02 03'},
      {{'v', '#-1'}, 'FF FF FF FF FF FF FF FF FF 01'},
      {{'d', 0x1234567890}, '90 78 56 34'},
      {{'q', 1}, '01 00 00 00 00 00 00 00'},
      {{'sc', 'ab', 'cd'}, '02 61 62 63 64'},
      {{'bb', false, 0}, '00 01'},
      {{'fF', 1.5, -2}, '00 00 C0 3F 00 00 00 00 00 00 00 C0'},
      {{'i', -1}, 'FF FF FF FF FF FF FF FF FF 01'},
      {{'ju', -1, -1}, '01 FF FF FF FF 0F'},
      {{'xy', 1, -1}, '01 00 00 00 FF FF FF FF'},
      {{'IJU', -1, -1, 5}, 'FF FF FF FF FF FF FF FF FF 01 01 05'},
      {{'XY', 2, -2}, '02 00 00 00 00 00 00 00 FE FF FF FF FF FF FF FF'},
      {{'t', 'hi'}, '02 68 69'},
      {{'(v(v))', 1, 2}, '03 01 01 02'},
    }
    for i, c in ipairs(cases) do eq(hex(buffer.pack(unpack(c[1]))), c[2], 'case ' .. i) end
    local b = buffer.new()
    assert(b:pack('v', 8) == b) b:pack('v', 1)
    b:pack('#', 0)
    eq(hex(b:result()), '02 08 01')
  )lua"),
              "");
}

// Messages are matched as plain text because they hold characters such as '(' that Lua patterns
// treat specially. '#' with 5 fails since nothing has been written yet and offset 5 lies past the
// end.
TEST_F(PbLowLevelTest, PackErrors) {
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {{'v', 'x'}, "integer format error: 'x'"},
      {{'v', {}}, 'number/string expected, got table'},
      {{'i', 'x'}, "number/'#number' expected for type 'int32', got string"},
      {{'f', {}}, "number/'#number' expected for type 'float', got table"},
      {{'t', 1}, "string expected for type 'string', got number"},
      {{'s', 1}, 'string/buffer/slice expected, got number'},
      {{'S'}, 'unknown type message'},
      {{'g'}, 'unknown type group'},
      {{'(v', 1}, "unmatch '(' in format"},
      {{'v)', 1}, "unexpected ')' in format"},
      {{'v v', 1, 2}, "invalid formater: ' '"},
      {{'@'}, "invalid formater: '@'"},
      {{'#', 5}, 'encode bytes failed'},
      {{string.rep('(', 101)}, 'format level overflow'},
    }
    for i, c in ipairs(cases) do
      local e = errof(buffer.pack, unpack(c[1]))
      if not e:find(c[2], 1, true) then error('case ' .. i .. ': ' .. e) end
    end
  )lua"),
              "");
}

// '@' gives the 1-based offset of the next byte: \255\1 is 127 + 1 * 128 = 255 in two bytes, so it
// returns 3. '*' seeks to an offset, counted from the end when negative, and '+' moves on from the
// current one. The option comes after the plain number checks because it stays on in this state.
// In the error loop a missing fourth entry shortens the argument list to two, so 'c' finds no
// argument at all.
TEST_F(PbLowLevelTest, UnpackFormats) {
    EXPECT_EQ(Run(R"lua(
    eq({slice.unpack('\255\1', 'v@')}, {255, 3})
    eq({slice.unpack('\1', 'v*v', 1)}, {1, 1})
    eq({slice.unpack('\1\2', 'vvv')}, {1, 2, nil}, 'nil when the view runs out')
    eq({slice.unpack('\1\2\3\4', '+v', 2)}, {3})
    eq({slice.unpack('\1\2\3', '*v', -1)}, {3})
    eq({slice.unpack('\1\2\3', '*@', 100)}, {4}, 'seeks are clamped')
    eq({slice.unpack('abc', 'c@', 2)}, {'ab', 3})
    local packed = buffer.pack('ibjuxyIJUXYfFst', -5, 1, -6, 7, 8, -9, -10, -11, 12, 13, -14, 0.5, 0.25, 'by', 'te')
    eq({slice.unpack(packed, 'ibjuxyIJUXYfFst')}, {-5, true, -6, 7, 8, -9, -10, -11, 12, 13, -14, 0.5, 0.25, 'by', 'te'})
    eq({slice.unpack(buffer.pack('dq', -1, 2), 'dq')}, {4294967295, 2})
    pb.option('int64_as_string')
    eq({slice.unpack(buffer.pack('v', '#-1'), 'v')}, {'#18446744073709551615'})
    local cases = {
      {'\255', 'v', 'invalid varint value at offset 1'},
      {'\1\1', 'vd', 'invalid fixed32 value at offset 2'},
      {'\1', 'q', 'invalid fixed64 value at offset 1'},
      {'\5a', 's', 'invalid bytes value at offset 1'},
      {'\5a', 't', 'unfinished bytes (len 5 at offset 2)'},
      {'\255', 'S', 'invalid bytes length: 0 (at offset 1)'},
      {'ab', 'c', 'format argument exceed'},
      {'ab', 'c', 'invalid sub string at offset 1', 3},
      {'\1', 'g', 'unknown type group (10)'},
      {'\1', '(', "invalid formater: '('"},
    }
    for i, c in ipairs(cases) do
      local e = errof(slice.unpack, unpack({c[1], c[2], c[4]}, 1, c[4] and 3 or 2))
      if not e:find(c[3], 1, true) then error('case ' .. i .. ': ' .. e) end
    end
  )lua"),
              "");
}

// level(n) returns the read position and the first and last byte, as 1-based offsets in the
// original string. Entering \3\1\2\3 consumes the length, so the inner view is 2 to 4 while the
// outer position is already 5, which is where leave() lands. enter(2, 3) takes a range directly
// and reads no length, so the later 'c' still starts at 'y'.
TEST_F(PbLowLevelTest, SliceViews) {
    EXPECT_EQ(Run(R"lua(
    local s = slice.new('\3\1\2\3')
    eq({s:level(-1)}, {1, 1, 4})
    assert(s:enter() == s)
    eq({s:level(-1)}, {2, 2, 4}) eq({s:level(1)}, {5, 1, 4}) eq({s:level(0)}, {1, 1, 4})
    eq(s:level(), 2) eq(#s, 3)
    eq({s:unpack('vv')}, {1, 2})
    eq({s:level(-1)}, {4, 2, 4})
    local r, d = s:leave() eq({r == s, d}, {true, 1})
    eq({s:level(-1)}, {5, 1, 4}) eq(#s, 0)
    s:leave() eq({s:level(-1)}, {1, 1, 4}, 'leaving at depth 1 rewinds')
    assert(errof(s.leave, s, 5):find('level (5) exceed max level 1', 1, true))
    eq(select('#', s:level(7)), 0)
    -- a sub-range view, and the current view's range
    local t = slice('xyz\2ab', 2)
    eq({#t, t:result(), slice('xyz', 2, 2):result()}, {5, 'yz\2ab', 'y'})
    t:enter(2, 3) eq({t:result(), t:level()}, {'yz', 2}, 'counted from the origin')
    t:leave()
    eq(t:unpack('c', 2), 'yz') t:enter()
    eq({t:result(), t:level(-1)}, {'ab', 5, 5, 6})
    assert(errof(slice.new('\5').enter, slice.new('\5')):find('bytes wireformat expected at offset 1'))
    local e = slice.new()
    eq({e:level(), #e, e:result()}, {0, 0, ''})
    assert(s:reset() == s) eq(s:level(), 0)
    s:reset('\1\2', 2) eq({s:unpack('v')}, {2})
    assert(tostring(s):find('^pb.Slice: ') and not tostring(s):find('raw'))
    s:delete() eq(#s, 0)
  )lua"),
              "");
}

// The reset replaces the three bytes and the collection frees unreferenced memory, so a slice
// reading from the buffer's storage would no longer return 1, 2, 3.
TEST_F(PbLowLevelTest, SliceKeepsItsOwnCopyOfBuffers) {
    EXPECT_EQ(Run(R"lua(
    local b = buffer.new('\1\2\3')
    local s = slice.new(b)
    b:reset(string.rep('x', 1000))
    collectgarbage()
    eq({s:unpack('vvv')}, {1, 2, 3})
  )lua"),
              "");
}

// A raw slice is made from just an address and a length, so data stays in a local to keep the
// string from being collected. \150\1 is the varint 22 + 1 * 128 = 150. Reading both values uses
// up the three bytes, which leaves tohex() nothing to print.
TEST_F(PbLowLevelTest, RawSlices) {
    EXPECT_EQ(Run(R"lua(
    local data = '\8\150\1'
    local p, n = unsafe.touserdata(data)
    local s = unsafe.slice(p, n)
    assert(tostring(s):find('(raw)', 1, true))
    eq({#s, s:unpack('vv')}, {3, 8, 150})
    eq(s:tohex(), '')
    for _, m in ipairs{'level', 'enter', 'leave'} do
      assert(errof(s[m], s):find('unsupport operation for raw mode slice'), m)
    end
    assert(errof(unsafe.slice, 'x', 1):find('userdata expected, got string'))
  )lua"),
              "");
}

// The 32-bit forms drop the high half: 0x12300000123 becomes 0x123. Zigzag maps -123 to 2 * 123 -
// 1 = 245. Decoding 0xFFFFFFFF flips the bits of 0x7FFFFFFF, which gives the lowest int32. With
// int64_as_string a -1 comes out as 2^64 - 1 behind a '#', so the options are set only after the
// table has been checked.
TEST_F(PbLowLevelTest, Conv) {
    EXPECT_EQ(Run(R"lua(
    local cases = {
      {'encode_int32', 0xFFFFFFFF, -1}, {'decode_int32', 0x12300000123, 0x123},
      {'encode_uint32', -1, 4294967295}, {'encode_sint32', -1, 1}, {'encode_sint32', 1, 2},
      {'encode_sint32', -123, 245}, {'decode_sint32', 0xFFFFFFFF, -2147483648}, {'decode_sint32', 245, -123},
      {'encode_sint64', -2, 3}, {'decode_sint64', 3, -2}, {'encode_float', 1.5, 0x3FC00000},
      {'decode_float', 0x3FC00000, 1.5}, {'decode_double', '#0x3FF8000000000000', 1.5},
      {'encode_uint32', '0x10', 16}, {'encode_uint32', '#-0x1', 4294967295},
    }
    for _, c in ipairs(cases) do eq(conv[c[1]](c[2]), c[3], c[1] .. ' ' .. tostring(c[2])) end
    assert(conv.encode_int32 == conv.decode_int32)
    pb.option('int64_as_string')
    eq(conv.encode_int32(0xFFFFFFFF), '#18446744073709551615')
    eq(conv.encode_double(1.5), '#4609434218613702656')
    pb.option('int64_as_hexstring')
    eq(conv.encode_double(-1.5), '#0xBFF8000000000000')
    assert(errof(conv.encode_uint32, 'zz'):find("integer format error: 'zz'"))
    assert(errof(conv.encode_uint32, {}):find('number/string expected, got table'))
    assert(errof(conv.encode_uint32, 2^70):find('number has no integer representation'))
  )lua"),
              "");
}

// dump checks each argument as it reaches it, so the failing call has already replaced 'a\0bc'
// with 'x' when it meets the 5. A missing file is reported through nil, a message and a number,
// not through an error.
TEST_F(PbLowLevelTest, IoDumpAndRead) {
    PushString("path", Dir() + "/io.bin");
    EXPECT_EQ(Run(R"lua(
    local last = slice.new('xcy', 2, 2)
    assert(pbio.dump(path, 'a\0', buffer.new('b'), last) == last)
    eq(pbio.read(path), 'a\0bc')
    local r = {pbio.read(path .. '.missing')}
    assert(r[1] == nil and r[2]:find('io.bin.missing: ') and type(r[3]) == 'number')
    assert(errof(pbio.dump, path, 'x', 5):find('string/buffer/slice expected, got number'))
    eq(pbio.read(path), 'x', 'arguments before the bad one were written')
  )lua"),
              "");
}

}  // namespace
}  // namespace binding::pb::test
