// A linked GLSL ES program made from one shader source that holds both stages: the vertex stage is
// compiled with VERTEX defined, the fragment stage with FRAGMENT defined, each after "#version 300 es".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gles {

// Vertex attribute locations every shader of ours uses.
enum AttributeLocation : unsigned {
    kPositionAttribute = 0,       // in vec3 vd_Position
    kNormalAttribute = 1,         // in vec3 vd_Normal
    kUvAttribute = 2,             // in vec2 vd_Uv
    kObjectToWorldAttribute = 4,  // in mat4 vd_ObjectToWorld (locations 4 to 7), per instance
};

// An active uniform (a texture sampler, a value or an array) or uniform block of a linked program.
struct GlUniform {
    std::string name;   // without a trailing "[0]"
    unsigned type = 0;  // the GL type (GL_FLOAT_VEC4, GL_SAMPLER_2D, ...); 0 for a uniform block
    int location = -1;  // or the block index
    int arraySize = 1;
    int textureUnit = -1;  // samplers: the unit the program reads it from
    int dataSize = 0;      // uniform blocks: the bytes the block holds
};

// A per-instance float attribute other than the built-in ones (a per-instance float array's name).
struct GlInstanceAttribute {
    std::string name;
    int location = -1;
};

class GlProgram {
  public:
    // Compiles and links; throws GlesError with the stage and the compiler's or linker's log.
    GlProgram(std::string_view name, std::string_view source);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    unsigned id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<GlUniform>& uniforms() const { return uniforms_; }
    const std::vector<GlUniform>& blocks() const { return blocks_; }
    const std::vector<GlInstanceAttribute>& floatAttributes() const { return floatAttributes_; }
    // The uniform (not block) of that name, or null.
    const GlUniform* Find(std::string_view name) const;

  private:
    std::string name_;
    unsigned id_ = 0;
    std::vector<GlUniform> uniforms_;
    std::vector<GlUniform> blocks_;
    std::vector<GlInstanceAttribute> floatAttributes_;
};

}  // namespace engine::gles
