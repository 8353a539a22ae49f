// The water surface shaders. The base derives the water's colour, fading and Fresnel terms on the
// processor from the scene's lights, the material colour and a few water constants, binds a
// reflection texture and a second texture, and turns a camera into its planar reflection or
// refraction. Calm water adds a flip-book of frames, the second calm water and stream water two
// scrolling textures.
//
// Rows 0-14 of the base: "wtCol0", "wtCol1", "wtCol2" (direct, ambient and deep colour terms),
// "wtFad" (fading exponents and 1/cos), "wtFDif", "wtFAmb" (log2 shares of the extended lighting),
// "wtF0", "wtF1" (weighted Fresnel terms), "wtW2T", "wtW2E" (matrices read in place), "wtAmp",
// "wtRGBS", "wtRfIdx", "wtDep", "wtRfCol". Parameter-set words: 0 the water mode, 1 the lighting
// model (below 1 simple, else extended), 2 the texture kind the textures must carry (4 accepts
// any), 3 whether the reflection colour scale differs from 1.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CCamera;
class CDX11TexContext;
class CDX11TextureBase;

// The first pixel slot after a shader's base samplers (stages, special map, shadow maps and
// jitter), where the slots a shader class binds for itself begin.
inline int32_t getClassSlotStart(const CShader& shader) {
    const S_TEXTURE_SLOT_BLOCK* block = shader.getTextureBlock();
    const int32_t extra = block != nullptr ? int32_t(block->extraSlotCount) : 0;
    return shader.getUsedSlotCount() > extra ? shader.getUsedSlotCount() - extra : 0;
}

class CWaterShaderBase : public CShader {
public:
    enum Row : uint32_t {
        ROW_COLOR0 = 0,
        ROW_COLOR1 = 1,
        ROW_COLOR2 = 2,
        ROW_FADING = 3,
        ROW_DIRECT_SHARE = 4,
        ROW_AMBIENT_SHARE = 5,
        ROW_F0 = 6,
        ROW_F1 = 7,
        ROW_WORLD_TO_TEXTURE = 8,
        ROW_WORLD_TO_ENVIRONMENT = 9,
        ROW_AMPLITUDE = 10,
        ROW_RGB_SCALE = 11,
        ROW_REFRACTIVE_INDEX = 12,
        ROW_DEPTH = 13,
        ROW_REFLECTION_COLOR = 14,
        BASE_ROW_COUNT = 15,
    };
    static constexpr uint32_t kReflectionKind = 6;
    // Word 2 value that accepts textures of any kind.
    static constexpr int32_t kAnyTextureKind = 4;
    // Refractive index of water the cameras and defaults use.
    static constexpr float kWaterIndex = 1.33299f;

    // One entry of a reflection set: the scale (not positive: none) and the water mode.
    struct S_REFLECTION_SET_ENTRY {
        float scale;
        int32_t mode;
        uint8_t reserved[8];
    };
    struct S_REFLECTION_SET {
        const S_REFLECTION_SET_ENTRY* entries;
        uint32_t count;
        CDX11TexContext* textures;
    };

    CWaterShaderBase();
    ~CWaterShaderBase() override;

    // Kind 6 is the reflection map: its binding goes to class slot 0 and its attribute 0 gives the
    // reflection scale; other kinds go to setTextureImpl.
    void setTexture(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    void apply() override;
    void end() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    // The reflection texture as entry index of a list (no entry: none); a null list clears it.
    void setReflectionTexture(CDX11TexContext* list, int32_t index);
    // The scale and mode of entry index of the set, then the set's texture of that index.
    void setReflectionTextureFromSet(const S_REFLECTION_SET& set, int32_t index);
    void setSecondTexture(CDX11TextureBase* texture);
    void setWaterMode(int32_t mode) { writeLiveParameterSetWord(0, mode); }
    void setLightingModel(int32_t model) { writeLiveParameterSetWord(1, model); }
    void setTextureKind(int32_t kind) { writeLiveParameterSetWord(2, kind); }
    void setRgbScaleWord(bool on) { writeLiveParameterSetWord(3, on ? 1 : 0); }
    void setRgbScale(float value) { m_rgbScale = value; }
    float getRgbScale() const { return m_rgbScale; }
    // Entry i of the per-draw textures after the base sampler slots.
    void setClassTexture(uint32_t i, const S_TEXTURE_DATA* binding);
    int32_t getLightingModel() const { return readParameterSetWord(m_workingSet, 1); }
    int32_t getTextureKind() const { return readParameterSetWord(m_workingSet, 2); }
    int32_t getFirstClassSlot() const { return getClassSlotStart(*this); }
    CShaderParamBlock* getDepthRangeTable() const { return m_depthRange; }
    const S_TEXTURE_DATA* getReflectionBinding() const { return m_reflectionBinding; }
    float* worldToTexture() { return m_worldToTexture; }
    float* worldToEnvironment() { return m_worldToEnvironment; }

    // True when word 2 is 4, or when texture attribute 3 (0 when absent) of every texture named
    // equals word 2. A missing list or texture answers false.
    bool matchesTextureKind(CDX11TexContext* list, int32_t first, int32_t second) const;
    bool matchesTextureKind(const S_TEXTURE_DATA* a, const S_TEXTURE_DATA* b) const;
    bool matchesTextureKind(CDX11TexContext* list) const;

    // Planar mirror and refraction views of source, written into destination; the field of view
    // is multiplied by fovFactor for the mirrors.
    static void makeReflectionCamera(CCamera& destination, const CCamera& source, const float plane[4],
                                     float fovFactor);
    static void makeReflectionCameraY(CCamera& destination, const CCamera& source, float height,
                                      float fovFactor);
    static void makeRefractionCamera(CCamera& destination, const CCamera& source, const float plane[4],
                                     float fovFactor);
    static void makeRefractionCameraY(CCamera& destination, const CCamera& source, float height,
                                      float fovFactor);

protected:
    // The state manager's timer (seconds in the period, whole periods, period).
    void readTimer(float timer[3]) const;
    void writeFresnelTerms();
    void writeLightingTerms();
    bool lightingInputsChanged() const;

private:
    void refreshReflectionScale();

    float m_worldToEnvironment[16];
    float m_worldToTexture[12] = {};
    const S_TEXTURE_DATA* m_reflectionBinding = nullptr;
    CResource* m_reflectionTexture = nullptr;
    CDX11TextureBase* m_secondTexture = nullptr;
    CShaderParamBlock* m_depthRange = nullptr;
    float m_rgbScale = 1.0f;
};

// A flip-book of frames picked from the timer at frameSpeed; row 15 "cwScl".
class CCalmWaterShader : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getCalmWaterParameterDescription(); }
    ~CCalmWaterShader() override;

    bool prepareTextureSlots() override;
    void apply() override;
    void setFrameTextures(CDX11TexContext* frames);
    void setFrameSpeed(float speed) { m_frameSpeed = speed; }

private:
    CDX11TexContext* m_frames = nullptr;
    float m_frameSpeed = 0.0f;
};

// Two textures; row 15 "cwTrs" (inverse period, phase, minus the phase) from row 16 "cwCyc".
class CCalmWaterShader2 : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getCalmWater2ParameterDescription(); }
    ~CCalmWaterShader2() override;

    bool prepareTextureSlots() override;
    void apply() override;
    void setTextures(CDX11TextureBase* a, CDX11TextureBase* b);

protected:
    CDX11TextureBase* m_textureA = nullptr;
    CDX11TextureBase* m_textureB = nullptr;
};

// Two textures; row 15 "swTrs" (speeds and two scroll phases) from row 16 "swSpd".
class CStreamWaterShader : public CWaterShaderBase {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getStreamWaterParameterDescription(); }
    ~CStreamWaterShader() override;

    bool prepareTextureSlots() override;
    void apply() override;
    void setTextures(CDX11TextureBase* a, CDX11TextureBase* b);
    // Binds elements 0 and 1 of a texture set (null: no textures); the set is retained once for
    // each of the two. Every per-draw slot that held the texture bound before switches to the new
    // one, so a draw recorded next uses it without a new apply.
    void setStreamTextureSet(CDX11TexContext* set);
    const S_TEXTURE_DATA* getStreamTexture(uint32_t n) const { return n < 2 ? m_bindings[n] : nullptr; }
    CResource* getStreamTextureOwner(uint32_t n) const { return n < 2 ? m_owners[n] : nullptr; }

private:
    void bindStreamTexture(uint32_t n, const S_TEXTURE_DATA* binding, CResource* owner);

    const S_TEXTURE_DATA* m_bindings[2] = {};
    CResource* m_owners[2] = {};
};

} // namespace vxgl
