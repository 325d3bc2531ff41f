/*
 * Hands out integer ids for names and finds the name of an id, using one table for shader
 * properties and another for pass tags. The tables number independently, so an id means something
 * only within its own kind. Each is made on first use, guarded by its own mutex, and only ever
 * grows.
 */
#include "engine/graphics/shader_ids.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// One table per kind; ids start at 1 so 0 reads as "none". The deque keeps names where they are.
class Interner {
  public:
    int Intern(std::string_view name) {
        std::lock_guard lock(mutex_);
        auto it = ids_.find(std::string(name));
        if (it != ids_.end()) return it->second;
        names_.emplace_back(name);
        // The size after appending is the new id: the first name gets 1 and sits at index 0, hence
        // the id - 1 in Name.
        const int id = static_cast<int>(names_.size());
        ids_.emplace(names_.back(), id);
        return id;
    }
    // The caller reads the result after the lock is released, which works because stored names are
    // never changed or removed.
    const std::string& Name(int id) {
        static const std::string none;
        std::lock_guard lock(mutex_);
        if (id < 1 || id > static_cast<int>(names_.size())) return none;
        return names_[static_cast<std::size_t>(id - 1)];
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, int> ids_;
    std::deque<std::string> names_;
};

Interner& Properties() {
    static Interner interner;
    return interner;
}
Interner& Tags() {
    static Interner interner;
    return interner;
}

}  // namespace

int PropertyToID(std::string_view name) {
    return Properties().Intern(name);
}
const std::string& PropertyName(int id) {
    return Properties().Name(id);
}

ShaderTagId::ShaderTagId(std::string_view name) : id_(Tags().Intern(name)) {}
const std::string& ShaderTagId::name() const {
    return Tags().Name(id_);
}

namespace PassTags {
// Interned on the first call only; later calls skip the lock and the lookup.
ShaderTagId DefaultUnlit() {
    static const ShaderTagId tag(kDefaultUnlit);
    return tag;
}
ShaderTagId Forward() {
    static const ShaderTagId tag(kForward);
    return tag;
}
ShaderTagId ForwardOnly() {
    static const ShaderTagId tag(kForwardOnly);
    return tag;
}
}  // namespace PassTags

}  // namespace engine
