// Procedural gradient noise drawn into the current colour target with one full-target quad: up
// to four channels, each with its own octave count, persistence, sampling range and scale. The
// gradients are looked up through a 256-entry permutation table built on the processor from a
// seed and kept in a 256 x 1 texture (the first slot of usage kind 128).
//
// Rows: 0 "vSamplingRangeU", 1 "vSamplingRangeV" (vertex), 2 "vSamplingOffset", 3 "nOctave"
// (int x 4), 4 "vPersistence", 5 "vNoiseScale" (pixel). Parameter-set words 0, 2 and 4 are
// integers, 1 and 3 switches; words 3 and 4 exist only in files whose sets are long enough.
#pragma once

#include <array>
#include <cstdint>

#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;

class CNoiseShader : public CShader {
public:
    static constexpr uint32_t kPermutationKind = 128;
    static constexpr uint32_t kTableSize = 256;

    struct S_NOISE_SETTINGS {
        int32_t octaves[4];
        float persistence[4];
        float rangeU[4];
        float rangeV[4];
        float scale[4];
        float offset[4];
    };
    // One channel's values for all four; the offsets stay per channel.
    struct S_COMPACT_NOISE_SETTINGS {
        int32_t octaves;
        float persistence;
        float rangeU;
        float rangeV;
        float scale;
        float offset[4];
    };

    static const S_PARAM_SET_DESC* getParameterDescription();
    // 2^-(octaves - 1) as the program reads it: 1 / (1 << ((octaves - 1) & 31)), the shifted
    // value taken as a signed 32-bit integer (octaves 0 gives -2^-31).
    static float octaveFactor(int32_t octaves);
    // The permutation of 0..255 a seed gives (a linear congruential shuffle).
    static std::array<uint8_t, kTableSize> permutation(int32_t seed);

    // Begins the shader and selects pass 0; false when either fails.
    bool beginNoise();
    // Rebuilds the table for a new seed (a failed rebuild draws nothing), writes the rows for the
    // colour target's size and draws the quad with culling, depth and alpha tests and blending
    // off, putting each state back afterwards.
    void drawNoise(const S_NOISE_SETTINGS& settings);
    void drawNoise(const S_COMPACT_NOISE_SETTINGS& settings);
    void endNoise();

    void setSeed(int32_t seed) { m_requestedSeed = seed; }
    int32_t getSeed() const { return m_currentSeed; }
    CDX11Texture* getPermutationTexture() const { return m_permutation; }

    void setWord0(int32_t value) { writeLiveParameterSetWord(0, value); }
    void setWord1(bool on) { writeLiveParameterSetWord(1, on ? 1 : 0); }
    void setWord2(int32_t value) { writeLiveParameterSetWord(2, value); }
    void setWord3(bool on) { writeLiveParameterSetWord(3, on ? 1 : 0); }
    void setWord4(int32_t value) { writeLiveParameterSetWord(4, value); }
    int32_t getWord0() const { return readParameterSetWord(m_liveSet, 0); }
    bool getWord1() const { return readParameterSetWord(m_liveSet, 1) != 0; }
    int32_t getWord2() const { return readParameterSetWord(m_liveSet, 2); }
    bool getWord3() const { return readParameterSetWord(m_liveSet, 3) != 0; }
    int32_t getWord4() const { return readParameterSetWord(m_liveSet, 4); }

    ~CNoiseShader() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    bool buildPermutationTexture(int32_t seed);
    void releaseQuad();

    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_quad = nullptr;
    CDX11Texture* m_permutation = nullptr;
    int32_t m_currentSeed = 0;
    int32_t m_requestedSeed = 1;
};

} // namespace vxgl
