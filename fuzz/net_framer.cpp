// Fuzzes the stream framer and the decoder behind it: the input is a received byte stream, cut into
// pieces whose sizes come from the stream itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "net/gzip_decompresser.h"
#include "net/tcp_stream_co_dec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t step = 1 + data[0] % 64;  // piece size
    net::TcpStreamCoDec framer(1 << 20);
    net::GZipDecompresser decoder(1 << 20);
    try {
        for (std::size_t pos = 1; pos < size; pos += step) {
            framer.Decode(std::span(data + pos, std::min(step, size - pos)));
            while (net::ByteChunk frame = framer.GetReceivedObject())
                decoder.AddDecompressJob(std::move(frame));
            while (auto record = decoder.TryGetDataPackage()) net::DataPackage::Return(std::move(record));
        }
    } catch (const net::FramingError&) {
    }
    return 0;
}
