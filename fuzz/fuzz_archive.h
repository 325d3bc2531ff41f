// The zip archive a fuzz input describes, so that mutations reach what lies behind the archive layer,
// whose checksums would refuse almost every mutated archive.
//
// The input is a list of entries, each a line "=== <name>" followed by the entry's bytes up to the next
// such line (the newline before it is the separator, not part of the entry):
//   === bundle.json
//   {"assets": [{"name": "Main", "type": "TextAsset", "entry": "a"}]}
//   === a
//   print("hello")
// Bytes before the first entry line are ignored. An input that starts as a zip archive does ("PK\3\4")
// is taken as it is, so the archive readers themselves stay fuzzed too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bundle_writer.h"

namespace fuzz {

constexpr std::string_view kEntryMark = "=== ";

// Where the next entry line starts, from `from` on.
inline std::size_t FindEntryLine(std::string_view text, std::size_t from) {
    for (std::size_t p = text.find(kEntryMark, from); p != std::string_view::npos;
         p = text.find(kEntryMark, p + 1)) {
        if (p == 0 || text[p - 1] == '\n') return p;
    }
    return std::string_view::npos;
}

// The archive of the entries the input lists (at most maxEntries of them); none when it lists none or
// the archive cannot be written (a name libzip refuses).
inline std::optional<std::vector<std::uint8_t>> ArchiveOf(const std::uint8_t* data, std::size_t size,
                                                          std::size_t maxEntries) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (std::size_t at = FindEntryLine(text, 0);
         at != std::string_view::npos && entries.size() < maxEntries;) {
        const std::size_t nameStart = at + kEntryMark.size();
        const std::size_t nameEnd = std::min(text.find('\n', nameStart), text.size());
        at = nameEnd < text.size() ? FindEntryLine(text, nameEnd + 1) : std::string_view::npos;
        const std::size_t bodyStart = std::min(nameEnd + 1, text.size());
        const std::size_t bodyEnd = std::max(bodyStart, at == std::string_view::npos ? text.size() : at - 1);
        const std::string_view body = text.substr(bodyStart, bodyEnd - bodyStart);
        entries.emplace_back(std::string(text.substr(nameStart, nameEnd - nameStart)),
                             std::vector<std::uint8_t>(body.begin(), body.end()));
    }
    if (entries.empty()) return std::nullopt;
    try {
        return engine::BuildArchive(std::move(entries));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The archive to fuzz with: the input itself when it starts as a zip archive does, else the archive of
// the entries it lists, kept in `built`; none for an input that lists none.
inline std::optional<std::span<const std::uint8_t>> ArchiveFor(const std::uint8_t* data, std::size_t size,
                                                               std::vector<std::uint8_t>& built,
                                                               std::size_t maxEntries = 64) {
    if (size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4)
        return std::span<const std::uint8_t>(data, size);
    auto archive = ArchiveOf(data, size, maxEntries);
    if (!archive) return std::nullopt;
    built = std::move(*archive);
    return std::span<const std::uint8_t>(built);
}

}  // namespace fuzz
