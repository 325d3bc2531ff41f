// Interned names of the render layer: shader property ids and shader pass tags.
//
// A property or tag name is interned once and then compared as an int; the same name always gives the
// same id for the life of the process, and ids are never reused.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Property ids ("_MainTex" -> int); safe from any thread.
int PropertyToID(std::string_view name);
// The name an id was made from; empty for an id that was never handed out.
const std::string& PropertyName(int id);

// A shader pass tag: the name a shader pass carries and a renderer list selects passes by.
class ShaderTagId {
  public:
    ShaderTagId() = default;
    explicit ShaderTagId(std::string_view name);
    int id() const { return id_; }
    const std::string& name() const;
    bool valid() const { return id_ != 0; }
    friend bool operator==(ShaderTagId a, ShaderTagId b) { return a.id_ == b.id_; }

  private:
    int id_ = 0;
};

// The pipeline's three ordinary pass tags: the default of an untagged (unlit) pass, the forward-lit
// pass and the forward-only pass. Renderer lists of ordinary objects draw these, in this order.
namespace PassTags {
inline constexpr std::string_view kDefaultUnlit = "Unlit";
inline constexpr std::string_view kForward = "Forward";
inline constexpr std::string_view kForwardOnly = "ForwardOnly";
ShaderTagId DefaultUnlit();
ShaderTagId Forward();
ShaderTagId ForwardOnly();
}  // namespace PassTags

}  // namespace engine
