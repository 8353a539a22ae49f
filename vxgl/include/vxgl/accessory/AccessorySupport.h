// What the material accessories share: a counted texture with its binding record, the current
// camera of a shader's state manager, the time-exact fraction of a rate over the shader timer, and
// the make-and-free pattern of the process-wide parameter objects.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11TexContext;
class CShader;
class CShaderParamBlock;
class IMemoryAllocator;
struct S_CAMERA;
struct S_SHADER_ACCESSORY_RECORD;
struct S_TEXTURE_DATA;

// Stage masks of accessory rows (none: the row only carries a value for the accessory).
inline constexpr uint8_t kRowVertex = PARAM_STAGE_MASK_VERTEX;
inline constexpr uint8_t kRowPixel = PARAM_STAGE_MASK_PIXEL;
inline constexpr uint8_t kRowBoth = PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL;

// The shader's own parameter table, where accessory rows live; null without a shader or table.
CShaderParamBlock* accessoryTable(CShader* shader);

// A counted texture and the binding record it holds. take references the new texture before it
// lets the old one go, so setting the same texture again is safe.
struct S_ACCESSORY_TEXTURE {
    CResource* texture = nullptr;
    const S_TEXTURE_DATA* binding = nullptr;

    void take(CResource* newTexture, const S_TEXTURE_DATA* newBinding) {
        if (newTexture != nullptr)
            newTexture->addRef();
        if (texture != nullptr)
            texture->release();
        texture = newTexture;
        binding = newBinding;
    }
    void drop() { take(nullptr, nullptr); }
};

// The camera of the shader's state manager's current state table; null when there is none.
const S_CAMERA* accessoryCamera(const CShader* shader);

// fract(rate x total seconds) of the shader timer (s seconds into the current period, n whole
// periods of L seconds), computed as fract(rate s + n fract(rate L)) so long runs keep their
// precision; fract keeps the sign of its argument. 0 without a state manager.
float timerFraction(const CShader* shader, float rate);
float timerFraction(float rate, float seconds, uint32_t periods, float period);

// The pixel entry the shader gives a texture usage kind; -1 when it has none.
int32_t usageEntry(const CShader* shader, uint32_t kind);

// Texture index of a material's texture set; null without a set or outside it.
const S_TEXTURE_DATA* materialTexture(CDX11TexContext* textures, int32_t index);

// Zero-filled memory for a parameter object from allocator (the engine system's when null), with
// the shader allocation tag; null when there is no allocator or the allocation fails.
void* allocateParameterObject(IMemoryAllocator*& allocator, uint64_t size);

// An option of an accessory record: its value, or fallback when the record lacks the key.
int32_t accessoryOption(const S_SHADER_ACCESSORY_RECORD* record, const char* key, int32_t fallback);
bool hasAccessoryOption(const S_SHADER_ACCESSORY_RECORD* record, const char* key);

// The float components of a row's value (inline or stored).
const float* rowFloats(const CShaderParamBlock* table, uint32_t row);

} // namespace vxgl
