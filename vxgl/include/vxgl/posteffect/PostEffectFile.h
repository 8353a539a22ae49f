// The post-effect package file (".vps"): a 100-byte header, a body of a string block and tables,
// then the shader section. The records here are the file's own little-endian layouts; the loaded
// package (PostEffectShader.h) places them in memory and the post-effect system reads the shader
// section. Version "3100" differs only in its usage entries (one 32-bit pass mask in place of three).
#pragma once

#include <cstdint>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/PostEffectFunctorCreator.h"

namespace vxgl {

inline constexpr uint32_t kPostEffectMagic = 0x5650535F;     // "_SPV"
inline constexpr uint32_t kPostEffectVersion4100 = 0x30303134; // "4100"
inline constexpr uint32_t kPostEffectVersion3100 = 0x30303133; // "3100"
inline constexpr uint32_t kPostEffectHeaderBytes = 100;
inline constexpr uint16_t kPostEffectNoIndex = 0xFFFF;
inline constexpr uint32_t kPostEffectNoParameter = 0x7FFFFFFF;
// Passes one technique may have: three mask words in "4100", one in "3100".
inline constexpr uint32_t kPostEffectMaxPasses = 96;
inline constexpr uint32_t kPostEffectMaxPasses3100 = 32;
// Texture kinds: 0-3 made once with the effect, 4 per parameter container, 5 an external input.
inline constexpr uint32_t kPostEffectTextureContainerTarget = 4;
inline constexpr uint32_t kPostEffectTextureInput = 5;
// Type code of texture input nodes in parameter containers.
inline constexpr int32_t kPostEffectTextureTypeCode = 85;
inline constexpr uint32_t kPostEffectTypeCount = 92;

// Allocation tag of packages, post effects, their containers and shaders.
inline constexpr S_ALLOC_TAG kPostEffectAllocTag{ALLOC_CATEGORY_POST_EFFECT};

// Loaders answer false and name the fault in *error (when asked for).
inline bool postEffectFail(const char** error, const char* why) {
    if (error != nullptr)
        *error = why;
    return false;
}

// The name hash of every name in a package: computePostEffectTypeId's rule, 0 for null or "".
inline uint32_t postEffectNameHash(const char* name) {
    return static_cast<uint32_t>(computePostEffectTypeId(name));
}

struct S_PE_HEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t reserved8;
    uint32_t reserved12;
    uint32_t headerSize;
    uint8_t reserved20[32];
    uint16_t parameterCount;
    uint16_t textureCount;
    uint16_t samplerCount;
    uint16_t passCount;
    uint16_t techniqueCount;
    uint16_t annotationCount;
    uint16_t renderTargetCount;
    uint16_t functorCount;
    uint16_t reserved68;
    uint16_t passStateCount;
    uint32_t reserved72;
    uint32_t vertexShaderCount;
    uint32_t pixelShaderCount;
    uint32_t tableSectionEnd;
    uint32_t stringBlockSize;
    uint32_t valueBlockSize;
    uint32_t maxShaderSize;
};
static_assert(sizeof(S_PE_HEADER) == kPostEffectHeaderBytes);

struct S_PE_PARAMETER {
    uint32_t name;
    uint32_t semantic;
    uint32_t nameHash;
    uint32_t semanticHash;
    uint32_t userWord;
    uint32_t typeCode;
    uint8_t userByte24;
    uint8_t userByte25;
    uint8_t elementCount;
    uint8_t userByte27;
    uint8_t exposed;
    uint8_t secondFlag;
    uint16_t padding30;
    uint16_t annotation;
    uint16_t padding34;
    uint32_t valueSize;
    uint32_t valueOffset;
};
static_assert(sizeof(S_PE_PARAMETER) == 44);

struct S_PE_ANNOTATION {
    uint32_t strings[3];
    uint32_t values[13];
    uint32_t flags;
};
static_assert(sizeof(S_PE_ANNOTATION) == 68);

struct S_PE_TEXTURE {
    uint32_t name;
    uint32_t semantic;
    uint32_t nameHash;
    uint32_t semanticHash;
    uint32_t kind;
    uint16_t renderTarget;
    uint16_t padding;
};
static_assert(sizeof(S_PE_TEXTURE) == 24);

struct S_PE_RENDER_TARGET {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    float widthScale;
    float heightScale;
    uint8_t optionA;
    uint8_t optionB;
    uint8_t notFlag; // 0: the creator's flag is true
    uint8_t padding;
};
static_assert(sizeof(S_PE_RENDER_TARGET) == 24);

struct S_PE_SAMPLER {
    uint32_t name;
    uint32_t secondName;
    uint32_t nameHash;
    uint32_t unused12;
    uint16_t state;
    uint16_t unused18;
};
static_assert(sizeof(S_PE_SAMPLER) == 20);

struct S_PE_SAMPLER_STATE {
    uint32_t texture;
    uint32_t filters[2];
    uint32_t addresses[2];
};
static_assert(sizeof(S_PE_SAMPLER_STATE) == 20);

struct S_PE_TECHNIQUE {
    uint32_t name;
    uint32_t nameHash;
    uint16_t firstPass;
    uint16_t passCount;
};
static_assert(sizeof(S_PE_TECHNIQUE) == 12);

// The loaded form ("4100"); a "3100" entry is 8 bytes with one mask word.
struct S_PE_USAGE {
    uint8_t value;
    uint8_t padding[3];
    uint32_t mask[3];
};
static_assert(sizeof(S_PE_USAGE) == 16);
inline constexpr uint32_t kPostEffectUsageBytes3100 = 8;

struct S_PE_PASS {
    uint32_t name;
    uint32_t nameHash;
    uint32_t unused8;
    uint32_t vertexShader;
    uint32_t pixelShader;
    uint16_t value;
    uint16_t functor;
    uint32_t unused24;
};
static_assert(sizeof(S_PE_PASS) == 28);

inline constexpr uint32_t kPostEffectFunctorArgumentBytes = 40;
struct S_PE_FUNCTOR {
    uint32_t typeName;
    // From here the 40 bytes handed to the functor's setArguments.
    float arguments[4];
    uint16_t targetKey;
    uint16_t sourceKey;
    uint32_t clearColor;
    uint8_t clear;
    uint8_t clearOnce;
    uint16_t padding30;
    int16_t targetMargin[2];
    int16_t sourceMargin[2];
    uint32_t samplingParameter;
    uint8_t options[4];
};
static_assert(sizeof(S_PE_FUNCTOR) == 48);

struct S_PE_PASS_STATE {
    uint8_t blendEnable;
    uint8_t alphaTestEnable;
    uint8_t alphaReference;
    uint8_t padding;
    uint32_t blendWord;
    uint32_t alphaFunction;
};
static_assert(sizeof(S_PE_PASS_STATE) == 12);

// Rows, columns, integer flag, float flag.
struct S_PE_TYPE_INFO {
    uint8_t rows;
    uint8_t columns;
    uint8_t integer;
    uint8_t real;
};
// The type of a code (all zero past the table).
S_PE_TYPE_INFO getPostEffectTypeInfo(uint32_t code);
// Bytes of one element of a type: 4 x rows x columns for numeric types, else 0.
uint32_t getPostEffectTypeSize(uint32_t code);

// Shader-section vertex-shader entry head.
struct S_PE_VERTEX_SHADER_HEAD {
    int32_t profile;
    int32_t kind;
    uint32_t length;
};
static_assert(sizeof(S_PE_VERTEX_SHADER_HEAD) == 12);

} // namespace vxgl
