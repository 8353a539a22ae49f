// The effect renderer: turns the draw records an effect display list collected in a frame into
// graphics commands. It is itself a vertex writer with the attribute tables installed, owns the
// effect vertex declaration and a 1 x 1 white texture, brackets a frame in the effect shader's
// begin and end, switches programs only when a record asks for another one, binds the frame's
// vertex buffer as 32-byte (stream 0) or 64-byte (stream 1) elements by program, and restores the
// context's cached render states it changed.
//
// Back records are drawn without blending and with depth writes, front records blended without
// depth writes. Programs 58 and above read the vertex buffer as 64-byte elements.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/effect/EffectTextureList.h"
#include "vxgl/effect/EffectVertexWriter.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CEffect;
class CEffectObject;
class CDX11VertexDeclaration;
class CDX11VertexStream;

// One buffer of an effect display list as the renderer reads it.
struct S_EFFECT_DISPLAY_FRAME {
    CDX11VertexStream* vertexBuffer = nullptr;
    // Set while the buffer is bound as 64-byte elements.
    uint8_t wideBinding = 0;
    S_EFFECT_DRAW_RECORD* records = nullptr;
    uint32_t firstBack = 0;
    uint32_t backCount = 0;
    // Back records of programs 52-57 and 84-87.
    uint32_t backSeparateCount = 0;
    uint32_t frontCount = 0;
    // Handed to the shader's begin when hasValue is set.
    bool hasValue = false;
    uint32_t value = 0;
    // The frame's own camera (used when the caller gives none) and the shader parameter block.
    const S_CAMERA* camera = nullptr;
    const S_FOG_RECORD* parameters = nullptr;
    // The list's render-state block: per record mode (0 to 6) the blend words of the two groups.
    const uint32_t* renderStates = nullptr;
};

// Which back records drawFrame draws.
enum EffectBackFilter : int32_t {
    EFFECT_BACK_ALL = 0,
    EFFECT_BACK_SEPARATE = 1,
    EFFECT_BACK_OTHERS = 2,
};

inline constexpr uint32_t kEffectVertexStride = 32;
inline constexpr uint32_t kEffectWideStride = 64;
// Programs from this one on read the vertex buffer as 64-byte elements.
inline constexpr uint32_t kFirstWideProgram = 58;
inline constexpr uint32_t kEffectCullMode = 1;

class CEffectRenderer : public CEffectVertexWriter {
public:
    CEffectRenderer();
    ~CEffectRenderer();
    CEffectRenderer(const CEffectRenderer&) = delete;
    CEffectRenderer& operator=(const CEffectRenderer&) = delete;

    // Takes a reference on the context, makes the white texture (unless it exists) and the two
    // declarations. False at the first failure.
    bool createResources(CDX11SynergisticGraphicsContext* context);
    // Releases the default shader, the declarations (unbinding one the context holds), the white
    // texture and the context reference.
    void releaseResources();

    // The shader drawFrame uses when given none (one reference is held).
    void setDefaultShader(IEffectShader* shader);
    IEffectShader* getDefaultShader() const { return m_defaultShader; }

    // Draws one display-list frame. shader null: the default shader; camera null: the frame's.
    // False without a context, a frame, its vertex buffer or any shader.
    bool drawFrame(S_EFFECT_DISPLAY_FRAME* frame, IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet,
                   void* user, void* userData, const S_CAMERA* camera, bool drawBack, bool drawFront,
                   int32_t backFilter);

    // Draws the elements of the given effect objects that run on the graphics processor (element
    // flag 0x200), whose instances the element's vertex pass wrote into its vertex buffer: blended,
    // culled, without depth writes, one indirect draw per element of primitive class 0 or 2 whose
    // vertex buffer exists, with the program of its shading type; the draw's arguments lie in the
    // element's instance buffer behind the instances. Each element's textures are those of its
    // object. Brackets everything in the shader's begin and end and restores the context's states
    // like drawFrame; the frame gives the camera (when none is given) and the parameter block.
    // False without a context, a frame or any shader.
    bool drawGpuElements(CEffectObject* const* objects, uint32_t count, S_EFFECT_DISPLAY_FRAME* frame,
                         IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet, void* user,
                         const S_CAMERA* camera);
    // The part of drawGpuElements for one effect, between the shader's begin and end: draws its
    // graphics-processor elements with the given texture list; answers how many were drawn.
    uint32_t drawGpuEffectElements(CEffect* effect, IEffectShader& shader, const S_EFFECT_TEXTURE_LIST* textures);

    CDX11SynergisticGraphicsContext* getContext() const { return m_context; }
    CDX11Texture* getWhiteTexture() const { return m_white; }
    const CDX11VertexDeclaration* getDeclaration(int32_t n) const { return n == 0 || n == 1 ? m_declarations[n] : nullptr; }
    // The user data and the frame of the draw in progress (null between draws).
    void* getUserData() const { return m_userData; }
    const S_EFFECT_DISPLAY_FRAME* getDrawingFrame() const { return m_frame; }
    // Graphics-processor element draws issued over the renderer's life.
    uint64_t getGpuElementDraws() const { return m_gpuElementDraws; }

private:
    void drawBackRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader, int32_t backFilter);
    void drawFrontRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader);
    void drawRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader, uint32_t first, uint32_t count,
                     int32_t filter, bool front);
    void bindNarrow(S_EFFECT_DISPLAY_FRAME& frame);
    // One element of drawGpuElements; true when it was drawn.
    bool drawGpuElement(uint8_t* element, IEffectShader& shader, const S_EFFECT_TEXTURE_LIST* textures);
    void bindWide(S_EFFECT_DISPLAY_FRAME& frame);

    CDX11SynergisticGraphicsContext* m_context = nullptr;
    CDX11Texture* m_white = nullptr;
    CDX11VertexDeclaration* m_declarations[2] = {};
    void* m_userData = nullptr;
    const S_EFFECT_DISPLAY_FRAME* m_frame = nullptr;
    IEffectShader* m_defaultShader = nullptr;
    uint64_t m_gpuElementDraws = 0;
};

} // namespace vxgl
