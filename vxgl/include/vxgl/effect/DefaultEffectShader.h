// The built-in effect shader a display list draws its batch entries with: a vertex program that
// transforms the 32-bit-colour effect vertices and computes a fog factor (EffectFog's terms), and
// two pixel programs, one modulating the texture by the vertex colour and one screening it, both
// blended towards the fog colour.
//
// begin records what the vertex side needs (alpha state, the vertex program and its constants,
// the modulate program with the fog colour); selectDrawMode (the renderer's beginProgram) switches
// the pixel program per draw mode and chooses the entry draw; end resets the stencil state a
// stencilled begin left. Everything goes through the context's cached setters, so state the
// context already has is not recorded again.
//
// The entry draw binds the entry's texture from its effect object's texture list (the renderer's
// white texture when there is no list or the index lies past it), sets the blend word of the
// entry's state number from the display list's render-state block and draws the entry's
// vertices; the stencil variant draws with the entry's stencil mode and the begin's reference.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectShaderBase.h"

namespace vxgl {

class CDX11DeviceServices;
class CDX11HLPixelShader;
class CDX11HLVertexShader;

class CDX11DefaultEffectShader : public IEffectShader {
public:
    // Which per-entry draw the selected mode uses.
    enum class EntryDraw : int32_t { None, Plain, Stencil };

    CDX11DefaultEffectShader() = default;
    CDX11DefaultEffectShader(const CDX11DefaultEffectShader&) = delete;
    CDX11DefaultEffectShader& operator=(const CDX11DefaultEffectShader&) = delete;
    ~CDX11DefaultEffectShader() override;

    // Creates whichever of the three compiled programs (DefaultEffectPrograms.h) is still missing
    // (vertex first), then looks up the constant handles; false when the device refuses a program.
    bool create(CDX11DeviceServices* services);
    // Clears a stage whose current program is one of these, then releases the three.
    void releaseShaders(CDX11SynergisticGraphicsContext* context);

    // False when the screen program was never created. The stencil reference is
    // flags & ~(flags << 1).
    bool beginEffectShader(CDX11SynergisticGraphicsContext* context, const S_CAMERA& camera,
                           const S_FOG_RECORD& fog, uint32_t flags);
    // Modes 0 and 1 modulate, 6 screens, 7 and 8 modulate and screen towards black (additive
    // blending); any other mode draws nothing and records nothing.
    void selectDrawMode(CDX11SynergisticGraphicsContext* context, uint32_t mode);
    // Only after a begin with flags: stencil off and its operations reset.
    void endEffectShader(CDX11SynergisticGraphicsContext* context);

    bool begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
               const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t value) override;
    void end(CEffectRenderer* renderer, void* data = nullptr, uint32_t value = 0) override;
    // The program number is the draw mode; false when the mode draws nothing.
    bool beginProgram(CEffectRenderer* renderer, uint32_t program, uint32_t strideHint) override;
    void endProgram(CEffectRenderer* renderer) override;

    CDX11HLVertexShader* getVertexShader() const { return m_vertex; }
    CDX11HLPixelShader* getModulateShader() const { return m_modulate; }
    CDX11HLPixelShader* getScreenShader() const { return m_screen; }
    EntryDraw getEntryDraw() const { return m_entryDraw; }
    uint32_t getStencilReference() const { return m_stencilReference; }
    const float* getFogColor() const { return m_fogColor; }
    float getFogScale() const { return m_fogScale; }
    float getFogOffset() const { return m_fogOffset; }
    bool getFog0() const { return m_fog0; }
    bool getFog1() const { return m_fog1; }

private:
    static void drawNoEntry(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    static void drawPlainEntry(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    static void drawStencilEntry(IEffectShader* shader, CEffectRenderer* renderer,
                                 const S_EFFECT_DRAW_RECORD& record);
    // Binds the entry's texture and blend word; false without a context.
    static bool prepareEntry(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);
    void recordVertexConstants(CDX11SynergisticGraphicsContext* context) const;
    void recordFogColor(CDX11SynergisticGraphicsContext* context, uint32_t handle, bool black) const;

    EntryDraw m_entryDraw = EntryDraw::None;
    CDX11HLVertexShader* m_vertex = nullptr;
    CDX11HLPixelShader* m_modulate = nullptr;
    CDX11HLPixelShader* m_screen = nullptr;
    uint32_t m_matrixHandle = 0;
    uint32_t m_fog0Handle = 0;
    uint32_t m_fog1Handle = 0;
    uint32_t m_fogHandle = 0;
    uint32_t m_modulateColorHandle = 0;
    uint32_t m_screenColorHandle = 0;
    bool m_fogColorCleared = false;
    bool m_fog0 = false;
    bool m_fog1 = false;
    float m_fogScale = 0.0f;
    float m_fogOffset = 0.0f;
    float m_fogColor[4] = {};
    float m_matrix[16] = {};
    uint32_t m_flags = 0;
    uint32_t m_stencilReference = 0;
};

} // namespace vxgl
