/*
 * Draws effect entries with one vertex program and two pixel programs, writing their constants
 * into the context as display list commands. A pass starts by storing the camera matrix and fog
 * terms, which later constant writes reuse. For each draw mode beginProgram then selects a pixel
 * program and points m_draw at the plain, stencil or empty entry draw, and endProgram puts the
 * empty one back. The context's record cache tells which programs are current, so constants are
 * recorded again only when needed. The shaders must have been created before a pass can begin.
 */
#include "vxgl/effect/DefaultEffectShader.h"

#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/DefaultEffectPrograms.h"
#include "vxgl/effect/EffectDisplayList.h"

#include "shaderprograms/ShaderPrograms.h"

#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/effect/EffectFog.h"
#include "vxgl/effect/EffectRenderer.h"

namespace vxgl {
namespace {

constexpr int kFogVertexStage = 0;
constexpr int kFogPixelStage = 4;
// Alpha test state the effects draw with: comparison 6 against reference 0.
constexpr uint32_t kAlphaComparison = 6;

// A compiled program's container (empty when the build embedded none of that name).
std::vector<uint8_t> compiledEffectProgram(const char* name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    return std::vector<uint8_t>(program.begin(), program.end());
}

// One constant-array command with its payload; a handle of 0 (a name the program lacks) records
// nothing.
void recordFogConstant(CDX11SynergisticGraphicsContext* context, int stage, uint32_t handle, const void* data,
                       uint32_t bytes) {
    // Three header words come before the payload, so a 64-byte matrix reserves 19 words. If the
    // reservation fails nothing is written, which avoids a command without its data.
    if (handle == 0 || !context->reserveWords(3 + bytes / 4))
        return;
    const uint32_t command = stage == kFogVertexStage ? DLCMD_CONSTANT_ARRAY_VS : DLCMD_CONSTANT_ARRAY_PS;
    // The payload size in bytes sits in the upper half of the command word.
    context->writeWords(command | bytes << 16, handle, 1u << 16);
    context->copyWords(data, bytes / 4);
}

// Here the stages are counted as 0 for vertex and 1 for pixel, unlike the stage constants passed
// to recordFogConstant.
bool isCurrentProgram(const CDX11SynergisticGraphicsContext* context, int commandStage, const void* shader) {
    return context->getRecordCache().shaders[commandStage] == uint64_t(reinterpret_cast<uintptr_t>(shader));
}

// Stencil functions of the entry draw's stencil modes 1 and 2.
constexpr uint32_t kStencilEqual = 5;
constexpr uint32_t kStencilAlways = 2;

} // namespace

CDX11DefaultEffectShader::~CDX11DefaultEffectShader() {
    releaseShaders(nullptr);
}

// Makes only the shaders that are still missing, so a call after a failure carries on where the
// last one stopped. The constant handles are looked up on every successful call.
bool CDX11DefaultEffectShader::create(CDX11DeviceServices* services) {
    if (m_vertex == nullptr) {
        const std::vector<uint8_t> program = compiledEffectProgram(kDefaultEffectVertexProgramName);
        m_vertex = createVertexShader(services, program.data(), program.size());
        if (m_vertex == nullptr)
            return false;
        m_vertex->setDebugName(kDefaultEffectVertexProgramName);
    }
    // The screen shader is made last, and beginEffectShader relies on that order when it tests
    // only this one.
    const struct {
        CDX11HLPixelShader** shader;
        const char* name;
    } pixels[] = {{&m_modulate, kDefaultEffectModulateProgramName},
                  {&m_screen, kDefaultEffectScreenProgramName}};
    for (const auto& pixel : pixels) {
        if (*pixel.shader == nullptr) {
            const std::vector<uint8_t> program = compiledEffectProgram(pixel.name);
            *pixel.shader = createPixelShader(services, program.data(), program.size());
            if (*pixel.shader == nullptr)
                return false;
            (*pixel.shader)->setDebugName(pixel.name);
        }
    }
    // Every constant the shader writes is one its programs declare: a name the program lacks is
    // counted and named with the program, and its writes are left out.
    uint32_t* vertexHandles[] = {&m_matrixHandle, &m_fog0Handle, &m_fog1Handle, &m_fogHandle};
    static_assert(std::size(vertexHandles) == std::size(kDefaultEffectVertexConstants));
    // Handles and names are paired by position. The assertion above compares only the counts, so
    // both lists must also be kept in the same order.
    for (size_t i = 0; i < std::size(vertexHandles); ++i)
        *vertexHandles[i] = m_vertex->requireConstantHandle(kDefaultEffectVertexConstants[i].name);
    m_modulateColorHandle = m_modulate->requireConstantHandle(kDefaultEffectFogColour.name);
    m_screenColorHandle = m_screen->requireConstantHandle(kDefaultEffectFogColour.name);
    return true;
}

// A program that is still current is unbound before it is released. Without a context, as in the
// destructor, this step is left out.
void CDX11DefaultEffectShader::releaseShaders(CDX11SynergisticGraphicsContext* context) {
    if (context != nullptr) {
        if (m_vertex != nullptr && isCurrentProgram(context, 0, m_vertex))
            context->setVertexShader(nullptr);
        if ((m_modulate != nullptr && isCurrentProgram(context, 1, m_modulate)) ||
            (m_screen != nullptr && isCurrentProgram(context, 1, m_screen)))
            context->setPixelShader(nullptr);
    }
    if (m_vertex != nullptr)
        m_vertex->release();
    if (m_modulate != nullptr)
        m_modulate->release();
    if (m_screen != nullptr)
        m_screen->release();
    // The null pointers make a second call do nothing and let create build the shaders again.
    m_vertex = nullptr;
    m_modulate = nullptr;
    m_screen = nullptr;
}

void CDX11DefaultEffectShader::recordVertexConstants(CDX11SynergisticGraphicsContext* context) const {
    // Booleans are widened to full 32-bit words, since constants are copied in whole words and the
    // assertion below compares their sizes with the declared ones.
    const uint32_t fog0 = m_fog0 ? 1u : 0u, fog1 = m_fog1 ? 1u : 0u;
    const float fog[2] = {m_fogScale, m_fogOffset};
    static_assert(kDefaultEffectVertexConstants[0].bytes == sizeof m_matrix &&
                  kDefaultEffectVertexConstants[1].bytes == sizeof fog0 &&
                  kDefaultEffectVertexConstants[2].bytes == sizeof fog1 &&
                  kDefaultEffectVertexConstants[3].bytes == sizeof fog);
    recordFogConstant(context, kFogVertexStage, m_matrixHandle, m_matrix, sizeof m_matrix);
    recordFogConstant(context, kFogVertexStage, m_fog0Handle, &fog0, sizeof fog0);
    recordFogConstant(context, kFogVertexStage, m_fog1Handle, &fog1, sizeof fog1);
    recordFogConstant(context, kFogVertexStage, m_fogHandle, fog, sizeof fog);
}

// The two pixel programs have separate handles for the fog colour, so the caller passes the one
// that belongs to the current program.
void CDX11DefaultEffectShader::recordFogColor(CDX11SynergisticGraphicsContext* context, uint32_t handle,
                                              bool black) const {
    const float none[3] = {};
    static_assert(kDefaultEffectFogColour.bytes == sizeof none);
    recordFogConstant(context, kFogPixelStage, handle, black ? none : m_fogColor, sizeof none);
}

bool CDX11DefaultEffectShader::beginEffectShader(CDX11SynergisticGraphicsContext* context,
                                                 const S_CAMERA& camera, const S_FOG_RECORD& fog,
                                                 uint32_t flags) {
    // A screen shader that exists means that the vertex and modulate shaders exist too, because
    // create makes them first.
    if (m_screen == nullptr || context == nullptr)
        return false;
    m_flags = flags;
    // Keeps the lowest bit of each run of set bits: flags 6 (binary 110) give 2, while flags 5
    // (binary 101) stay 5.
    m_stencilReference = flags & ~(flags << 1);
    std::memcpy(m_matrix, camera.viewProjection.raw(), sizeof m_matrix);
    std::memcpy(m_fogColor, fog.color, sizeof m_fogColor);
    const S_EFFECT_FOG_TERMS terms = effectFogTerms(fog.kind, fog.start, fog.end);
    m_fog0 = terms.fog0;
    m_fog1 = terms.fog1;
    m_fogScale = terms.scale;
    m_fogOffset = terms.offset;

    context->setAlphaTestFunc(kAlphaComparison, 0);
    context->setAlphaTestEnable(false);
    context->setVertexShader(m_vertex);
    recordVertexConstants(context);
    context->setPixelShader(m_modulate);
    recordFogColor(context, m_modulateColorHandle, false);
    // Remembers which fog colour was recorded last, so that selectDrawMode can leave out a write
    // that would change nothing.
    m_fogColorCleared = false;
    return true;
}

// Modes 7 and 8 use the same programs as 0 and 6 but with black fog. A mode not listed selects no
// entry draw and leaves the context untouched.
void CDX11DefaultEffectShader::selectDrawMode(CDX11SynergisticGraphicsContext* context, uint32_t mode) {
    CDX11HLPixelShader* shader = nullptr;
    bool black = false;
    switch (mode) {
    case 0:
    case 1:
        shader = m_modulate;
        break;
    case 6:
        shader = m_screen;
        break;
    case 7:
        shader = m_modulate;
        black = true;
        break;
    case 8:
        shader = m_screen;
        black = true;
        break;
    default:
        m_entryDraw = EntryDraw::None;
        return;
    }
    // Non-zero flags for the pass send every entry through the stencil draw, even one whose own
    // stencil mode is 0.
    m_entryDraw = m_flags != 0 ? EntryDraw::Stencil : EntryDraw::Plain;
    // Has to be asked before the shader is set, as afterwards the new shader would be the current
    // one.
    const bool changed = !isCurrentProgram(context, 1, shader);
    context->setPixelShader(shader);
    if (!isCurrentProgram(context, 0, m_vertex))
        recordVertexConstants(context);
    // Going from mode 0 to 7 keeps the program but turns the fog black, so a test for a changed
    // program alone would miss it.
    if (changed || black != m_fogColorCleared)
        recordFogColor(context, shader == m_modulate ? m_modulateColorHandle : m_screenColorHandle, black);
    m_fogColorCleared = black;
}

// The program number is the draw mode. A false result means that entries of this mode draw
// nothing, yet m_draw is set in every case and can still be called.
bool CDX11DefaultEffectShader::beginProgram(CEffectRenderer* renderer, uint32_t program, uint32_t) {
    if (renderer == nullptr || renderer->getContext() == nullptr) {
        m_entryDraw = EntryDraw::None;
    } else {
        selectDrawMode(renderer->getContext(), program);
    }
    switch (m_entryDraw) {
    case EntryDraw::Plain:
        m_draw = &CDX11DefaultEffectShader::drawPlainEntry;
        return true;
    case EntryDraw::Stencil:
        m_draw = &CDX11DefaultEffectShader::drawStencilEntry;
        return true;
    default:
        m_draw = &CDX11DefaultEffectShader::drawNoEntry;
        return false;
    }
}

void CDX11DefaultEffectShader::endProgram(CEffectRenderer*) {
    m_draw = &CDX11DefaultEffectShader::drawNoEntry;
}

void CDX11DefaultEffectShader::drawNoEntry(IEffectShader*, CEffectRenderer*, const S_EFFECT_DRAW_RECORD&) {}

// Sets the texture and blend mode for one entry and returns false only when there is no context to
// draw into.
bool CDX11DefaultEffectShader::prepareEntry(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    if (context == nullptr)
        return false;
    const auto* list = reinterpret_cast<const S_EFFECT_TEXTURE_LIST*>(uintptr_t(record.material));
    // From the low bit up, packed holds 3 bits of primitive type, 3 of blend state, 2 of stencil
    // mode, 12 of texture index and 12 for the last drawPrimitive argument. 0x0060025C is
    // primitive 4, blend 3, stencil 1, texture 2 and 6.
    const uint32_t index = (record.packed >> 8) & 0xFFF;
    const CDX11Texture* white = renderer->getWhiteTexture();
    // A missing list, an index past its end or an empty slot falls back to the white texture. If
    // that is missing as well, the texture bound before stays in place.
    const S_TEXTURE_DATA* texture = list != nullptr && index < list->count && list->textures[index] != nullptr
                                        ? list->textures[index]
                                        : white != nullptr ? &white->getData() : nullptr;
    if (texture != nullptr)
        context->setPixelTexture(kDefaultEffectTextureSlot, texture);
    const S_EFFECT_DISPLAY_FRAME* frame = renderer->getDrawingFrame();
    const uint32_t state = (record.packed >> 3) & 7;
    // Without a frame, or with a state number outside the table, the current blend mode is kept.
    if (frame != nullptr && frame->renderStates != nullptr && state < kEffectBlendKinds)
        context->setBlendMode(frame->renderStates[state]);
    return true;
}

// Leaves the stencil state alone, which is enough because this draw is chosen only when the pass
// has no flags.
void CDX11DefaultEffectShader::drawPlainEntry(IEffectShader*, CEffectRenderer* renderer,
                                              const S_EFFECT_DRAW_RECORD& record) {
    if (!prepareEntry(renderer, record))
        return;
    renderer->getContext()->drawPrimitive(record.packed & 7, record.start, record.packed >> 20);
}

void CDX11DefaultEffectShader::drawStencilEntry(IEffectShader* self, CEffectRenderer* renderer,
                                                const S_EFFECT_DRAW_RECORD& record) {
    if (!prepareEntry(renderer, record))
        return;
    auto* shader = static_cast<CDX11DefaultEffectShader*>(self);
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    const uint32_t stencilMode = (record.packed >> 6) & 3;
    // Set for every entry, off as well as on, so that an entry of mode 0 does not inherit the
    // stencil test of the one before it.
    context->setRenderState25(stencilMode != 0);
    // Mode 1 compares for equality; modes 2 and 3 both take the always function. The reference is
    // the one worked out when the pass began.
    if (stencilMode != 0)
        context->setRenderState26(stencilMode == 1 ? kStencilEqual : kStencilAlways, shader->m_stencilReference, 0xFF);
    context->drawPrimitive(record.packed & 7, record.start, record.packed >> 20);
}

void CDX11DefaultEffectShader::endEffectShader(CDX11SynergisticGraphicsContext* context) {
    // A pass without flags has not touched the stencil state through its entry draws, so there is
    // nothing to put back.
    if (m_flags == 0 || context == nullptr)
        return;
    context->setRenderState25(false);
    context->setRenderState27(0, 0, 0);
}

// The last argument becomes the flags of the pass. The light set and the untyped pointer are not
// used, and a renderer without a context is turned down by beginEffectShader.
bool CDX11DefaultEffectShader::begin(CEffectRenderer* renderer, const S_CAMERA* camera,
                                     const S_FOG_RECORD* parameters, const S_EFFECT_LIGHT_SET*, void*,
                                     uint32_t value) {
    if (renderer == nullptr || camera == nullptr || parameters == nullptr)
        return false;
    return beginEffectShader(renderer->getContext(), *camera, *parameters, value);
}

void CDX11DefaultEffectShader::end(CEffectRenderer* renderer, void*, uint32_t) {
    if (renderer != nullptr)
        endEffectShader(renderer->getContext());
}

} // namespace vxgl
