// Light-probe lighting of the render layer: the nine-coefficient spherical-harmonics value, how a
// renderer takes its probe lighting, and the per-renderer coefficients a shader evaluates.
//
// A value holds, per colour channel, the projection of the incoming radiance L onto the orthonormal
// real spherical-harmonics basis up to band 2: L_lm = ∫ L(ω) Y_lm(ω) dω, coefficient index
// i = l (l + 1) + m, that is (0,0), (1,-1), (1,0), (1,1), (2,-2), (2,-1), (2,0), (2,1), (2,2), with
//   Y00 = 0.282095
//   Y1-1 = 0.488603 y, Y10 = 0.488603 z, Y11 = 0.488603 x
//   Y2-2 = 1.092548 xy, Y2-1 = 1.092548 yz, Y20 = 0.315392 (3z² − 1), Y21 = 1.092548 xz,
//   Y22 = 0.546274 (x² − y²)
// for a unit direction (x, y, z).
//
// The shader evaluates the diffuse light of a surface with unit normal n, irradiance over π, by the
// convolution of Ramamoorthi and Hanrahan ("An Efficient Representation for Irradiance Environment
// Maps", SIGGRAPH 2001): E(n) / π = Σ a_l L_lm Y_lm(n), a_0 = 1, a_1 = 2/3, a_2 = 1/4. The sum is
// packed into seven vectors as in Sloan ("Stupid Spherical Harmonics (SH) Tricks", GDC 2008), so that
// per channel c ∈ {r, g, b}
//   E(n) / π = dot(vd_SHAc, (n, 1)) + dot(vd_SHBc, (n.x n.y, n.y n.z, n.z n.z, n.z n.x))
//              + vd_SHC.c (n.x² − n.y²)
// with, writing k1 = a_1 · 0.488603, k2 = a_2 · 1.092548, k3 = a_2 · 0.315392, k4 = a_2 · 0.546274:
//   vd_SHAc = (k1 L11, k1 L1-1, k1 L10, 0.282095 L00 − k3 L20)
//   vd_SHBc = (k2 L2-2, k2 L2-1, 3 k3 L20, k2 L21)
//   vd_SHC  = (k4 L22 of red, of green, of blue, 1)
// A uniform radiance of 1 (L00 = 3.544908) thus lights every surface with 1.
#pragma once

#include <array>
#include <span>

namespace engine {

class MaterialPropertyBlock;

struct SphericalHarmonicsL2 {
    static constexpr int kCoefficients = 9;
    // Red's nine coefficients, then green's, then blue's.
    std::array<float, 27> values{};

    float operator()(int channel, int coefficient) const { return values.at(Index(channel, coefficient)); }
    float& operator()(int channel, int coefficient) { return values.at(Index(channel, coefficient)); }
    friend bool operator==(const SphericalHarmonicsL2&, const SphericalHarmonicsL2&) = default;

  private:
    static std::size_t Index(int channel, int coefficient) {
        return static_cast<std::size_t>(channel * kCoefficients + coefficient);
    }
};

// Where a renderer's probe lighting comes from; CustomProvided: its property block's coefficients.
enum class LightProbeUsage { Off, BlendProbes, UseProxyVolume, CustomProvided };

// The names of the seven coefficient vectors (above), in the order vd_SHAr, vd_SHAg, vd_SHAb, vd_SHBr,
// vd_SHBg, vd_SHBb, vd_SHC.
const std::array<const char*, 7>& SHCoefficientNames();

// Writes the shader coefficients of the values into the block, leaving its other properties as they
// are. A property block serves one renderer, so the span holds exactly one value; throws
// std::invalid_argument otherwise.
void CopySHCoefficientArraysFrom(MaterialPropertyBlock& block, std::span<const SphericalHarmonicsL2> values);

}  // namespace engine
