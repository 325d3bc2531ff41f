// Material: a shader with property values (floats, vectors, colours, textures, matrices, float arrays,
// constant buffers),
// a render queue and an instancing flag; and MaterialPropertyBlock, per-draw values that override a
// material's without copying it.
//
// Copying a material (Material(const Material&)) makes the per-renderer instance: same shader and
// values, its own identity, named "<name> (Instance)".
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/graphics/graphics_buffer.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/shader_properties.h"

namespace engine {

// The setters and getters both hold, by property id or by name.
template <class Derived>
class PropertyAccess {
  public:
    void SetFloat(int id, float v) { Sheet().Set(id, v); }
    void SetVector(int id, Vector4 v) { Sheet().Set(id, v); }
    void SetColor(int id, Color c) { Sheet().Set(id, c.ToVector4()); }
    void SetMatrix(int id, const Matrix4x4& m) { Sheet().Set(id, m); }
    void SetTexture(int id, RenderTargetIdentifier t) { Sheet().Set(id, std::move(t)); }
    void SetFloatArray(int id, std::vector<float> values) { Sheet().Set(id, std::move(values)); }
    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToID(name), v); }
    void SetVector(std::string_view name, Vector4 v) { SetVector(PropertyToID(name), v); }
    void SetColor(std::string_view name, Color c) { SetColor(PropertyToID(name), c); }
    void SetMatrix(std::string_view name, const Matrix4x4& m) { SetMatrix(PropertyToID(name), m); }
    void SetTexture(std::string_view name, RenderTargetIdentifier t) { SetTexture(PropertyToID(name), std::move(t)); }
    void SetFloatArray(std::string_view name, std::vector<float> v) { SetFloatArray(PropertyToID(name), std::move(v)); }
    // Binds size bytes of the buffer from byte offset under the name. Throws std::invalid_argument for a
    // null buffer or a range outside it.
    void SetConstantBuffer(int id, std::shared_ptr<const GraphicsBuffer> buffer, int offset, int size) {
        Sheet().Set(id, CheckedBinding(std::move(buffer), offset, size));
    }
    void SetConstantBuffer(std::string_view name, std::shared_ptr<const GraphicsBuffer> buffer, int offset, int size) {
        SetConstantBuffer(PropertyToID(name), std::move(buffer), offset, size);
    }

    // A property the sheet lacks (or holds as another kind) reads as 0, zero, identity, none or empty.
    float GetFloat(int id) const { return Value<float>(id, 0.0f); }
    Vector4 GetVector(int id) const { return Value<Vector4>(id, Vector4::zero()); }
    Color GetColor(int id) const {
        const Vector4 v = GetVector(id);
        return {v.x, v.y, v.z, v.w};
    }
    Matrix4x4 GetMatrix(int id) const { return Value<Matrix4x4>(id, Matrix4x4::identity()); }
    RenderTargetIdentifier GetTexture(int id) const { return Value<RenderTargetIdentifier>(id, {}); }
    std::vector<float> GetFloatArray(int id) const { return Value<std::vector<float>>(id, {}); }
    // The binding under the id; an empty one (no buffer) when there is none.
    ConstantBufferBinding GetConstantBuffer(int id) const { return Value<ConstantBufferBinding>(id, {}); }
    ConstantBufferBinding GetConstantBuffer(std::string_view name) const { return GetConstantBuffer(PropertyToID(name)); }
    float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
    Vector4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
    Color GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
    Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(PropertyToID(name)); }
    RenderTargetIdentifier GetTexture(std::string_view name) const { return GetTexture(PropertyToID(name)); }
    std::vector<float> GetFloatArray(std::string_view name) const { return GetFloatArray(PropertyToID(name)); }
    bool HasProperty(int id) const { return Sheet().Has(id); }
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }

  private:
    static ConstantBufferBinding CheckedBinding(std::shared_ptr<const GraphicsBuffer> buffer, int offset, int size) {
        if (!buffer) throw std::invalid_argument("a constant buffer binding without a buffer");
        if (offset < 0 || size < 0 || offset > buffer->sizeInBytes() - size)
            throw std::invalid_argument("a constant buffer binding outside its buffer");
        return {std::move(buffer), offset, size};
    }
    PropertySheet& Sheet() { return static_cast<Derived*>(this)->properties_; }
    const PropertySheet& Sheet() const { return static_cast<const Derived*>(this)->properties_; }
    template <class T>
    T Value(int id, T fallback) const {
        const T* v = Sheet().template Get<T>(id);
        return v ? *v : std::move(fallback);
    }
};

class Material : public Asset, public PropertyAccess<Material> {
  public:
    // Throws std::invalid_argument for a null shader.
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
    // The per-renderer instance of a material.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    int instanceId() const { return instanceId_; }
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Throws for a null shader.
    void SetShader(std::shared_ptr<Shader> shader);
    int passCount() const { return shader_->passCount(); }
    std::string GetPassName(int pass) const;
    int FindPass(std::string_view passName) const { return shader_->FindPass(passName); }
    // The material's own queue, or the shader's while it has none (-1).
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    bool enableInstancing() const { return enableInstancing_; }
    void SetEnableInstancing(bool on) { enableInstancing_ = on; }

    const PropertySheet& properties() const { return properties_; }

  private:
    friend class PropertyAccess<Material>;
    std::shared_ptr<Shader> shader_;
    PropertySheet properties_;
    int renderQueue_ = -1;
    bool enableInstancing_ = false;
    int instanceId_;
};

class MaterialPropertyBlock : public PropertyAccess<MaterialPropertyBlock> {
  public:
    void Clear() { properties_.Clear(); }
    bool isEmpty() const { return properties_.empty(); }
    const PropertySheet& properties() const { return properties_; }

  private:
    friend class PropertyAccess<MaterialPropertyBlock>;
    PropertySheet properties_;
};

}  // namespace engine
