// Fuzzes the message decoder: the input is one cut frame body (header, session id, body).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/gzip_decompresser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    net::GZipDecompresser decoder(1 << 22);
    net::ByteChunk frame = net::BytesAllocator::Shared().Get(static_cast<std::int32_t>(size));
    if (size) std::memcpy(frame.data(), data, size);
    decoder.AddDecompressJob(std::move(frame));
    auto record = decoder.TryGetDataPackage();
    if (!record || (record->e.has_value() == static_cast<bool>(record->data))) __builtin_trap();
    if (record->data && record->data.length() != record->msgLen) __builtin_trap();
    net::DataPackage::Return(std::move(record));
    return 0;
}
