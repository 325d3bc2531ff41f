/*
 * Builds a GL program from a single source compiled twice, then asks the linked program what it
 * contains. The constructor does all the work in a fixed order: compile, link, list uniforms,
 * uniform blocks and attributes. Texture units and block binding points are assigned once during
 * that listing, so callers read them from the lists instead of setting them.
 */
#include "engine/graphics/gles/gl_program.h"

#include <GLES3/gl3.h>

#include "engine/graphics/gles/gles_device.h"

namespace engine::gles {

namespace {

// Returns a shader object the caller must delete, or throws with the compile log after deleting
// it. The version directive has to open the text, so the source must not bring its own. The #line
// directive restarts numbering after the header, which makes line numbers in the log match the
// source.
unsigned CompileStage(GLenum stage, std::string_view define, std::string_view source, std::string_view name) {
    std::string header = "#version 300 es\n#define " + std::string(define) + " 1\n#line 1\n";
    const char* parts[] = {header.c_str(), source.data()};
    // Lengths are passed explicitly because a string_view need not end in a null character.
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, which is trimmed below together with
    // trailing newlines.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    throw GlesError("shader \"" + std::string(name) + "\": the " +
                    std::string(define == "VERTEX" ? "vertex" : "fragment") +
                    " stage does not compile: " + log);
}

// Decides which uniforms receive a texture unit. A further sampler type has to be added here to be
// given one.
bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_CUBE ||
           type == GL_SAMPLER_3D || type == GL_SAMPLER_2D_ARRAY;
}

}  // namespace

GlProgram::GlProgram(std::string_view name, std::string_view source) : name_(name) {
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, "VERTEX", source, name);
    GLuint fragment = 0;
    try {
        fragment = CompileStage(GL_FRAGMENT_SHADER, "FRAGMENT", source, name);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the finished vertex stage is
        // deleted by hand.
        glDeleteShader(vertex);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vertex);
    glAttachShader(id_, fragment);
    glLinkProgram(id_);
    // Deleting an attached shader just flags it; GL frees it once the program that holds it is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        glDeleteProgram(id_);
        id_ = 0;
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        throw GlesError("shader \"" + name_ + "\" does not link: " + log);
    }

    GLint count = 0;
    char buffer[256];
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    KeptBindings kept;  // the program is used only to set its samplers' units
    glUseProgram(id_);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id_, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        GLint location = glGetUniformLocation(id_, buffer);
        if (location < 0) continue;  // a member of a uniform block
        GlUniform u;
        u.name.assign(buffer, static_cast<size_t>(length));
        // GL reports an array under its first element, so "weights[0]" is stored as "weights", the
        // form Find expects.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.type = type;
        u.location = location;
        u.arraySize = size;
        if (IsSampler(type)) {
            // Units count samplers, not uniforms: a float followed by two samplers gives the
            // samplers units 0 and 1. The order is the one GL lists them in, which need not be
            // that of the source.
            u.textureUnit = unit++;
            glUniform1i(location, u.textureUnit);
        }
        uniforms_.push_back(std::move(u));
    }
    glGetProgramiv(id_, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        glGetActiveUniformBlockName(id_, static_cast<GLuint>(i), sizeof buffer, &length, buffer);
        GlUniform block;
        block.name.assign(buffer, static_cast<size_t>(length));
        block.location = i;
        glGetActiveUniformBlockiv(id_, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &block.dataSize);
        // Block i reads from binding point i, so the stored location serves as both block index
        // and binding point.
        glUniformBlockBinding(id_, static_cast<GLuint>(i), static_cast<GLuint>(i));
        blocks_.push_back(std::move(block));
    }
    glGetProgramiv(id_, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(id_, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        GLint location = glGetAttribLocation(id_, buffer);
        // Keeps plain floats with a real location. Built-in inputs such as gl_InstanceID report
        // -1, and names starting with vd_ belong to the fixed attributes.
        if (type != GL_FLOAT || location < 0 ||
            std::string_view(buffer, static_cast<size_t>(length)).starts_with("vd_"))
            continue;
        floatAttributes_.push_back({std::string(buffer, static_cast<size_t>(length)), location});
    }
    CheckGl("reading the uniforms of a linked program");
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// Exact match by linear search. The pointer goes into uniforms_, which does not change after
// construction, so it holds as long as the program lives.
const GlUniform* GlProgram::Find(std::string_view name) const {
    for (const auto& u : uniforms_)
        if (u.name == name) return &u;
    return nullptr;
}

}  // namespace engine::gles
