/*
 * Checks that index records and whole containers are read back correctly, and how much of an index
 * survives damage. A container here is a block of data bytes, a 32-bit record count, the records,
 * each behind a 32-bit length, and finally a 64-bit offset that says where the count starts. The
 * tests assemble such files by hand, through Raw or byte by byte, or with BuildContainer. They
 * write them to a TestFolder, call Load, and compare the nodes, paths and index offset that
 * result.
 */
#include "resources/vfs/virtual_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "resources/test/test_folder.h"
#include "resources/vfs/container_writer.h"

namespace res {
namespace {

using testing::TestFolder;

ByteArray Bytes(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

std::vector<std::string> Paths(const std::vector<FileEntry>& entries) {
    std::vector<std::string> paths;
    for (const FileEntry& e : entries) paths.push_back(e.filePath);
    return paths;
}

// The 33 bytes are a 4-byte path length, the path, three 8-byte numbers and a 4-byte state, so a
// record takes 32 bytes plus its path. Changing the field order or widths makes existing
// containers unreadable, which is why the bytes are spelled out here.
TEST(FileEntry, SerializeIsBigEndianAndRoundTrips) {
    FileEntry entry{"a", 0x0102030405060708, 5, 0x10, FileEntryState::Occupied};
    const ByteArray expected = {0, 0, 0, 1, 'a', 1, 2, 3, 4, 5, 6, 7,    8, 0, 0, 0, 0,
                                0, 0, 0, 5, 0,   0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 1};
    EXPECT_EQ(entry.Serialize(), expected);
    FileEntry back;
    ASSERT_TRUE(back.Deserialize(expected));
    EXPECT_EQ(back, entry);

    FileEntry empty;  // no path: n = 0, read back as no path
    ASSERT_TRUE(back.Deserialize(empty.Serialize()));
    EXPECT_EQ(back.filePath, "");
    EXPECT_EQ(back.Serialize().size(), 32u);

    // With 32 of 33 bytes left, the state field is incomplete, so Deserialize has to report
    // failure.
    ByteArray cut = expected;
    cut.pop_back();
    EXPECT_FALSE(back.Deserialize(cut));
}

// A raw container: three occupied 4-byte slots a, b, c, and a hook to damage the third record or
// the surrounding numbers before the bytes are put together.
struct Raw {
    // The slots cover bytes 0 to 3, 4 to 7 and 8 to 11 and so fill the 12 data bytes exactly. The
    // cases below rely on these numbers when they move or grow the third slot.
    std::vector<FileEntry> records = {{"a", 0, 4, 4, FileEntryState::Occupied},
                                      {"b", 4, 4, 4, FileEntryState::Occupied},
                                      {"c", 8, 4, 4, FileEntryState::Occupied}};
    std::int32_t count = 3;
    std::int64_t dataBytes = 12;
    std::optional<std::int64_t> indexOffset;
    std::optional<std::int32_t> thirdRecordLength;  // length prefix of the third record
    bool cutAfterThirdPrefix = false;               // the file ends inside the third record

    // An undamaged build is 12 data bytes, 4 for the count, three times 4 + 33 for the records and
    // 8 for the offset, 135 bytes in all.
    ByteArray Build() const {
        ByteArray out(static_cast<std::size_t>(dataBytes), 'x');
        PutInt32BE(out, count);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ByteArray record = records[i].Serialize();
            // Only the prefix is replaced; the record's own bytes still follow in full, so prefix
            // and content disagree.
            PutInt32BE(out, i == 2 && thirdRecordLength ? *thirdRecordLength
                                                        : static_cast<std::int32_t>(record.size()));
            if (i == 2 && cutAfterThirdPrefix) {
                // The prefix promises 33 bytes but only 10 follow. The offset is still written
                // last, so the reader can find the index and meets the damage only at the third
                // record.
                out.insert(out.end(), record.begin(), record.begin() + 10);
                PutInt64BE(out, indexOffset.value_or(dataBytes));
                return out;
            }
            out.insert(out.end(), record.begin(), record.end());
        }
        PutInt64BE(out, indexOffset.value_or(dataBytes));
        return out;
    }
};

// Reading stops at the first bad record and keeps those before it, so damage to c leaves a and b.
// A count below 1 or an index offset outside the file leaves nothing, yet indexOffset() still
// reports the number stored in the file.
TEST(VirtualFileSystem, DamageKeepsTheRecordsBeforeIt) {
    struct Case {
        const char* name;
        std::function<void(Raw&)> damage;
        std::vector<std::string> expected;
        // Matches the default dataBytes; a case sets it only when it changes where the index is or
        // what the file claims.
        std::int64_t indexOffset = 12;
    };
    const std::vector<std::string> ab = {"a", "b"};
    const Case cases[] = {
        {"intact", [](Raw&) {}, {"a", "b", "c"}},
        {"record cut short by the end of the file", [](Raw& r) { r.cutAfterThirdPrefix = true; }, ab},
        {"record length past the end", [](Raw& r) { r.thirdRecordLength = 100000; }, ab},
        {"record length negative", [](Raw& r) { r.thirdRecordLength = -1; }, ab},
        {"fields run past the record", [](Raw& r) { r.thirdRecordLength = 20; }, ab},
        {"path length past the record",
         [](Raw& r) {
             // The path length now reads 40 while the prefix allows 33 bytes for the whole record,
             // so the path alone would run out of it.
             r.records[2].filePath = std::string(40, 'c');
             r.thirdRecordLength = 33;
         },
         ab},
        {"occupied record without a path", [](Raw& r) { r.records[2].filePath.clear(); }, ab},
        {"length larger than the slot", [](Raw& r) { r.records[2].length = 5; }, ab},
        {"slot overlaps the one before",
         [](Raw& r) {
             // Slot b ends after byte 7, so a start at 6 falls inside it. The moved slot ends
             // after byte 9, well before the index at 14, which leaves the overlap as the reason
             // to refuse it.
             r.records[2].offset = 6;
             r.dataBytes = 14;
         },
         ab, 14},
        {"slot runs past the index",
         [](Raw& r) {
             // The slot would run from 8 to 16, past the index at 12. The length grows with it so
             // that it still fits its slot.
             r.records[2].fileEntryLength = 8;
             r.records[2].length = 8;
         },
         ab},
        {"negative offset", [](Raw& r) { r.records[2].offset = -4; }, ab},
        {"negative slot",
         [](Raw& r) {
             // Both are -1, so comparing the length with the slot would not catch this record; the
             // sign itself has to be checked.
             r.records[2].fileEntryLength = -1;
             r.records[2].length = -1;
         },
         ab},
        {"count larger than what is there", [](Raw& r) { r.count = 0x7fffffff; }, {"a", "b", "c"}},
        {"count below 1", [](Raw& r) { r.count = -5; }, {}},
        {"index offset past the file", [](Raw& r) { r.indexOffset = 1 << 20; }, {}, 1 << 20},
        {"index offset negative", [](Raw& r) { r.indexOffset = -1; }, {}, -1},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Raw for each case keeps one case's damage out of the next.
        Raw raw;
        c.damage(raw);
        VirtualFileSystem vfs;
        vfs.Load(folder.Write("c.vq5", raw.Build()));
        EXPECT_EQ(Paths(vfs.GetAllFiles()), c.expected);
        // GetAllFiles leaves out free slots, so the node count also shows that no half-read record
        // was kept as one.
        EXPECT_EQ(vfs.allNodes.size(), c.expected.size());
        EXPECT_EQ(vfs.indexOffset(), c.indexOffset);
    }
}

// A container without entries is 12 bytes, a zero count and a zero offset. Files too short to hold
// even that, and a missing file, load as empty rather than failing, and the path is remembered
// even when nothing is there.
TEST(VirtualFileSystem, EmptyShortAndMissingFiles) {
    TestFolder folder;
    ByteArray empty;
    PutInt32BE(empty, 0);
    PutInt64BE(empty, 0);
    ASSERT_EQ(empty.size(), 12u);
    struct Case {
        std::string file;
        ByteArray bytes;
    };
    for (const Case& c : {Case{"empty.vq5", empty}, Case{"short.vq5", {1, 2, 3}}, Case{"zero.vq5", {}}}) {
        VirtualFileSystem vfs;
        vfs.Load(folder.Write(c.file, c.bytes));
        EXPECT_TRUE(vfs.allNodes.empty()) << c.file;
        EXPECT_EQ(vfs.indexOffset(), 0) << c.file;
    }
    VirtualFileSystem missing;
    missing.Load(folder.Path("none.vq5"));
    EXPECT_TRUE(missing.allNodes.empty());
    EXPECT_EQ(missing.fileSystemPath(), folder.Path("none.vq5"));
}

TEST(VirtualFileSystem, FreeSlotsDuplicatesAndLongRecords) {
    TestFolder folder;
    const std::string big(19968, 'p');  // a 20000-byte record, past the first read buffer
    const std::string bigger(29968, 'q');
    // The slots are 3, 5 + 3 = 8, 1, 3 + 2 = 5 and 1 bytes long, the third value being spare room
    // after the data. The offsets are therefore 0, 3, 11, 12 and 17, with the index at 18.
    const auto path = folder.Write("c.vq5", BuildContainer({{"dup", Bytes("one")},
                                                            {"", Bytes("free!"), 3, true},
                                                            {big, Bytes("B")},
                                                            {"dup", Bytes("two"), 2},
                                                            {bigger, Bytes("Q")}}));
    VirtualFileSystem vfs;
    vfs.Load(path);
    ASSERT_EQ(vfs.allNodes.size(), 5u);
    EXPECT_EQ(std::next(vfs.allNodes.begin())->state, FileEntryState::Unoccupy);
    EXPECT_EQ(std::next(vfs.allNodes.begin())->fileEntryLength, 8);
    // Both records named dup are listed in file order, although Get finds just one of them.
    EXPECT_EQ(Paths(vfs.GetAllFiles()), (std::vector<std::string>{"dup", big, "dup", bigger}));
    ASSERT_NE(vfs.Get("dup"), nullptr);
    EXPECT_EQ(vfs.Get("dup")->offset, 3 + 8 + 1);  // the later record wins
    EXPECT_EQ(vfs.Get("dup")->fileEntryLength, 5);
    EXPECT_EQ(vfs.Get(""), nullptr);
    EXPECT_EQ(vfs.Get("DUP"), nullptr);  // exact keys
    ASSERT_NE(vfs.Get(bigger), nullptr);
    EXPECT_EQ(vfs.Get(bigger)->length, 1);
    EXPECT_EQ(vfs.indexOffset(), 3 + 8 + 1 + 5 + 1);
}

// The reader has to advance by the length prefix, not by the bytes its known fields use. If it
// advanced by the fields, the four extra bytes after a would be taken for the length of b.
TEST(VirtualFileSystem, LongerRecordsAreSkippedPastTheirFields) {
    FileEntry a{"a", 0, 1, 1, FileEntryState::Occupied};
    FileEntry b{"b", 1, 1, 1, FileEntryState::Occupied};
    ByteArray bytes = {'A', 'B'};
    PutInt32BE(bytes, 2);
    ByteArray ra = a.Serialize();
    ra.insert(ra.end(), {9, 9, 9, 9});  // a later writer's extra field
    // The prefix is 37 here, 33 for the known fields and 4 for the extra ones.
    PutInt32BE(bytes, static_cast<std::int32_t>(ra.size()));
    bytes.insert(bytes.end(), ra.begin(), ra.end());
    const ByteArray rb = b.Serialize();
    PutInt32BE(bytes, static_cast<std::int32_t>(rb.size()));
    bytes.insert(bytes.end(), rb.begin(), rb.end());
    PutInt64BE(bytes, 2);
    TestFolder folder;
    VirtualFileSystem vfs;
    vfs.Load(folder.Write("c.vq5", bytes));
    EXPECT_EQ(Paths(vfs.GetAllFiles()), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace res
