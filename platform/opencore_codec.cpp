/*
 * Opens the native AMR library on demand and runs speech through it frame by frame, into buffers
 * held in one process-wide state. Encoding and decoding follow the same path: take the lock, get
 * the library, create a native codec state, loop over the frames through small fixed buffers, and
 * append each result to a growing output vector. The caller receives a pointer to that vector, not
 * a copy. On failure the output pointer is null and the size 0, although the shared buffer may
 * already have been partly overwritten.
 */
#include "platform/opencore_codec.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/amr_native_library.h"

namespace platform {
namespace {

// At 8000 samples per second this is 20 milliseconds of speech.
constexpr std::size_t kSamplesPerFrame = 160;
constexpr std::int32_t kHighestSpeechMode = 7;
// Sizes are reported as 32-bit signed integers, so the loops fail before a result outgrows that
// range.
constexpr auto kMaxSize = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Class-wide state, made on first use and kept for the process. The lock serialises every call, since
// all of them share the buffers.
struct CodecState {
    std::mutex lock;
    // The first entry comes out as "libamr-codec.so"; the order is the order of the attempts.
    std::vector<std::string> libraryNames{std::string("lib") + OpencoreCodec::amr + ".so",
                                          "libopencore-amrnb.so.0"};
    std::unique_ptr<AmrNativeLibrary> library;

    std::vector<std::uint8_t> EncodeOutputBuffer =
        std::vector<std::uint8_t>(OpencoreCodec::DEFAULT_ENCODE_OUTPUT_BUFFER_SIZE);
    std::array<std::int16_t, OpencoreCodec::ENCODE_INPUT_PROCESS_BUFFER> EncodeInputProcessBuffer{};
    std::array<std::uint8_t, OpencoreCodec::ENCODE_PROCESS_BUFFER_SIZE> EncodeProcessBuffer{};
    std::vector<std::int16_t> DecodeOutputBuffer =
        std::vector<std::int16_t>(OpencoreCodec::DEFAULT_DECODE_OUTPUT_BUFFER_SIZE);
    std::array<std::uint8_t, OpencoreCodec::DECODE_INPUT_PROCESS_BUFFER_SIZE> DecodeInputProcessBuffer{};
    std::array<std::int16_t, OpencoreCodec::DECODE_PROCESS_BUFFER_SIZE> DecodeProcessBuffer{};

    // Null when no library file opens; tried again at the next call.
    const AmrNativeLibrary* Library() {
        // The caller must hold `lock`. The returned pointer is good only while it is held, because
        // SetLibraryNames resets the library under the same lock.
        if (!library) library = AmrNativeLibrary::Open(libraryNames);
        return library.get();
    }
};

CodecState& State() {
    // A function-local static is initialised once even when several threads arrive here together.
    static CodecState state;
    return state;
}

// Doubles `buffer` (keeping its content) until `needed` more entries fit behind `used`.
template <class T>
void GrowFor(std::vector<T>& buffer, std::size_t used, std::size_t needed) {
    while (buffer.size() - used < needed) buffer.resize(std::max<std::size_t>(buffer.size() * 2, 1));
}

// Releases a native codec state on every way out of a call.
template <class Exit>
class NativeState {
  public:
    NativeState(void* state, Exit exit) : state_(state), exit_(exit) {}
    // A null state was never created, so there is nothing to release.
    ~NativeState() {
        if (state_) exit_(state_);
    }
    // A copy would hand the same native state to the exit function twice.
    NativeState(const NativeState&) = delete;
    NativeState& operator=(const NativeState&) = delete;
    void* get() const { return state_; }

  private:
    void* state_;
    Exit exit_;
};

}  // namespace

bool OpencoreCodec::encode(std::span<const std::int16_t> input, std::int32_t len, std::int32_t mode,
                           const std::vector<std::uint8_t>*& output, std::int32_t& size) {
    output = nullptr;
    size = 0;
    // The library indexes its tables by mode without checking it.
    if (mode < 0 || mode > kHighestSpeechMode) return false;

    CodecState& s = State();
    std::lock_guard guard(s.lock);
    const AmrNativeLibrary* lib = s.Library();
    if (!lib) return false;

    // The header fits without a check, as the buffer starts at 10240 bytes and never shrinks.
    // Input without a whole frame therefore still succeeds, with just these 6 bytes.
    std::copy(FileHeader.begin(), FileHeader.end(), s.EncodeOutputBuffer.begin());
    std::size_t position = FileHeader.size();
    // Declared after the guard, so it is destroyed first and the native exit still runs under the
    // lock.
    NativeState encoder(lib->encoderInit(0), lib->encoderExit);
    if (!encoder.get()) return false;

    // A negative `len` counts as 0. With 400 samples and `len` 400 the loop takes the frames at 0
    // and 160; at 320 only 80 samples remain and it stops. `start` never passes the input size, so
    // the subtraction cannot wrap.
    const auto limit = static_cast<std::size_t>(std::max<std::int32_t>(len, 0));
    for (std::size_t start = 0; start < limit && input.size() - start >= kSamplesPerFrame;
         start += kSamplesPerFrame) {
        // The library works on the frame in place, so it gets a copy, never the caller's samples.
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(start), kSamplesPerFrame,
                    s.EncodeInputProcessBuffer.begin());
        const int written = lib->encoderEncode(encoder.get(), mode, s.EncodeInputProcessBuffer.data(),
                                               s.EncodeProcessBuffer.data(), 0);
        // The sign is tested before the cast, which would turn a negative result into a huge
        // length.
        if (written < 0 || static_cast<std::size_t>(written) > s.EncodeProcessBuffer.size()) return false;
        const auto n = static_cast<std::size_t>(written);
        if (position + n > kMaxSize) return false;
        // With 32 bytes a frame, 319 frames bring `position` to 10214; the next one needs more
        // than the 26 bytes left, so the buffer doubles to 20480. It keeps that size for later
        // calls.
        GrowFor(s.EncodeOutputBuffer, position, n);
        std::copy_n(s.EncodeProcessBuffer.begin(), n,
                    s.EncodeOutputBuffer.begin() + static_cast<std::ptrdiff_t>(position));
        position += n;
    }

    output = &s.EncodeOutputBuffer;
    size = static_cast<std::int32_t>(position);
    return true;
}

bool OpencoreCodec::decode(std::span<const std::uint8_t> input, std::int32_t len,
                           const std::vector<std::int16_t>*& output, std::int32_t& size) {
    output = nullptr;
    size = 0;

    CodecState& s = State();
    std::lock_guard guard(s.lock);
    const AmrNativeLibrary* lib = s.Library();
    if (!lib) return false;

    NativeState decoder(lib->decoderInit(), lib->decoderExit);
    if (!decoder.get()) return false;

    std::size_t position = FileHeader.size();
    std::size_t count = 0;
    // A `len` of 6 or less decodes nothing and succeeds with size 0. The sign test comes first
    // because the cast would make a negative `len` enormous.
    while (len >= 0 && position < static_cast<std::size_t>(len)) {
        if (position >= input.size()) return false;  // `len` runs past the array
        const std::uint8_t header = input[position];
        // A header of 0x3C gives type 7 and so 31 payload bytes. With the header that makes 32,
        // exactly the size of the input process buffer; a larger entry in `sizes` would need a
        // larger buffer.
        const auto payload = static_cast<std::size_t>(sizes[(header >> 3) & 0x0F]);
        if (payload == 0) break;
        s.DecodeInputProcessBuffer[0] = header;
        if (position + 1 >= input.size()) break;
        // The bound is the array, not `len`, so a frame that starts below `len` may have its
        // payload beyond it.
        if (input.size() - (position + 1) < payload) return false;
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position + 1), payload,
                    s.DecodeInputProcessBuffer.begin() + 1);
        lib->decoderDecode(decoder.get(), s.DecodeInputProcessBuffer.data(), s.DecodeProcessBuffer.data(), 0);
        if (count + kSamplesPerFrame > kMaxSize) return false;
        GrowFor(s.DecodeOutputBuffer, count, kSamplesPerFrame);
        // Copies the whole process buffer, so its size must stay equal to kSamplesPerFrame, the
        // room just made. The default output buffer holds 64 frames; the 65th doubles it.
        std::copy(s.DecodeProcessBuffer.begin(), s.DecodeProcessBuffer.end(),
                  s.DecodeOutputBuffer.begin() + static_cast<std::ptrdiff_t>(count));
        count += kSamplesPerFrame;
        position += payload + 1;
    }

    output = &s.DecodeOutputBuffer;
    size = static_cast<std::int32_t>(count);
    return true;
}

std::vector<std::string> OpencoreCodec::LibraryNames() {
    CodecState& s = State();
    std::lock_guard guard(s.lock);
    return s.libraryNames;
}

void OpencoreCodec::SetLibraryNames(std::vector<std::string> names) {
    CodecState& s = State();
    std::lock_guard guard(s.lock);
    s.libraryNames = std::move(names);
    // Reset under the lock, so no encode or decode can be using the library while it is dropped.
    s.library.reset();
}

}  // namespace platform
