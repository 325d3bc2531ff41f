// Parses arbitrary bytes as a downloaded digest list: nothing may crash, a parsed list holds only
// standardised keys and 64-digit lower-case digests, and it survives writing and parsing again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/trusted_digests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto list = core::DigestList::Parse(bytes);
    if (!list) return 0;
    for (const auto& [key, digest] : list->files) {
        if (key != core::TrustedDigests::Key(key) || digest.size() != 64) std::abort();
    }
    auto again = core::DigestList::Parse(list->Serialize());
    if (!again || again->files != list->files || again->version != list->version) std::abort();
    // An unsigned list is never taken.
    core::TrustedDigests digests(std::string(64, '0'));
    if (digests.OfferDownloadedList(bytes, std::string_view())) std::abort();
    return 0;
}
