// The outline shader: the vertex program pushes each vertex out along its normal by a thickness
// that depends on depth and screen aspect, the pixel program colours the hull. The class writes
// its thirteen rows' defaults, feeds the aspect (or the inverse screen size) per draw, binds an
// optional outline texture (usage kind 128) and, for the variant that reads one, a texture in the
// vertex stage (binding id 61). The framework's outline shader continues the rows at 13.
//
// Parameter-set words: 0-4 and 8 flags, 5, 6, 7 and 9 integers; word 5 = 2 selects the screen-
// space thickness (row 11 fed, row 4 left alone), word 9 = 1 the vertex-texture variant.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CTextureArray;

class COutlineShader : public CShader {
public:
    static constexpr uint32_t kRowCount = 13;
    static constexpr uint32_t kWordCount = 10;
    static constexpr uint32_t kOutlineKind = 128;
    static constexpr uint32_t kVertexTextureKind = 61;
    static constexpr uint32_t kNoVertexSlot = 16;
    // The aspect the thickness was tuned for: 16 : 9 needs no correction.
    static constexpr float kTunedAspect = 1.7777778f;
    enum Row : uint32_t {
        ROW_INTENSITY = 0,
        ROW_Z_DECAY = 1,
        ROW_INVISIBLE = 2,
        ROW_THICKNESS_CONSTANT = 3,
        ROW_ASPECT = 4,
        ROW_LIGHT_FADE = 5,
        ROW_AMBIENT_SCALER = 6,
        ROW_LPV_SCALER = 7,
        ROW_SCREEN_SPACE_SCALER = 8,
        ROW_COLOR_SCALER = 9,
        ROW_SATURATION_FADE = 10,
        ROW_SCREEN_SIZE_INVERSE = 11,
        ROW_A_PARAMS = 12,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();
    // The declaration list derived shaders chain theirs behind.
    static const S_PARAM_SET_DESC* getDeclarationList() { return getParameterDescription(); }
    // Element n of the array into the vertex-stage slot; an n outside the array unbinds the slot.
    static void bindArrayElementToVertexSlot(CDX11SynergisticGraphicsContext* context, uint32_t slot,
                                             const CTextureArray* array, int32_t n);

    ~COutlineShader() override;

    // Word n (below 10) of the requested set; flag words store 0 or 1.
    void setWord(uint32_t n, int32_t value);
    int32_t getWord(uint32_t n) const { return readParameterSetWord(m_workingSet, n); }

    void apply() override;
    // Kind 128 only: the texture (a reference) and its binding; other kinds are ignored.
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    // Kind 128 replaces only the binding, the texture reference stays.
    void setTexture(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    CResource* getOutlineTexture() const { return m_texture; }
    const S_TEXTURE_DATA* getOutlineBinding() const { return m_binding; }
    uint32_t getVertexTextureSlot() const { return m_vertexSlot; }

private:
    CResource* m_texture = nullptr;
    const S_TEXTURE_DATA* m_binding = nullptr;
    uint32_t m_vertexSlot = kNoVertexSlot;
};

} // namespace vxgl
