// The AMR-NB interface of the opencore-amr library, opened at run time: the six entry points the voice
// codec calls, resolved by name from the first library file that opens and carries all of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AmrNativeLibrary {
  public:
    using EncoderInit = void* (*)(int dtx);
    using EncoderEncode = int (*)(void* state, int mode, const short* speech, unsigned char* out,
                                  int forceSpeech);
    using EncoderExit = void (*)(void* state);
    using DecoderInit = void* (*)();
    using DecoderDecode = void (*)(void* state, const unsigned char* in, short* out, int bfi);
    using DecoderExit = void (*)(void* state);

    // Tries each file name in turn (as dlopen searches for it); null when none opens with every entry
    // point. The library stays loaded for the rest of the run, as the codec's states may come from it.
    static std::unique_ptr<AmrNativeLibrary> Open(const std::vector<std::string>& fileNames);

    EncoderInit encoderInit = nullptr;
    EncoderEncode encoderEncode = nullptr;
    EncoderExit encoderExit = nullptr;
    DecoderInit decoderInit = nullptr;
    DecoderDecode decoderDecode = nullptr;
    DecoderExit decoderExit = nullptr;
};

}  // namespace platform
