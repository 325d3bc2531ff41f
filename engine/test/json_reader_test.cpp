/*
 * Checks a JSON reader that enforces rules while it parses. Limits and typed number lists are
 * registered by path before Read, where * stands for any key or index. Typed lists are kept apart
 * from the tree and fetched afterwards with a matching Take call, while ForEach hands over array
 * elements during the read itself. A broken rule surfaces as a runtime_error, which the Refusal
 * helper turns into text for comparison.
 */
#include "engine/json_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

// The refusal of reading text with the reader, or "" when it reads.
std::string Refusal(JsonReader& reader, const std::string& text) {
    // Only runtime_error counts as a refusal; another kind of exception escapes and fails the
    // test.
    try {
        reader.Read(text);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// "[item,item,...]" with n items.
std::string List(const std::string& item, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

TEST(JsonReaderTest, LimitsHoldForEachContainerOrForAllOfThemTogether) {
    // The limit of 3 applies to one list at a time, and the message is built from the key of the
    // list that broke it.
    auto each = [] {
        JsonReader r("doc");
        r.Limit("lists/*", 3, [](const std::string& key) { return "list " + key + " is too long"; });
        return r;
    };
    auto together = [] {
        JsonReader r("doc");
        // The last argument makes the limit a shared total: 3 + 2 = 5 items still fit, while 3 + 3
        // = 6 do not, although neither list is longer than 3.
        r.Limit("lists/*", 5, "the lists are too long", true);
        return r;
    };
    const std::string fits = R"({"lists": {"a": [1, 2, 3], "b": [1, 2]}})";
    const std::string longB = R"({"lists": {"a": [1], "b": [1, 2, 3, 4]}})";
    const std::string tooMany = R"({"lists": {"a": [1, 2, 3], "b": [1, 2, 3]}})";
    JsonReader r1 = each(), r2 = each(), r3 = each(), r4 = together(), r5 = together();
    EXPECT_EQ(Refusal(r1, fits), "");
    EXPECT_EQ(Refusal(r2, longB), "list b is too long");
    EXPECT_EQ(Refusal(r3, tooMany), "");
    EXPECT_EQ(Refusal(r4, fits), "");
    EXPECT_EQ(Refusal(r5, tooMany), "the lists are too long");
    // Other paths are not limited.
    JsonReader r6 = each();
    // The four items under "other" pass. Under "lists" the container is an array, whose elements
    // have no key, so the message shows * instead.
    EXPECT_EQ(Refusal(r6, R"({"other": {"a": [1, 2, 3, 4]}, "lists": [[1, 2, 3, 4]]})"),
              "list * is too long");
}

TEST(JsonReaderTest, TypedListsAreRedeemedOnceAndRefuseWhatIsNoNumberByPlace) {
    JsonReader reader("doc");
    reader.Floats("f", "doc f").Int32s("i/*", "doc i");
    auto root = reader.Read(R"({"f": [1.5, -2, 3e-3], "i": [[7, -8], []], "n": [1]})");
    EXPECT_EQ(reader.TakeFloats(root["f"], "f"), (std::vector<float>{1.5f, -2.0f, 3e-3f}));
    EXPECT_EQ(reader.TakeInt32s(root["i"][0], "i"), (std::vector<std::int32_t>{7, -8}));
    EXPECT_TRUE(reader.TakeInt32s(root["i"][1], "i").empty());
    EXPECT_THROW(reader.TakeFloats(root["f"], "f"), std::runtime_error);  // taken already
    // This list was read as whole numbers, so it cannot be taken as floats.
    EXPECT_THROW(reader.TakeFloats(root["i"][0], "i"), std::runtime_error);
    EXPECT_THROW(reader.TakeFloats(root["n"], "n"), std::runtime_error);  // not read as a list

    // Places count from 0 within the list. 1e39 is valid JSON but beyond the float range of about
    // 3.4e38, and 2147483648 is one more than a 32-bit integer holds.
    const struct {
        const char* text;
        const char* refusal;
    } cases[] = {
        {R"({"f": [1, "2"]})", "doc f[1] must be a finite number"},
        {R"({"f": [1, 2, [3]]})", "doc f[2] must be a finite number"},
        {R"({"f": [1e39]})", "doc f[0] must be a finite number"},
        {R"({"i": [[1.5]]})", "doc i[0] must be a whole number from -2147483648 to 2147483647"},
        {R"({"i": [[2147483648]]})", "doc i[0] must be a whole number from -2147483648 to 2147483647"},
        {R"({"i": [[0, null]]})", "doc i[1] must be a whole number"},
        {R"({"f": [1, 2)", "doc is not JSON: "},
    };
    for (const auto& c : cases) {
        JsonReader r("doc");
        r.Floats("f", "doc f").Int32s("i/*", "doc i");
        // Searches for a part only, because the refusal may say more than the table does, as with
        // the parser's own text after "is not JSON: ".
        EXPECT_NE(Refusal(r, c.text).find(c.refusal), std::string::npos) << c.text;
    }
}

// A document read whole may not build more than a fixed multiple of its text; ForEach keeps only the
// element being read, so the same document read element by element stays small.
TEST(JsonReaderTest, TreesStayWithinAMultipleOfTheirTextAndForEachKeepsOneElement) {
    // An element takes 22 bytes with its comma, about 4.4 MB in all, but becomes an object, a
    // string and an array in memory. Many tiny values make the tree large compared with its text.
    const std::string text = R"({"objects": )" + List(R"({"n": "a", "at": [3]})", 200000) + "}";
    JsonReader whole("scene");
    EXPECT_EQ(Refusal(whole, text), "scene is too large to read");
    EXPECT_LE(whole.peakBytes(), JsonReader::kBytesPerInputByte * text.size() + JsonReader::kSlackBytes);

    JsonReader streamed("scene");
    std::size_t seen = 0;
    float sum = 0;
    // The callback runs inside Read, so lists are taken from the reader while it is still parsing.
    // The path given to Floats reaches into the elements that ForEach hands out.
    streamed.Floats("objects/*/at", "at").ForEach("objects", [&](nlohmann::json o, std::size_t index) {
        EXPECT_EQ(index, seen++);
        EXPECT_EQ(o["n"], "a");
        for (float f : streamed.TakeFloats(o["at"], "at")) sum += f;
    });
    const auto root = streamed.Read(text);
    EXPECT_EQ(seen, 200000u);
    // Exact comparison works because the sum only reaches 600000, and floats hold whole numbers
    // exactly up to 16777216.
    EXPECT_EQ(sum, 3.0f * 200000);
    // Elements handed to the callback are not kept, so the tree holds an empty array in their
    // place.
    EXPECT_EQ(root["objects"], nlohmann::json::array());
    EXPECT_LT(streamed.peakBytes(), std::size_t{4096});  // one element at a time, whatever the length
    EXPECT_LE(streamed.peakBytes(), JsonReader::LargestPeak());
}

}  // namespace
}  // namespace engine
