/*
 * Binds the AMR codec's entry points at run time: each candidate file is opened in the caller's
 * order, and the first to yield all the symbols supplies every pointer.
 */
#include "platform/amr_native_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

template <class F>
bool Resolve(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

std::unique_ptr<AmrNativeLibrary> AmrNativeLibrary::Open(const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames) {
        // RTLD_NOW makes a library with unresolvable references fail here, not in a later codec
        // call; RTLD_LOCAL keeps its symbols from satisfying libraries loaded afterwards.
        void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        auto lib = std::make_unique<AmrNativeLibrary>();
        if (Resolve(handle, "Encoder_Interface_init", lib->encoderInit) &&
            Resolve(handle, "Encoder_Interface_Encode", lib->encoderEncode) &&
            Resolve(handle, "Encoder_Interface_exit", lib->encoderExit) &&
            Resolve(handle, "Decoder_Interface_init", lib->decoderInit) &&
            Resolve(handle, "Decoder_Interface_Decode", lib->decoderDecode) &&
            Resolve(handle, "Decoder_Interface_exit", lib->decoderExit)) {
            // The handle is deliberately not closed on this path, since the pointers lead into the
            // mapped library.
            return lib;
        }
        ::dlclose(handle);
    }
    return nullptr;
}

}  // namespace platform
