/*
 * Parses JSON text through nlohmann's SAX interface, building the tree event by event and charging
 * its storage against a ceiling derived from the text's length. Open and Close push and pop a
 * stack of frames while path_ names the open container; the rules matching that path decide
 * whether an array becomes tree, a typed list or a series of callbacks. Number and Scalar put
 * values into the top frame. Lists stay in the reader, and the tree carries index tokens for them
 * that the take functions redeem.
 */
#include "engine/json_reader.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace engine {
namespace {

using nlohmann::json;

// What the byte counts stand for: blocks as the allocator hands them out, texts as the standard
// library keeps them (short ones inside the string itself).
constexpr std::size_t kBlockOverhead = 16;
// libstdc++ and MSVC's library hold up to 15 characters inside the string object; with a library
// that holds more, the count errs high.
constexpr std::size_t kShortText = 15;
// A std::map node is the pair plus three links and a colour, which padding brings to four
// pointers.
constexpr std::size_t kMapNode = 4 * sizeof(void*) + sizeof(std::pair<const std::string, json>);

constexpr std::size_t Block(std::size_t bytes) {
    return bytes + kBlockOverhead;
}
// The extra byte is the terminating zero: 15 characters cost nothing, 16 cost 17 + 16 = 33 bytes.
constexpr std::size_t TextBytes(std::size_t length) {
    return length > kShortText ? Block(length + 1) : 0;
}

std::atomic<std::size_t> g_largestPeak{0};

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        parts.emplace_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

bool TryWhole(const json& value, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // Asked first because is_number_integer is true for unsigned values as well, and 2^63 read as
    // signed would turn negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // A negative max would become a huge number in the cast, so it is ruled out first: no
        // unsigned value can lie below it.
        if (max < 0 || u > static_cast<std::uint64_t>(max)) return false;
        out = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        // Checked against the 64-bit range before it is converted, which is undefined beyond it.
        const double d = value.get<double>();
        // The negated form also refuses NaN, which fails both comparisons. 3.0 and 1e3 pass, 2.5
        // does not; 0x1p63 is excluded because it is one past the largest int64.
        if (!(d >= -0x1p63 && d < 0x1p63) || std::trunc(d) != d) return false;
        out = static_cast<std::int64_t>(d);
    } else {
        return false;
    }
    return out >= min && out <= max;
}

bool TryFloat(const json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // Checked before narrowing, so 1e39 is refused rather than converted; NaN fails the comparison
    // too.
    if (!(std::fabs(d) <= FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

[[noreturn]] void RefuseWhole(const std::string& field, std::int64_t min, std::int64_t max) {
    throw std::runtime_error(field + " must be a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max));
}

[[noreturn]] void RefuseFloat(const std::string& field) {
    throw std::runtime_error(field + " must be a finite number");
}

}  // namespace

// The SAX handler that builds the tree under the reader's rules and counts what it builds.
class JsonTreeBuilder {
  public:
    using Rule = JsonReader::Rule;
    using Kind = JsonReader::Kind;

    JsonTreeBuilder(JsonReader& reader, std::size_t textBytes)
        : reader_(reader), ceiling_(textBytes * JsonReader::kBytesPerInputByte + JsonReader::kSlackBytes) {}
    // Publishing from the destructor also records the peak of a read that ended in an exception.
    ~JsonTreeBuilder() {
        reader_.peak_ = peak_;
        std::size_t seen = g_largestPeak.load();
        while (peak_ > seen && !g_largestPeak.compare_exchange_weak(seen, peak_)) {
        }
    }

    json root;

    bool null() { return Scalar(json(nullptr), 0); }
    bool boolean(bool value) { return Scalar(json(value), 0); }
    bool number_integer(std::int64_t value) { return Number(json(value)); }
    bool number_unsigned(std::uint64_t value) { return Number(json(value)); }
    bool number_float(double value, const std::string&) { return Number(json(value)); }
    // The size is taken before the move empties the text. The library keeps the std::string object
    // on the heap, so it costs a block besides its characters: with a 32-byte std::string, 20
    // characters cost 48 + 37 = 85 bytes.
    bool string(std::string& value) {
        const std::size_t bytes = Block(sizeof(std::string)) + TextBytes(value.size());
        return Scalar(json(std::move(value)), bytes);
    }
    bool binary(json::binary_t&) { return true; }  // JSON text has none
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& key) {
        Charge(tree_, TextBytes(key.size()));
        frames_.back().key = std::move(key);
        return true;
    }
    // This throws, and the other handlers return true or throw, which is why Read can ignore the
    // result of sax_parse.
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        throw std::runtime_error(reader_.what_ + " is not JSON: " + e.what());
    }

  private:
    enum class Mode { Tree, Floats, Int32s, Each };
    struct Frame {
        Mode mode = Mode::Tree;
        bool object = false;
        // Stays valid while this frame is open: the parent's array can grow only with its next
        // item, which comes after this container has closed.
        json* target = nullptr;       // the container being filled, or the slot of a list's token
        std::unique_ptr<json> owned;  // an element of a ForEach array, built here and handed over whole
        // Points into the reader's rules_, as rule does, so no rule may be added while a read is
        // running.
        Rule* limit = nullptr;
        Rule* rule = nullptr;  // the list or ForEach rule of this array
        std::size_t items = 0;
        std::size_t counted = 0;
        std::size_t list = 0;
        // What was held when the current ForEach element began: all of it goes once the element is handed.
        std::size_t mark = 0;
        std::size_t listMark = 0;
        std::size_t listBytesMark = 0;
        std::string key;  // of the next member
    };

    // Checks before counting, so a refused request leaves counters and peak as they were. The
    // passing bytes are held just for the moment, such as the old block during a growth: they
    // weigh on the ceiling and the peak but are not added to the counter.
    void Charge(std::size_t& counter, std::size_t bytes, std::size_t passing = 0) {
        const std::size_t held = tree_ + lists_ + stack_ + bytes;
        if (held + passing > ceiling_) throw std::runtime_error(reader_.what_ + " is too large to read");
        counter += bytes;
        peak_ = std::max(peak_, held + passing);
    }

    // Makes room for one more element, counting the new storage and, while it is filled, the old.
    template <class V>
    void Grow(std::size_t& counter, V& v) {
        if (v.size() < v.capacity()) return;
        constexpr std::size_t element = sizeof(typename V::value_type);
        const std::size_t old = v.capacity();
        const std::size_t next = old == 0 ? 1 : 2 * old;
        // Floats at capacity 4 are counted as 16 + 16 = 32 bytes. Growing to 8 adds 16 with 32
        // passing, so 80 bytes are checked: the new block of 48 beside the old one of 32.
        Charge(counter, (next - old) * element + (old == 0 ? kBlockOverhead : 0),
               old == 0 ? 0 : Block(old * element));
        v.reserve(next);
    }

    // The first matching rule of the kind wins. Array elements stand in path_ as "*", so a rule
    // cannot single one out by its index.
    Rule* Find(Kind kind) {
        for (Rule& rule : reader_.rules_) {
            if (rule.kind != kind || rule.path.size() != path_.size()) continue;
            bool match = true;
            for (std::size_t i = 0; i < path_.size() && match; ++i)
                match = rule.path[i] == "*" || rule.path[i] == path_[i];
            if (match) return &rule;
        }
        return nullptr;
    }

    const std::string& KeyOf() const {
        static const std::string none;
        return path_.empty() ? none : path_.back();
    }

    // Counts one more item of the open container against its limit.
    void Count(Frame& f) {
        if (f.limit != nullptr) {
            // With together the count lives in the rule and runs on across containers: at max 3,
            // two arrays of two items are refused at the fourth item, while counted singly both
            // pass.
            std::size_t& n = f.limit->together ? f.limit->counted : f.counted;
            if (++n > f.limit->max) throw std::runtime_error(f.limit->text(KeyOf()));
        }
        // Marked before anything of the element is charged, so that Hand can roll back to this
        // point.
        if (f.mode == Mode::Each) {
            f.mark = tree_;
            f.listMark = reader_.lists_.size();
            f.listBytesMark = lists_;
        }
        ++f.items;
    }

    // Where the next item of the open container goes; null when it is handed to a ForEach callback.
    json* Slot(Frame& f) {
        Count(f);
        if (f.mode == Mode::Each) return nullptr;
        if (f.object) {
            Charge(tree_, Block(kMapNode));
            // A key given twice keeps its last value, as the library's own parser does.
            return &(*f.target->get_ptr<json::object_t*>())[std::move(f.key)];
        }
        auto& array = *f.target->get_ptr<json::array_t*>();
        // Reserving through Grow keeps emplace_back from reallocating uncounted.
        Grow(tree_, array);
        return &array.emplace_back();
    }

    void Hand(Frame& f, json value) {
        f.rule->each(std::move(value), f.items - 1);
        tree_ = f.mark;
        // Dropping the element's lists frees their indices: if two lists existed before it and it
        // read three, the table goes back to two and the next list is number 2 again. A token kept
        // beyond the callback would no longer name its own list.
        reader_.lists_.resize(f.listMark);
        lists_ = f.listBytesMark;
    }

    // A value that does not fit a list (not a number, or out of its range) is refused with its place.
    [[noreturn]] void RefuseInList(Frame& f) {
        // The entry has not been counted yet, so items is its zero-based index: in [1, 2, "x"] the
        // text is refused as [2].
        const std::string field = f.rule->text(KeyOf()) + "[" + std::to_string(f.items) + "]";
        if (f.mode == Mode::Floats) RefuseFloat(field);
        RefuseWhole(field, INT32_MIN, INT32_MAX);
    }

    bool Number(json value) {
        if (frames_.empty() || (frames_.back().mode != Mode::Floats && frames_.back().mode != Mode::Int32s))
            return Scalar(std::move(value), 0);
        Frame& f = frames_.back();
        if (f.mode == Mode::Floats) {
            float x;
            if (!TryFloat(value, x)) RefuseInList(f);
            auto& list = std::get<std::vector<float>>(reader_.lists_[f.list]);
            Count(f);
            Grow(lists_, list);
            list.push_back(x);
        } else {
            std::int64_t i;
            if (!TryWhole(value, INT32_MIN, INT32_MAX, i)) RefuseInList(f);
            auto& list = std::get<std::vector<std::int32_t>>(reader_.lists_[f.list]);
            Count(f);
            Grow(lists_, list);
            list.push_back(static_cast<std::int32_t>(i));
        }
        return true;
    }

    bool Scalar(json value, std::size_t bytes) {
        if (frames_.empty()) {
            Charge(tree_, Block(sizeof(json)) + bytes);
            root = std::move(value);
            return true;
        }
        Frame& f = frames_.back();
        if (f.mode == Mode::Floats || f.mode == Mode::Int32s) RefuseInList(f);
        json* slot = Slot(f);
        Charge(tree_, bytes);
        if (slot != nullptr) {
            *slot = std::move(value);
        } else {
            Hand(f, std::move(value));
        }
        return true;
    }

    bool Open(bool object) {
        Frame f;
        f.object = object;
        json* slot = &root;
        if (!frames_.empty()) {
            Frame& parent = frames_.back();
            if (parent.mode == Mode::Floats || parent.mode == Mode::Int32s) RefuseInList(parent);
            // Copied before Slot, which moves the key out of the parent's frame into the map.
            std::string part = parent.object ? parent.key : "*";
            // path_ still ends with the parent here, so a limit refusal from Slot names the
            // container that is too full.
            slot = Slot(parent);
            Grow(stack_, path_);
            Charge(tree_, TextBytes(part.size()));
            path_.push_back(std::move(part));
        } else {
            Charge(tree_, Block(sizeof(json)));
        }
        f.limit = Find(Kind::Limit);
        if (!object) {
            // Tried in this order, the first kind with a matching rule wins; an object at such a
            // path stays in the tree.
            if ((f.rule = Find(Kind::Floats)) != nullptr) {
                f.mode = Mode::Floats;
            } else if ((f.rule = Find(Kind::Int32s)) != nullptr) {
                f.mode = Mode::Int32s;
            } else if ((f.rule = Find(Kind::Each)) != nullptr) {
                f.mode = Mode::Each;
            }
        }
        if (f.mode == Mode::Floats || f.mode == Mode::Int32s) {
            // Charged to stack_ because the table keeps its capacity when Hand shrinks it.
            Grow(stack_, reader_.lists_);
            Charge(lists_, Block(sizeof(json::binary_t)));
            f.list = reader_.lists_.size();
            if (f.mode == Mode::Floats) {
                reader_.lists_.emplace_back(std::vector<float>());
            } else {
                reader_.lists_.emplace_back(std::vector<std::int32_t>());
            }
            f.target = slot;
        } else {
            Charge(tree_, object ? Block(sizeof(json::object_t)) : Block(sizeof(json::array_t)));
            if (slot == nullptr) {
                Charge(tree_, Block(sizeof(json)));
                // On the heap, so target stays valid when the frame moves or frames_ reallocates.
                f.owned = std::make_unique<json>();
                slot = f.owned.get();
            }
            *slot = object ? json::object() : json::array();
            f.target = slot;
        }
        // May reallocate frames_, so parent must not be used from here on.
        Grow(stack_, frames_);
        frames_.push_back(std::move(f));
        return true;
    }

    bool Close() {
        // Taken off the stack first, so that frames_.back() below is the parent, whose callback
        // receives the finished element.
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        if (!path_.empty()) {
            // Gives back the path's copy of the key; the bytes charged when the key was read stay,
            // as the map holds that text.
            tree_ -= TextBytes(path_.back().size());
            path_.pop_back();
        }
        if (f.mode == Mode::Floats || f.mode == Mode::Int32s) {
            // The token that stands for the list: a binary value, which JSON text cannot hold.
            json token = json::binary({}, f.list);
            if (f.target != nullptr) {
                *f.target = std::move(token);
            } else {
                Hand(frames_.back(), std::move(token));
            }
        } else if (f.owned) {
            Hand(frames_.back(), std::move(*f.owned));
        }
        return true;
    }

    JsonReader& reader_;
    const std::size_t ceiling_;
    std::size_t tree_ = 0;   // the tree, and the keys on the path to the open container
    std::size_t lists_ = 0;  // the typed lists and their tokens
    std::size_t stack_ = 0;  // storage that only grows: open containers, the path, the table of lists
    std::size_t peak_ = 0;
    std::vector<Frame> frames_;
    std::vector<std::string> path_;
};

JsonReader::JsonReader(std::string what) : what_(std::move(what)) {}

namespace {
// A refusal text that does not depend on the path where it applies.
JsonReader::Text Fixed(std::string text) {
    return [text = std::move(text)](const std::string&) { return text; };
}
}  // namespace

JsonReader& JsonReader::Add(std::string_view path, Rule rule) {
    rule.path = SplitPath(path);
    rules_.push_back(std::move(rule));
    return *this;
}

JsonReader& JsonReader::Limit(std::string_view path, std::size_t max, Text refusal, bool together) {
    return Add(path, {Kind::Limit, {}, max, std::move(refusal), together, 0, {}});
}

JsonReader& JsonReader::Limit(std::string_view path, std::size_t max, std::string refusal, bool together) {
    return Limit(path, max, Fixed(std::move(refusal)), together);
}

JsonReader& JsonReader::Floats(std::string_view path, Text field) {
    return Add(path, {Kind::Floats, {}, 0, std::move(field), false, 0, {}});
}

JsonReader& JsonReader::Floats(std::string_view path, std::string field) {
    return Floats(path, Fixed(std::move(field)));
}

JsonReader& JsonReader::Int32s(std::string_view path, Text field) {
    return Add(path, {Kind::Int32s, {}, 0, std::move(field), false, 0, {}});
}

JsonReader& JsonReader::Int32s(std::string_view path, std::string field) {
    return Int32s(path, Fixed(std::move(field)));
}

JsonReader& JsonReader::ForEach(std::string_view path, Each each) {
    return Add(path, {Kind::Each, {}, 0, {}, false, 0, std::move(each)});
}

json JsonReader::Read(std::string_view text) {
    JsonTreeBuilder builder(*this, text.size());
    json::sax_parse(text.begin(), text.end(), &builder);
    return std::move(builder.root);
}

template <class T>
std::vector<T> JsonReader::Take(const json& value, const std::string& field) {
    if (value.is_binary() && value.get_binary().has_subtype() &&
        value.get_binary().subtype() < lists_.size()) {
        auto& slot = lists_[value.get_binary().subtype()];
        // A token redeemed as the wrong type, or a second time when the slot holds monostate,
        // gives null here and falls through to the refusal.
        if (auto* list = std::get_if<std::vector<T>>(&slot)) {
            std::vector<T> out = std::move(*list);
            slot = std::monostate();  // taken once
            return out;
        }
    }
    throw std::runtime_error(field + " must be an array of numbers");
}

std::vector<float> JsonReader::TakeFloats(const json& value, const std::string& field) {
    return Take<float>(value, field);
}

std::vector<std::int32_t> JsonReader::TakeInt32s(const json& value, const std::string& field) {
    return Take<std::int32_t>(value, field);
}

std::size_t JsonReader::LargestPeak() {
    return g_largestPeak.load();
}

void JsonReader::ResetLargestPeak() {
    g_largestPeak = 0;
}

// Both bounds are inclusive: with 0 to 10, 7 and 7.0 give 7, while 7.5, 11 and "7" are refused.
std::int64_t ReadWhole(const json& value, std::int64_t min, std::int64_t max, const std::string& field) {
    std::int64_t out;
    if (!TryWhole(value, min, max, out)) RefuseWhole(field, min, max);
    return out;
}

float ReadFloat(const json& value, const std::string& field) {
    float out;
    if (!TryFloat(value, out)) RefuseFloat(field);
    return out;
}

double ReadNumber(const json& value, const std::string& field) {
    // The parser refuses a literal beyond a double's range, so only the kind needs checking; the check
    // for finiteness guards values made otherwise.
    if (!value.is_number() || !std::isfinite(value.get<double>())) RefuseFloat(field);
    return value.get<double>();
}

// There is no conversion between kinds: 0, 1, null and "true" are refused.
bool ReadFlag(const json& value, const std::string& field) {
    if (!value.is_boolean()) throw std::runtime_error(field + " must be true or false");
    return value.get<bool>();
}

std::string ReadText(const json& value, const std::string& field) {
    if (!value.is_string()) throw std::runtime_error(field + " must be a text");
    return value.get<std::string>();
}

// The pointer refers into the object and lasts no longer than that member. A member whose value is
// JSON null still gives a pointer, unlike a missing one.
const json* Member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace engine
