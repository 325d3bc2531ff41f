// The error type of a failed socket operation of the network layer; the log sink gives these errors a
// line of their own in its file.
#pragma once

#include <system_error>

namespace core {

class SocketError : public std::system_error {
  public:
    using std::system_error::system_error;
};

}  // namespace core
