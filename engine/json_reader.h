// JsonReader reads a JSON description within bounds: the loader says which counts its format allows and
// which arrays are lists of numbers, and the reader enforces them while the text is parsed, so a
// description that will be refused is refused before it is built. Beside it, one checked reader per
// kind of value (whole number in a range, finite float, flag, text) whose refusal names the field.
//
// Memory: the reader counts the bytes of everything it builds while it parses: each value of the tree, each
// container's storage at its capacity, each object member's node, each key and text stored outside its
// string, each typed list at its capacity, 16 bytes of allocator overhead per block, the old storage of a
// list while it grows, and its own stack of open containers. The count is checked as the tree grows (before
// any container or list takes more storage), and a read that would hold more than kBytesPerInputByte (16)
// bytes for each byte of its text, plus kSlackBytes (64 KiB), is refused, so a read never takes more than 16
// times its text (plus the slack) for what it builds. The parser underneath adds to that the text of its
// current token, twice at most. A typed list costs 4 bytes a number, each number at least 2 bytes of text, so
// numbers stay within 6 times their text even while a list grows; the other values cost 16 to about 100 bytes
// each. The elements of an array read with ForEach are handed over one by one and only the one being read is
// held. (The library's destructor takes up to 16 bytes more for each value of the tree while it runs; typed
// lists cost nothing there.)
//
// Paths name the containers a rule applies to: keys joined by "/", where "*" stands for any key or any
// array element and "" is the whole document ("passes", "subMeshes/*", "floatArrays/*").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class JsonReader {
  public:
    static constexpr std::size_t kBytesPerInputByte = 16;
    static constexpr std::size_t kSlackBytes = std::size_t{64} << 10;

    // A text made from the key of the container at fault (its index is "*" for an array element).
    using Text = std::function<std::string(const std::string& key)>;
    using Each = std::function<void(nlohmann::json element, std::size_t index)>;

    // `what` names the document in refusals: "shader Unlit".
    explicit JsonReader(std::string what);

    // The array or object at path holds at most max items, each such container on its own or, with
    // together, all of them summed; one more is refused with the text.
    JsonReader& Limit(std::string_view path, std::size_t max, Text refusal, bool together = false);
    JsonReader& Limit(std::string_view path, std::size_t max, std::string refusal, bool together = false);
    // Arrays at path are lists of numbers, each checked as ReadFloat / ReadWhole (within 32 bits) checks
    // it and kept in typed storage; the tree holds a token in their place that TakeFloats / TakeInt32s
    // redeem. Anything else at path stays in the tree as it is.
    JsonReader& Floats(std::string_view path, Text field);
    JsonReader& Floats(std::string_view path, std::string field);
    JsonReader& Int32s(std::string_view path, Text field);
    JsonReader& Int32s(std::string_view path, std::string field);
    // The elements of arrays at path go to `each` as each one is complete, and are not kept: the tree
    // holds the array empty. Lists inside an element are taken inside `each`.
    JsonReader& ForEach(std::string_view path, Each each);

    // Parses the text (once per reader). Throws std::runtime_error: "<what> is not JSON: ...", a rule's
    // refusal, a refusal of a number in a list, or "<what> is too large to read".
    nlohmann::json Read(std::string_view text);
    nlohmann::json Read(std::span<const std::uint8_t> bytes) {
        return Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The list read in the value's place; throws "<field> must be an array of numbers" for any other
    // value (or a list taken already).
    std::vector<float> TakeFloats(const nlohmann::json& value, const std::string& field);
    std::vector<std::int32_t> TakeInt32s(const nlohmann::json& value, const std::string& field);

    // The most bytes this reader held at once.
    std::size_t peakBytes() const { return peak_; }
    // The most any reader of the process held at once since the last reset; for tests and diagnostics.
    static std::size_t LargestPeak();
    static void ResetLargestPeak();

  private:
    friend class JsonTreeBuilder;
    enum class Kind { Limit, Floats, Int32s, Each };
    struct Rule {
        Kind kind;
        std::vector<std::string> path;
        std::size_t max = 0;
        Text text;
        bool together = false;
        std::size_t counted = 0;
        Each each;
    };
    JsonReader& Add(std::string_view path, Rule rule);
    template <class T>
    std::vector<T> Take(const nlohmann::json& value, const std::string& field);

    std::string what_;
    std::vector<Rule> rules_;
    std::vector<std::variant<std::monostate, std::vector<float>, std::vector<std::int32_t>>> lists_;
    std::size_t peak_ = 0;
};

// Checked readers, one per kind; each throws std::runtime_error naming the field.
// A whole number from min to max: an integer, or a number with a fraction or exponent whose value is whole.
std::int64_t ReadWhole(const nlohmann::json& value, std::int64_t min, std::int64_t max,
                       const std::string& field);
// A number that is finite as a float.
float ReadFloat(const nlohmann::json& value, const std::string& field);
// A number that is finite as a double (values kept at full precision, such as a component's fields).
double ReadNumber(const nlohmann::json& value, const std::string& field);
bool ReadFlag(const nlohmann::json& value, const std::string& field);
std::string ReadText(const nlohmann::json& value, const std::string& field);
// The member of an object under key; null when the object lacks it (or the value is no object).
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key);

}  // namespace engine
