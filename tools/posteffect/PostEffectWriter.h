// Writer of post-effect packages (".vps"): a package described as techniques of passes, each pass
// naming its shaders, functor and the parameters and samplers it uses, written as version "4100"
// or "3100" (whose usage masks keep passes 0-31 only). Offsets, hashes, first passes and usage
// masks are derived; fields the tests want wrong can be overridden after writing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace posteffectfile {

struct Parameter {
    std::string name;
    std::string semantic;
    uint32_t typeCode = 4; // float 1 x 4
    uint8_t elementCount = 0;
    bool exposed = true;
    int32_t annotation = -1;
    std::vector<uint8_t> value; // the default value; its size is the value size
};

struct Annotation {
    std::array<std::string, 3> strings; // an empty string is absent (its flag bit clear)
    std::array<uint32_t, 13> values{};
};

struct Texture {
    std::string name;
    std::string semantic;
    uint32_t kind = 3;
    int32_t renderTarget = -1;
};

struct RenderTarget {
    uint32_t format = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    uint8_t optionA = 1;
    uint8_t optionB = 0;
    uint8_t notFlag = 0;
};

struct Sampler {
    std::string name;
    std::string secondName;
    uint32_t texture = 0;
    uint32_t filters[2] = {1, 1};
    uint32_t addresses[2] = {0, 0};
};

struct Pass {
    std::string name;
    uint32_t vertexShader = 0;
    uint32_t pixelShader = 0;
    uint16_t value = 0;
    std::string functor; // empty: the pass has no functor
    float arguments[4] = {};
    uint16_t targetKey = 0xFFFF;
    uint16_t sourceKey = 0xFFFF;
    uint32_t samplingParameter = 0x7FFFFFFF;
    uint8_t options[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // A functor record even without a functor (a pass another pass's functor runs).
    bool record = false;
    uint32_t clearColor = 0;
    uint8_t clear = 0;
    uint8_t clearOnce = 0;
    int16_t targetMargin[2] = {0, 0};
    int16_t sourceMargin[2] = {0, 0};
    // The pass's render-state record.
    uint8_t blendEnable = 0;
    uint32_t blendWord = 0;
    uint8_t alphaTest = 0;
    uint8_t alphaReference = 0;
    uint32_t alphaFunction = 7;
    std::vector<uint32_t> parameters; // parameter indices the pass uses
    std::vector<uint32_t> samplers;
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
};

struct VertexShader {
    int32_t profile = 4;
    int32_t kind = 0;
    std::vector<uint8_t> code;
};

struct PackageDesc {
    std::string version = "4100";
    uint32_t headerSize = 100;
    std::vector<Parameter> parameters;
    std::vector<Annotation> annotations;
    std::vector<Texture> textures;
    std::vector<RenderTarget> renderTargets;
    std::vector<Sampler> samplers;
    std::vector<Technique> techniques;
    std::vector<std::vector<uint8_t>> pixelShaders;
    std::vector<VertexShader> vertexShaders;
};

std::vector<uint8_t> writePackage(const PackageDesc& desc);

// Offsets of header fields and body tables of a written package, for tests that break one.
inline constexpr uint32_t kHeaderSizeOffset = 16;
inline constexpr uint32_t kTableSectionEndOffset = 84;
inline constexpr uint32_t kStringBlockSizeOffset = 88;
inline constexpr uint32_t kMaxShaderSizeOffset = 96;
void put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);
void put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value);
// Byte offset in the file of the first record of a body table (0 strings, 1 parameters, ...,
// 13 pass render states, in file order).
uint32_t tableOffset(const std::vector<uint8_t>& bytes, int table);

// The bytes of float values, as default values are stored.
std::vector<uint8_t> floatBytes(const std::vector<float>& values);

// A compiled program (data/shaders) by name; empty when there is none.
std::vector<uint8_t> compiledProgram(const char* name);
// The compiled vertex program of a shared vertex kind (0-8); empty for any other kind.
std::vector<uint8_t> vertexProgram(int32_t kind);

// Hand-described program containers for the tests' own packages, whose constants and samplers
// are whatever a test names: a quad vertex program with the placing constants (and 8 offset
// registers), and a pixel program with the named float4 constants and, per sampler, the sampler
// and its texture (the sampler's name with "t" for its leading "s") at one slot.
std::vector<uint8_t> quadVertexProgram(bool withSampling = false);
std::vector<uint8_t> pixelProgram(const std::vector<std::string>& constants, const std::vector<std::string>& samplers);
// The same with an element count per constant (float4 arrays).
std::vector<uint8_t> pixelProgramArrays(const std::vector<std::pair<std::string, uint32_t>>& constants,
                                        const std::vector<std::string>& samplers);

// The demo set's packages: "base" copies the scene through the default functor; "color" runs a
// brightness-and-contrast pass (the scale and offset it applies, and the brightness, contrast and
// average colour its functor derives them from); "lens" holds a depth-of-field merge, a star and a
// multi-level blur technique on the built-in functors.
PackageDesc basePackage();
// The base package as the game presents with it: technique 1 is the same copy loading each pixel's
// own texel, for a picture of its target's size drawn over the whole target.
PackageDesc presentPackage();
PackageDesc colorCorrectionPackage();
PackageDesc lensPackage();
// The scene packages the game's scene pass runs: with lens, the depth-of-field merge of the
// weights by the scene's depth into the scene's alpha, the bright pass, the multi-level blur of the
// bright part into the bloom, the star, and the tone map, which blurs the scene by its depth of
// field, adds the bloom and the star and grades the result into the pass's target (technique 0),
// and the same chain without the star (technique 1, for a star of no weight); with lens false, the
// glow's chain: the blur, then the colour correction into the target (technique 0 only).
PackageDesc scenePackage(bool lens);

// A package's techniques, passes, functors and bindings as text in *text; false, with the reason
// as *text, for bytes the reader refuses.
bool describePackage(const std::vector<uint8_t>& bytes, std::string* text);

} // namespace posteffectfile
