// Shell fur shaders: the model is drawn once per shell layer, each shell pushed a little further
// out and tinted between root and end colours.
// - CFurShader keeps the pass bookkeeping of fur: an optional fur-direction pass into a ring of
//   render textures and an optional base pass before the shells, set up from the "Dir" accessory;
// - CFurUtilShader adds the shells: per-shell colours, offset and scale rows, blending on for the
//   shells and the render state restored when the pass sequence ends;
// - CLegacyFurShader is the older independent shell shader: one base pass and "nLayer" shells that
//   overwrite the state manager's material colours (restored at the end) and an optional pore
//   texture transform.
// Callers draw shells by calling setPass with increasing indices until it fails.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Surface;

// The render textures the fur-direction pass cycles through: a surface to draw into and the view
// the shells read, per entry. Entries are not owned.
class CFurDirectionRing final : public CResource {
public:
    struct Entry {
        CDX11Surface* surface = nullptr;
        const S_TEXTURE_DATA* view = nullptr;
    };
    explicit CFurDirectionRing(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    uint32_t count() const { return uint32_t(m_entries.size()); }
    uint32_t currentIndex() const { return m_current; }
    void setCurrentIndex(uint32_t index) { m_current = count() != 0 ? index % count() : 0; }
    const Entry& entry(uint32_t index) const { return m_entries[index % m_entries.size()]; }

private:
    std::vector<Entry> m_entries;
    uint32_t m_current = 0;
};

// The fraction t^exp(5.5 |e| e) both fur shaders shape their colour and specular curves with.
float furCurve(float t, float exponent);

class CFurShader : public CShader {
public:
    enum Row : uint32_t { ROW_TF = 0, ROW_OMEGA = 1, ROW_ASP = 2, ROW_FUR_UV = 3, kRows = 4 };
    // The usage kind whose texture slot receives the direction texture, and the kind that shares
    // the slot (looked up when the file assigns the slot under it alone).
    static constexpr uint32_t kDirectionKind = 129;
    static constexpr uint32_t kDirectionSharedKind = 65;

    static const S_PARAM_SET_DESC* getParameterDescription();

    CFurShader();
    ~CFurShader() override;
    bool isFurShader() override { return true; }
    bool prepareTextureSlots() override;
    bool setPass(int32_t pass) override;
    void clearPass2() override;
    void apply() override;
    // Lets the ring go, then the base flush.
    void flushDeferredParameters() override;

    // Takes a reference to the new ring and releases the old; nothing when unchanged.
    void setDirectionRing(CFurDirectionRing* ring);
    CFurDirectionRing* getDirectionRing() const { return m_ring; }
    // The shader view of the ring's current entry; null without a ring.
    const S_TEXTURE_DATA* getCurrentRingTexture() const;
    int32_t getPrePassCount() const { return m_prePassCount; }
    int32_t getDirectionPass() const { return m_directionPass; }
    int32_t getBasePass() const { return m_basePass; }
    int32_t getDrawnPass() const { return m_drawnPass; }
    bool isDrawingDirectionPass() const { return m_directionPass >= 0 && m_drawnPass == m_directionPass; }
    bool isDrawingShells() const { return m_drawnPass >= m_prePassCount; }

protected:
    // Selects file pass filePass for drawn pass drawnPass.
    bool selectPass(int32_t drawnPass, int32_t filePass);

    int32_t m_drawnPass = -1;
    int32_t m_directionPass = -1;
    int32_t m_basePass = -1;
    int32_t m_prePassCount = 0;

private:
    bool bindDirectionTarget();

    CFurDirectionRing* m_ring = nullptr;
    bool m_pushedDirectionTarget = false;
};

class CFurUtilShader : public CFurShader {
public:
    enum Row : uint32_t {
        ROW_END_DIF = 4,
        ROW_END_AMB = 5,
        ROW_LENGTH = 6,
        ROW_LAYERS = 7,
        ROW_ROC = 8,
        ROW_OFFSET = 9,
        ROW_OFFSET_SCALE = 10,
        ROW_CUR_DIF = 11,
        ROW_CUR_SPC = 12,
        ROW_CUR_AMB = 13,
    };

    static const S_PARAM_SET_DESC* getParameterDescription();
    // Shells whose diffuse alpha is below a positive threshold draw without depth writes and with
    // render state 28 cleared; 0 (the start value) switches the rule off.
    static void setFurDepthWriteThreshold(float threshold);
    static float getFurDepthWriteThreshold();

    bool prepareTextureSlots() override;
    uint32_t getPassCountCommitted() override;
    bool setPass(int32_t pass) override;
    void apply() override;
    void flushDeferredParameters() override;

    bool isBlendColorEnabled() const { return m_blendColorEnabled; }
    int32_t getLayerCount() const { return m_layerCount; }

private:
    bool m_blendColorEnabled = false;
    int32_t m_layerCount = 0;
    bool m_stateSaved = false;
    bool m_savedBlend = false;
    bool m_savedDepthWrite = true;
    uint32_t m_savedState28 = 0xFF;
};

class CLegacyFurShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_EMISSION = 0,
        ROW_ROOT = 1,
        ROW_END = 2,
        ROW_PORE_SCALE = 3,
        ROW_PORE_SR = 4,
        ROW_PORE_T = 5,
        ROW_PORE_TRANSFORM = 6,
        ROW_LENGTH = 7,
        ROW_LAYERS = 8,
        ROW_EQUAL = 9,
        ROW_ROC = 10,
        ROW_FUR = 11,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    CLegacyFurShader();
    bool prepareTextureSlots() override;
    uint32_t getPassCountCommitted() override;
    bool setPass(int32_t pass) override;
    void apply() override;
    void flushDeferredParameters() override;
    bool isParameterSetEqual(const uint8_t* candidate, const uint8_t* requested) override;

    // Rows (cos scaleX, -sin scaleX, translateX) and (sin scaleY, cos scaleY, translateY).
    static void makePoreTransform(float scaleX, float scaleY, float radians, float translateX, float translateY,
                                  float out[6]);
    // The shell fraction of the drawn pass (0 for the base pass).
    float shellFraction() const;
    int32_t getDrawnPass() const { return m_shellPass; }
    int32_t getLayers() const;
    const float* getPoreTransform() const { return m_poreTransform; }

private:
    float m_poreTransform[8] = {};
    int32_t m_shellPass = -1;
    int32_t m_layerCount = 0;
    bool m_materialSaved = false;
    float m_savedMaterial[3][4] = {};
};

} // namespace vxgl
