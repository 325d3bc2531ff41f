// The network layer's one I/O thread: every socket operation and completion of the channels runs on
// it, and completions do nothing there but queue a command record for the main thread.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <thread>

namespace net {

class IoService {
  public:
    // Made on first use and kept to the end of the process, so that a channel closed by a static's
    // destructor can still hand its socket over for closing.
    static IoService& Shared();

    asio::io_context& context() { return _io; }

  private:
    IoService();
    asio::io_context _io;
    asio::executor_work_guard<asio::io_context::executor_type> _work;
    std::jthread _thread;
};

}  // namespace net
