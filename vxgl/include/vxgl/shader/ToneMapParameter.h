// The tone-map parameter object: exposure, key value, luminance and exposure range, and the
// textures the tone-map accessory binds. The post-effect system installs one process-wide object
// (setToneMapParameter) and writes its values; the tone-map accessory turns them into the rows of
// the shared tone-map table when a shader applies.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// The rows of the shared tone-map table, which the pixel programs of shaders with the tone-map
// accessory read.
inline constexpr S_PARAM_ROW_DESC kToneMapParameterRows[3] = {
    {"vToneMapParams", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"vExposureParams", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vExposureRange", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};

class CShaderParamBlock;
class IMemoryAllocator;
struct S_TEXTURE_DATA;

class CToneMapParameter final : public CResource {
public:
    // Allocates the object with its defaults and reference count 1 (null allocator: the engine's).
    static CToneMapParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Writes the shared table's rows from the values for tone-map type k and exposure mode e; only
    // with k not negative and the dirty flag set, which it clears.
    void update(int32_t type, int32_t exposureMode);

    float getExposure() const { return m_exposure; }
    // The setters mark the object dirty when a value changes.
    void setExposure(float value) { setValue(m_exposure, value); }
    void setManualExposure(float value) { setValue(m_manualExposure, value); }
    void setKeyValue(float value) { setValue(m_keyValue, value); }
    void setAverageLuminance(float value) { setValue(m_averageLuminance, value); }
    void setExposureRange(float minimum, float maximum) {
        setValue(m_minimumExposure, minimum);
        setValue(m_maximumExposure, maximum);
    }
    // Texture n (0 to 3): reference taken on the new one, the old one released.
    void setTexture(uint32_t n, CResource* owner, const S_TEXTURE_DATA* record);
    const S_TEXTURE_DATA* getTextureRecord(uint32_t n) const { return n < 4 ? m_records[n] : nullptr; }
    bool isDirty() const { return m_dirty != 0; }
    void setDirty() { m_dirty = 1; }

    // The shared tone-map table, made from allocator on first use under the engine system lock.
    static CShaderParamBlock* getSharedTable(IMemoryAllocator* allocator);
    static CShaderParamBlock* peekSharedTable();
    static int32_t getLiveCount();

private:
    CToneMapParameter() = default;
    ~CToneMapParameter() override;
    void setValue(float& field, float value) {
        if (field != value) {
            field = value;
            m_dirty = 1;
        }
    }

    IMemoryAllocator* m_allocator = nullptr;
    float m_exposure = 1.0f;
    float m_manualExposure = 1.0f;
    float m_keyValue = 0.18f;
    float m_averageLuminance = 0.18f;
    float m_minimumExposure = 0.0f;
    float m_maximumExposure = 3.4028235e38f;
    CResource* m_textures[4] = {};
    const S_TEXTURE_DATA* m_records[4] = {};
    uint8_t m_dirty = 1;
};

// The process-wide tone-map type and exposure mode, -1 (unset) until the first tone-map accessory
// names them.
int32_t getToneMapType();
int32_t getToneMapExposureMode();
void setToneMapType(int32_t type);
void setToneMapExposureMode(int32_t mode);

// Installs the process-wide object: updates it with the process-wide type and mode, takes a
// reference on it, marks the previous one dirty and releases it. Null uninstalls.
void setToneMapParameter(CToneMapParameter* parameter);
CToneMapParameter* getToneMapParameter();

} // namespace vxgl
