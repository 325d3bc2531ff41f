// StringSet: a set of texts compared exactly (byte for byte, case-sensitive), which scripts hold and
// change through its own operations (the names of the Kawase blurs that run, for one).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace render {

class StringSet {
  public:
    // True when the text was not held yet.
    bool Add(const std::string& item) { return items_.insert(item).second; }
    // True when the text was held.
    bool Remove(const std::string& item) { return items_.erase(item) > 0; }
    bool Contains(const std::string& item) const { return items_.count(item) > 0; }
    void Clear() { items_.clear(); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

  private:
    std::set<std::string> items_;
};

}  // namespace render
