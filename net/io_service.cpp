// Asio's handler fences are not modelled by ThreadSanitizer; its scheduler's mutex already orders
// every hand-over between threads, so the warning says nothing here.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "net/io_service.h"

namespace net {

IoService& IoService::Shared() {
    static IoService* service = new IoService();
    return *service;
}

IoService::IoService() : _work(asio::make_work_guard(_io)), _thread([this] { _io.run(); }) {}

}  // namespace net
