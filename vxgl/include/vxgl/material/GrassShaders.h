// The grass shaders. The grass shader carries twenty rows of its own: the wind (direction, power,
// an attribute vector, two phases and two caches derived from them), the eye position and the
// clip distances that fade and scale the blades, and the field, displacement and pigment-map
// ranges. It binds two extra texture kinds (128 and 129) to the vertex stage, binds one further
// buffer by display-list command, can follow the current camera by itself, and takes a wind block
// from another thread under its own lock. The physically based grass shader adds the family's six
// ambient rows behind them and compares eight parameter-set words; the framework's grass shader
// adds the material colour.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/grass/GrassWind.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CDX11Buffer;
class CDX11CriticalSection;

class CGrassShader : public CShader {
public:
    static constexpr uint32_t kRowCount = 20;
    enum Row : uint32_t {
        ROW_WIND_DIRECTION = 0,
        ROW_WIND_POWER = 1,
        ROW_EYE_POSITION = 2,
        ROW_FAR_CLIP_BEGIN = 3,
        ROW_FAR_CLIP_END = 4,
        ROW_NEAR_CLIP = 5,
        ROW_NEAR_THIN_OUT = 6,
        ROW_FAR_SCALE_BEGIN = 7,
        ROW_FAR_SCALE_END = 8,
        ROW_WIDTH_SCALE = 9,
        ROW_HEIGHT_SCALE = 10,
        ROW_PHASE = 11,
        ROW_OSC_PHASE = 12,
        ROW_ATTRIBUTE = 13,
        ROW_ATT_CACHE0 = 14,
        ROW_ATT_CACHE1 = 15,
        ROW_FIELD_RANGE = 16,
        ROW_MODEL_SIZE = 17,
        ROW_DISPLACEMENT_RANGE = 18,
        ROW_PIGMENT_MAP_SCALE = 19,
    };
    // The extra texture kinds the vertex stage reads.
    static constexpr uint32_t kExtraTextureKinds[2] = {128, 129};
    // Words of the parameter set the grass shader compares; the sixth is the register of the
    // bound buffer.
    static constexpr uint32_t kSetWords = 6;
    static constexpr uint32_t kBoundBufferWord = 5;

    // The wind as another thread hands it over.
    struct S_WIND_BLOCK {
        float attribute[4];
        float direction[4];
        float power;
        float phase;
        float attributeYSource;
        float phaseSpeed;
        float oscPhase;
        float amplitudeFactor;
        float oscSpeed;
    };
    static_assert(sizeof(S_WIND_BLOCK) == 15 * sizeof(float));

    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CGrassShader() override;

    // The wind block (when one is pending, under the lock), the camera values the auto flags ask
    // for, the parameter set, the technique, the extra textures, command 33 for the bound buffer,
    // then the base.
    void apply() override;
    // Kinds 128 and 129 keep the texture and a reference to its owner; other kinds are ignored.
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* texture, CResource* owner) override;
    // The base, the row defaults, the "fDummy" table (found or attached) and the wind lock.
    bool prepareTextureSlots() override;
    // The base's answer and equal first six words.
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    // ---- rows (each written and marked only when its value changes) ----
    void setWindDirection(const Vector4& direction);
    void setWindPower(float power);
    void setAttribute(const Vector4& attribute);
    void setEyePosition(const Vector4& eye);
    void setFarClipBegin(float distance) { setRowFloat(ROW_FAR_CLIP_BEGIN, distance); }
    void setFarClipEnd(float distance) { setRowFloat(ROW_FAR_CLIP_END, distance); }
    void setNearClip(float distance) { setRowFloat(ROW_NEAR_CLIP, distance); }
    void setNearThinOut(float distance) { setRowFloat(ROW_NEAR_THIN_OUT, distance); }
    void setPhase(float phase) { setRowFloat(ROW_PHASE, phase); }
    void setOscPhase(float phase) { setRowFloat(ROW_OSC_PHASE, phase); }
    // The width and height rows hold scale - 1, never below -1.
    void setScaleParameters(float farScaleBegin, float farScaleEnd, float widthScale, float heightScale);
    void setFieldRange(float x, float y, float z, float w);
    void setDisplacementRange(float x, float y, float z, float w);
    void setPigmentMapScale(float u, float v);
    // Row n's stored floats (nothing outside the table).
    void getRow(uint32_t row, float* out, uint32_t count) const;
    float getRowFloat(uint32_t row) const;
    Vector4 getRowVector(uint32_t row) const;

    // g_vAttCache0 and g_fAttCache1 from the wind direction, power and attribute.
    void updateWindCaches();
    // Strength, then direction, then the attribute (x, y, amplitude, w), each followed by the
    // caches; both phases take the wind's one phase.
    void applyWind(const grass::CWind& wind);

    // Any thread: copies the block under the lock and marks it pending for the next apply.
    void setWindBlock(const S_WIND_BLOCK& block);
    // Any thread: advances the block by a strength and a direction over dt seconds.
    void updateWindBlock(float strength, const Vector4& direction, float dt);
    bool isWindBlockPending() const { return m_windPending.load() != 0; }
    S_WIND_BLOCK getWindBlock() const { return m_windBlock; }

    // Which values apply takes from the current camera.
    void setAutoCameraValues(bool eye, bool farClip, bool nearClip);
    void setAutoCameraValues(bool all) { setAutoCameraValues(all, all, all); }
    // Stores a word of the parameter set asked for; the set is looked up again at the next apply.
    void setSelection(uint32_t word, int32_t value) { writeLiveParameterSetWord(word, value); }
    // The buffer command 33 binds (a reference kept).
    void setBoundResource(CDX11Buffer* buffer);
    CDX11Buffer* getBoundResource() const { return m_boundResource; }
    const S_TEXTURE_DATA* getExtraTexture(uint32_t n) const { return n < 2 ? m_extraTextures[n] : nullptr; }
    CShaderParamBlock* getDummyTable() const { return m_dummyTable; }

protected:
    // The number of parameter-set words isParameterSetEqual compares.
    virtual uint32_t comparedSetWords() const { return kSetWords; }
    void setRowFloat(uint32_t row, float value);
    void setRowVector(uint32_t row, const float* value);

private:
    void setDefaultParameters();
    void applyWindBlock();
    bool prepareDummyTable();

    CShaderParamBlock* m_dummyTable = nullptr;
    uint8_t m_autoEye = 0;
    uint8_t m_autoFar = 0;
    uint8_t m_autoNear = 0;
    // Written by the thread that hands the wind over, read by the thread that draws.
    std::atomic<uint8_t> m_windPending{0};
    S_WIND_BLOCK m_windBlock{};
    CDX11CriticalSection* m_windLock = nullptr;
    const S_TEXTURE_DATA* m_extraTextures[2] = {};
    CResource* m_extraOwners[2] = {};
    CDX11Buffer* m_boundResource = nullptr;
};

// Rows 20-25 are the ambient rows of the physically based template; eight parameter-set words are
// compared.
class CPhysicallyBasedGrassShader : public CPhysicallyBasedShaderBase<CGrassShader> {
public:
    static constexpr uint32_t kSetWords = 8;

protected:
    uint32_t comparedSetWords() const override { return kSetWords; }
};

// Row 26: the material colour "cvColor".
class AXPhysicallyBasedGrassShader : public CPhysicallyBasedGrassShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
