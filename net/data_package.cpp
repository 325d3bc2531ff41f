#include "net/data_package.h"

namespace net {

core::ConcurrentQueue<std::unique_ptr<DataPackage>>& DataPackage::pool() {
    // Never destroyed: records may be returned from other statics' destructors at exit.
    static auto* records = new core::ConcurrentQueue<std::unique_ptr<DataPackage>>();
    return *records;
}

std::unique_ptr<DataPackage> DataPackage::Get() {
    auto record = pool().Dequeue();
    return record ? std::move(record) : std::make_unique<DataPackage>();
}

void DataPackage::Return(std::unique_ptr<DataPackage> record) {
    if (!record) return;
    record->data.Dispose();
    pool().Enqueue(std::move(record));
}

}  // namespace net
