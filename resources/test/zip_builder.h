// Builds zip archives byte by byte for tests, benchmarks and fuzz seeds, so that names and sizes can
// be anything a hostile package might carry (a general zip writer would refuse or mend them).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace res::testing {

struct ZipEntrySpec {
    std::string name;
    std::string data;
    bool deflate = true;
    bool symlink = false;                   // marked as a symbolic link in the external attributes
    std::optional<std::uint32_t> declared;  // uncompressed size written in the headers, when not the true one
};

// Entries are written in the order they were added, and names are not checked for duplicates,
// parent directories or absolute paths.
class ZipBuilder {
  public:
    ZipBuilder& Add(ZipEntrySpec entry) {
        entries_.push_back(std::move(entry));
        return *this;
    }
    // Leaves the other fields at their defaults, so the entry is a deflated regular file with its
    // true size.
    ZipBuilder& Add(std::string name, std::string data) {
        return Add(ZipEntrySpec{std::move(name), std::move(data)});
    }

    // Each entry goes to two places in one pass: its local header and body to out, its directory
    // record to central. The directory is appended afterwards, followed by the end record that
    // locates it. The entries are left untouched, so Build can be called again.
    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> central;
        for (const auto& e : entries_) {
            const std::string body = e.deflate ? Deflate(e.data) : e.data;
            // Taken over the uncompressed data, as zip requires, and unaffected by a declared
            // size.
            const auto crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
            // Five bytes of data with declared set to 1000 put 1000 in both headers, while the
            // checksum and compressed size stay true, so a reader can still find the body's end.
            const std::uint32_t size = e.declared.value_or(static_cast<std::uint32_t>(e.data.size()));
            // Must be read before the local header is written, because the directory record points
            // at that header's first byte.
            const auto offset = static_cast<std::uint32_t>(out.size());
            const std::uint16_t method = e.deflate ? 8 : 0;
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, 0x0800);
            Put16(out, method);
            Put16(out, 0);
            // A DOS date with year 0, month 1 and day 1, which is 1 January 1980; a fixed date
            // keeps the output repeatable.
            Put16(out, 0x21);
            Put32(out, crc);
            Put32(out, static_cast<std::uint32_t>(body.size()));
            Put32(out, size);
            Put16(out, static_cast<std::uint16_t>(e.name.size()));
            Put16(out, 0);
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), body.begin(), body.end());

            Put32(central, 0x02014b50);
            // The high byte names Unix as the creating system, which tells readers to take the top
            // half of the external attributes as a Unix mode.
            Put16(central, (3 << 8) | 20);
            Put16(central, 20);
            Put16(central, 0x0800);
            Put16(central, method);
            Put16(central, 0);
            Put16(central, 0x21);
            Put32(central, crc);
            Put32(central, static_cast<std::uint32_t>(body.size()));
            Put32(central, size);
            Put16(central, static_cast<std::uint16_t>(e.name.size()));
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            // The symlink flag wins over a trailing slash in the name. The link's target is the
            // entry's data.
            const std::uint32_t mode = e.symlink ? 0120777u : (e.name.ends_with("/") ? 040755u : 0100644u);
            Put32(central, mode << 16);
            Put32(central, offset);
            central.insert(central.end(), e.name.begin(), e.name.end());
        }
        // Taken before the directory is appended, so it marks where the directory starts.
        const auto cdOffset = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), central.begin(), central.end());
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<std::uint16_t>(entries_.size()));
        Put16(out, static_cast<std::uint16_t>(entries_.size()));
        Put32(out, static_cast<std::uint32_t>(central.size()));
        Put32(out, cdOffset);
        Put16(out, 0);
        return out;
    }

    std::string BuildString() const {
        auto bytes = Build();
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string Deflate(const std::string& data) {
        z_stream z{};
        // Negative window bits select raw deflate without the zlib header and checksum, the form
        // zip entries hold.
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        // deflateBound gives the worst-case size, so one call with Z_FINISH can complete the
        // stream.
        std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = deflate(&z, Z_FINISH);
        // Runs before the result is checked, so the stream's memory is freed on failure too.
        deflateEnd(&z);
        if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
        out.resize(z.total_out);
        return out;
    }

  private:
    // Zip numbers are little-endian: 0x0800 is stored as 00 08.
    static void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
        v.push_back(static_cast<std::uint8_t>(x));
        v.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    static void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    }

    std::vector<ZipEntrySpec> entries_;
};

}  // namespace res::testing
