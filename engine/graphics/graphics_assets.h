// The bundle loaders of the graphics asset types (rows of the asset type table); textures are stored
// as PNG (png_codec.h).
//
// Entry formats:
//   Texture2D     a PNG file. Grey becomes R8, RGB becomes RGB24, everything else RGBA32; the pixels are
//                 uploaded at load and stay readable.
//   Mesh          JSON {"vertices": [x, y, z, ...], "normals": [...], "uv": [u, v, ...],
//                       "subMeshes": [[i0, i1, i2, ...], ...]}  (or "triangles": [...] for one sub-mesh)
//   Shader        JSON, see shader.h
//   Material      JSON {"shader": name, "renderQueue": -1, "instancing": false, "floats": {"_X": 1},
//                       "vectors": {"_V": [x, y, z, w]}, "colors": {"_Color": [r, g, b, a]},
//                       "matrices": {"_M": [16 floats, column by column]}, "floatArrays": {"_A": [...]},
//                       "textures": {"_MainTex": texture asset name}}
//                 The shader is a Shader asset listed earlier in the bundle or, failing that, a loaded
//                 shader of that name (Shader::Find).
//   RendererData  JSON, see renderer_data.h
// The JSON entries are read through JsonReader (engine/json_reader.h), which holds their counts while it
// parses: Mesh::kMaxVertices vertices and Mesh::kMaxIndices indices, Mesh::kMaxSubMeshes sub-meshes,
// Shader::kMaxPasses passes, RendererData::kMaxFeatures features, 4 numbers a vector or colour, 16 a
// matrix, 1023 a float array.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/asset_types.h"
#include "engine/graphics/png_codec.h"
#include "engine/graphics/texture.h"

namespace engine {

std::shared_ptr<Asset> LoadTexture2DAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);
std::shared_ptr<Asset> LoadMeshAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);
std::shared_ptr<Asset> LoadShaderAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);
std::shared_ptr<Asset> LoadMaterialAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);
std::shared_ptr<Asset> LoadRendererDataAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);

}  // namespace engine
