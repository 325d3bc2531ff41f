// The progress events that package unpacking and the digest check raise for the scripts.
#pragma once

#include <functional>
#include <string>

namespace res {

inline constexpr const char* kUnzipProgressEvent = "UNZIP_PROGRESS";
inline constexpr const char* kCheckManifestProgressEvent = "CHECK_CONFIGMD5_PROGRESS";

// Raises a text-keyed event whose parameter is a 32-bit float, from any thread.
void RaiseUnzipEvent(const char* name, float value);

// Where the events go; until the event bus is wired in, a host-side sink (tests set one).
using UnzipEventSink = std::function<void(const std::string& name, float value)>;
void SetUnzipEventSink(UnzipEventSink sink);

}  // namespace res
