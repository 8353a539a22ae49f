// The effect renderer.
#include "vxgl/effect/EffectRenderer.h"

#include <algorithm>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/effect/DefaultEffectPrograms.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleEffect.h"

namespace vxgl {

namespace {

// The render states a frame's effect drawing changes, taken from the context's record cache before
// drawing and set again afterwards, with vertex stream 0 emptied (which records nothing when it
// already is).
struct EffectDrawStates {
    // The order of these members matters: capture() fills them by position with a braced list, so
    // a member added or moved here has to be added or moved there too.
    bool depthWrite;
    bool blendEnable;
    bool alphaTest;
    uint32_t alphaFunc;
    uint32_t alphaReference;
    uint32_t blendWord;
    uint32_t cullMode;

    // Reads the context's cached values by copy, so the snapshot stays as it was while the shader
    // and the draw loops change the live state. Only blend slot 0 is kept, which is the only slot
    // these draws touch directly.
    static EffectDrawStates capture(CDX11SynergisticGraphicsContext& context) {
        const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = context.getRecordCache();
        return {cache.depthWrite, cache.blendEnable[0], cache.alphaTest, cache.alphaFunc,
                cache.alphaReference, cache.blendWords[0], cache.cullMode};
    }

    // Covers stream 0 but not stream 1. The wide binding on stream 1 is undone at the end of
    // drawRecords().
    void restore(CDX11SynergisticGraphicsContext& context) const {
        context.setVertexStream(0, nullptr, 0, 0);
        context.setDepthWriteEnable(depthWrite);
        context.setBlendEnable(0, blendEnable);
        context.setAlphaTestEnable(alphaTest);
        context.setAlphaTestFunc(alphaFunc, alphaReference);
        context.setBlendMode(blendWord);
        context.setCullMode(cullMode);
    }
};

constexpr int32_t kFormatBgra8 = 1;
// A graphics-processor element's draw: the primitive operand of its record (a count of 0 draws
// from the arguments buffer), and the byte of its parameter colour that holds the opacity.
constexpr uint32_t kGpuElementOperand = 3;
constexpr uint32_t kParameterColourOpacity = 3;
// All four bytes are 0xFF, so the texel is opaque white whatever the channel order of the format.
constexpr uint32_t kWhiteTexel = 0xFFFFFFFFu;

// Falls back to the global device when the context is not itself a graphics device; a null context
// takes the same path, since dynamic_cast of null yields null. The result can be null, so callers
// check it.
CDX11GraphicsDevice* deviceOf(CDX11SynergisticGraphicsContext* context) {
    if (auto* device = dynamic_cast<CDX11GraphicsDevice*>(context))
        return device;
    return getGraphicsDevice();
}

// Returns a 1x1 texture whose reference passes to the caller, or null when there is no device,
// creation fails or the lock fails. The texture is released on the lock path so that a half-built
// one does not leak.
CDX11Texture* createWhiteTexel(CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return nullptr;
    CDX11Texture* texture = device->createTexture(1, 1, 1, kFormatBgra8, 0);
    if (texture == nullptr)
        return nullptr;
    void* texels = nullptr;
    if (texture->lock(&texels, 0, GPU_LOCK_WRITE) < 1 || texels == nullptr) {
        texture->release();
        return nullptr;
    }
    std::memcpy(texels, &kWhiteTexel, sizeof kWhiteTexel);
    texture->unlock(0);
    return texture;
}

} // namespace

CEffectRenderer::CEffectRenderer() {
    initWriterContext(*this);
    setOverflow(0);
    setSavedMaterial(0);
}

CEffectRenderer::~CEffectRenderer() {
    releaseResources();
}

// Can be called again: the context is swapped, but a texture or declaration already held is kept
// and only the missing ones are created. After a false return the parts made so far stay in place,
// for a later call to complete or releaseResources() to free.
bool CEffectRenderer::createResources(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return false;
    // The new context is referenced before the old one is released, so passing the context already
    // held cannot drop its last reference in between.
    context->addRef();
    if (m_context != nullptr)
        m_context->release();
    m_context = context;
    CDX11GraphicsDevice* device = deviceOf(context);
    if (m_white == nullptr && (m_white = createWhiteTexel(device)) == nullptr)
        return false;
    // Each slot takes its own reference on a declaration built from the same element table, and
    // releaseResources() gives back one per slot.
    for (CDX11VertexDeclaration*& declaration : m_declarations) {
        if (declaration == nullptr && device != nullptr)
            declaration = device->getVertexDeclaration(kEffectVertexElements, kEffectVertexElementCount);
        if (declaration == nullptr)
            return false;
    }
    return true;
}

// Every pointer is nulled once released, so a second call, such as the destructor's after an
// explicit one, does nothing. The context goes last because unbinding the declarations still needs
// it.
void CEffectRenderer::releaseResources() {
    setDefaultShader(nullptr);
    for (CDX11VertexDeclaration*& declaration : m_declarations) {
        if (declaration == nullptr)
            continue;
        // A declaration that is still bound is unbound before its release, so that the context is
        // not left with a pointer to an object that may be gone.
        if (m_context != nullptr && m_context->getRecordCache().declaration == reinterpret_cast<uintptr_t>(declaration))
            m_context->setVertexDeclaration(nullptr);
        declaration->release();
        declaration = nullptr;
    }
    if (m_white != nullptr) {
        m_white->release();
        m_white = nullptr;
    }
    if (m_context != nullptr) {
        m_context->release();
        m_context = nullptr;
    }
}

// Retains before releasing, so setting the current shader again is harmless. Null clears the
// default, after which the draw methods return false unless the caller passes a shader.
void CEffectRenderer::setDefaultShader(IEffectShader* shader) {
    if (shader != nullptr)
        shader->retain();
    if (m_defaultShader != nullptr)
        m_defaultShader->release();
    m_defaultShader = shader;
}

void CEffectRenderer::bindNarrow(S_EFFECT_DISPLAY_FRAME& frame) {
    m_context->setVertexStream(0, frame.vertexBuffer, kEffectVertexStride, 0);
    frame.wideBinding = 0;
}

// Binds the frame's same vertex buffer as bindNarrow(), but on stream 1 and with the wide stride.
// Stream 0 keeps its narrow binding.
void CEffectRenderer::bindWide(S_EFFECT_DISPLAY_FRAME& frame) {
    m_context->setVertexStream(1, frame.vertexBuffer, kEffectWideStride, 0);
    frame.wideBinding = 1;
}

// Back records are drawn before front ones, so that the blended front records land on top of what
// the back pass wrote. False means that a precondition failed and no state was touched; when
// begin() declines, nothing is drawn and end() is skipped, yet the result is still true.
bool CEffectRenderer::drawFrame(S_EFFECT_DISPLAY_FRAME* frame, IEffectShader* shader,
                                const S_EFFECT_LIGHT_SET* lightSet, void* user, void* userData,
                                const S_CAMERA* camera, bool drawBack, bool drawFront, int32_t backFilter) {
    if (m_context == nullptr || frame == nullptr || frame->vertexBuffer == nullptr)
        return false;
    IEffectShader* drawing = shader != nullptr ? shader : m_defaultShader;
    if (drawing == nullptr)
        return false;

    const EffectDrawStates saved = EffectDrawStates::capture(*m_context);

    // Set before begin() and cleared after end(), so the shader, which is handed this renderer,
    // can reach the current frame and user data in every callback between them.
    m_userData = userData;
    m_frame = frame;
    if (drawing->begin(this, camera != nullptr ? camera : frame->camera, frame->parameters, lightSet, user,
                       frame->hasValue ? frame->value : 0)) {
        if (drawBack) {
            m_context->setVertexDeclaration(m_declarations[0]);
            bindNarrow(*frame);
            drawBackRecords(*frame, *drawing, backFilter);
        }
        if (drawFront) {
            m_context->setVertexDeclaration(m_declarations[0]);
            bindNarrow(*frame);
            drawFrontRecords(*frame, *drawing);
        }
        drawing->end(this);
    }
    m_userData = nullptr;
    m_frame = nullptr;
    saved.restore(*m_context);
    return true;
}

// Unlike drawFrame(), this needs no vertex buffer in the frame, because each element brings its
// own. A true result does not say that any element was drawn.
bool CEffectRenderer::drawGpuElements(CEffectObject* const* objects, uint32_t count, S_EFFECT_DISPLAY_FRAME* frame,
                                       IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet, void* user,
                                       const S_CAMERA* camera) {
    if (m_context == nullptr || frame == nullptr)
        return false;
    IEffectShader* drawing = shader != nullptr ? shader : m_defaultShader;
    if (drawing == nullptr)
        return false;

    const EffectDrawStates saved = EffectDrawStates::capture(*m_context);

    m_frame = frame;
    if (drawing->begin(this, camera != nullptr ? camera : frame->camera, frame->parameters, lightSet, user,
                       frame->hasValue ? frame->value : 0)) {
        m_context->setVertexDeclaration(m_declarations[0]);
        // These states are set once for the whole walk: elements are blended and test depth
        // without writing it.
        m_context->setCullMode(kEffectCullMode);
        m_context->setBlendEnable(0, true);
        m_context->setDepthWriteEnable(false);
        for (uint32_t o = 0; o < count && objects != nullptr; ++o) {
            CEffectObject* object = objects[o];
            if (object == nullptr)
                continue;
            for (uint32_t c = 0; c < object->getContainerCount(); ++c) {
                CEffectContainer* container = object->getContainer(c);
                for (uint32_t e = 0; container != nullptr && e < container->getEffectCount(); ++e)
                    drawGpuEffectElements(container->getEffect(e), *drawing, &object->getTextureList());
            }
        }
        drawing->end(this);
    }
    m_frame = nullptr;
    saved.restore(*m_context);
    return true;
}

// Counts the elements actually drawn. An effect that is null or not a particle effect fails the
// cast and gives 0.
uint32_t CEffectRenderer::drawGpuEffectElements(CEffect* effect, IEffectShader& shader,
                                                const S_EFFECT_TEXTURE_LIST* textures) {
    auto* particles = dynamic_cast<CParticleEffect*>(effect);
    S_PARTICLE_SYSTEM* system = particles != nullptr ? particles->getSystem() : nullptr;
    if (system == nullptr || m_context == nullptr)
        return 0;
    uint32_t drawn = 0;
    const uint32_t nodes = particleListCount(system, ParticleList::Nodes);
    for (uint32_t n = 0; n < nodes; ++n)
        drawn += drawGpuElement(particleElement(system, ParticleList::Nodes, n), shader, textures) ? 1 : 0;
    return drawn;
}

bool CEffectRenderer::drawGpuElement(uint8_t* element, IEffectShader& shader, const S_EFFECT_TEXTURE_LIST* textures) {
    if (element == nullptr || (elementFlags(element) & kElementFlagGpu) == 0)
        return false;
    const auto* arguments = static_cast<const CDX11Buffer*>(loadPointer(element + kElementGpuBuffer));
    const auto* vertices = static_cast<const CDX11Buffer*>(loadPointer(element + kElementGpuBuffer2));
    if (arguments == nullptr || vertices == nullptr || vertices->getVertexStream() == nullptr)
        return false;
    uint8_t* parameters = elementParameters(element);
    S_EFFECT_RENDER_STATE state;
    // The state is copied out of the raw parameter bytes, which avoids relying on their alignment.
    std::memcpy(&state, parameters + kParameterRenderState, sizeof state);
    // The shading type is checked against the table size here because it indexes programTable just
    // below.
    if ((state.primitiveClass != 0 && state.primitiveClass != 2) || state.shadingType >= kEffectShadingTypes ||
        programTable == nullptr)
        return false;
    // Only the low 16 bits of the table entry are the program: an entry of 0x00020005 gives 5.
    const uint16_t program = uint16_t(programTable[state.shadingType] & 0xFFFF);
    if ((state.renderFlags & kRenderFlagFlush) != 0)
        shader.flush();
    shader.beginProgram(this, program, kEffectVertexStride);

    S_EFFECT_DRAW_RECORD record{};
    // Bits 0-2 hold the operand, 3-5 the record mode and 8-19 the extra state. With mode 2 and
    // extra state 0x10 this is 3 | 0x10 | 0x1000 = 0x1013. The masks keep an oversized field from
    // spilling into its neighbour.
    record.packed = kGpuElementOperand | (uint32_t(state.recordMode) & 7) << 3 | (uint32_t(state.extraState) & 0xFFF) << 8;
    // The arguments lie behind the instances: record size x instances per block.
    const uint64_t offset = uint64_t(std::max(0, instanceRecordSize(element))) *
                            uint64_t(std::max(0, effectwords::load32(element + kElementPerBlock)));
    // The product is formed in 64 bits and capped rather than wrapped. 64 bytes x 1000 instances
    // gives 64000, while 70000 x 70000 exceeds 32 bits and becomes UINT32_MAX. Negative inputs
    // count as 0.
    record.start = uint32_t(std::min<uint64_t>(offset, UINT32_MAX));
    // The records' material word is the object's texture list, as for its other drawables: the
    // shaders read that word as a texture list, so the draw's user data there would lose the textures.
    record.material = uint64_t(reinterpret_cast<uintptr_t>(textures));
    record.extra = uint64_t(reinterpret_cast<uintptr_t>(arguments));
    record.program = program;
    // The reference is the inverted opacity, so a more opaque colour gets a lower one: 0xFF gives
    // 0 and 0x40 gives 0xBF.
    if ((state.renderFlags & kRenderFlagAlphaReference) != 0) {
        const uint8_t* colour = effectElementOps(elementKind(element)).getParameterColour(element, parameters);
        record.alphaReference = colour != nullptr ? uint8_t(~colour[kParameterColourOpacity]) : 0;
    }
    // The vertex pass writes whole vertices, so the stream always steps per vertex (no instance-step
    // bit); the context records the binding only when it differs from its cached one.
    m_context->setVertexStream(0, vertices->getVertexStream(), kEffectVertexStride, 0);
    shader.drawRecord(this, record);
    ++m_gpuElementDraws;
    shader.endProgram(this);
    return true;
}

void CEffectRenderer::drawBackRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader, int32_t backFilter) {
    drawRecords(frame, shader, frame.firstBack, frame.backCount, backFilter, false);
}

// Front records start at index 0 of the record array and are never filtered.
void CEffectRenderer::drawFrontRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader) {
    drawRecords(frame, shader, 0, frame.frontCount, EFFECT_BACK_ALL, true);
}

void CEffectRenderer::drawRecords(S_EFFECT_DISPLAY_FRAME& frame, IEffectShader& shader, uint32_t first,
                                  uint32_t count, int32_t filter, bool front) {
    // This number serves only the early exit. The loop still walks all count records and filters
    // them one by one. The min() keeps the subtraction from wrapping: 5 back records with 2
    // separate leave 3, and with 7 separate leave 0.
    uint32_t drawn = count;
    if (!front && filter == EFFECT_BACK_SEPARATE)
        drawn = frame.backSeparateCount;
    else if (!front && filter == EFFECT_BACK_OTHERS)
        drawn = frame.backCount - std::min(frame.backSeparateCount, frame.backCount);
    if (drawn == 0 || count == 0 || frame.records == nullptr)
        return;
    m_context->setCullMode(kEffectCullMode);
    // Front records blend without writing depth; back records write depth without blending.
    m_context->setBlendEnable(0, front);
    m_context->setDepthWriteEnable(!front);

    auto passes = [&](const S_EFFECT_DRAW_RECORD& record) {
        if (front || filter == EFFECT_BACK_ALL)
            return true;
        return (filter == EFFECT_BACK_SEPARATE) == isSeparateBackProgram(record.program);
    };
    bool wide = false;
    bool usedWide = false;
    bool begun = false;
    uint32_t last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const S_EFFECT_DRAW_RECORD& record = frame.records[first + i];
        // Looks at the first record even if the filter then rejects it. The narrow binding made by
        // the caller is otherwise assumed.
        if (i == 0 && record.program >= kFirstWideProgram) {
            bindWide(frame);
            wide = usedWide = true;
        }
        if (!passes(record))
            continue;
        bool flushed = false;
        // The flag is honoured only on records that pass the filter, and not at index 0, where
        // nothing precedes it in this pass.
        if (i > 0 && (record.flags & kDrawRecordFlush) != 0) {
            shader.flush();
            flushed = true;
        }
        // Consecutive records with the same program share one begin/end pair, so programs 4, 4, 6
        // begin twice. A flush forces a new pair even when the program is unchanged. The value of
        // last means nothing until begun is set.
        if (!begun || record.program != last || flushed) {
            if (begun)
                shader.endProgram(this);
            const bool wideProgram = record.program >= kFirstWideProgram;
            // Going back to narrow also sets the declaration and the cull mode again, and for
            // front records turns depth writing off again.
            if (wide && !wideProgram) {
                bindNarrow(frame);
                m_context->setVertexDeclaration(m_declarations[0]);
                m_context->setCullMode(kEffectCullMode);
                if (front)
                    m_context->setDepthWriteEnable(false);
                wide = false;
            } else if (!wide && wideProgram) {
                bindWide(frame);
                wide = usedWide = true;
            }
            // The stride has to match the binding chosen just above, so this call must come after
            // the switch.
            shader.beginProgram(this, record.program, wide ? kEffectWideStride : kEffectVertexStride);
            begun = true;
            last = record.program;
        }
        shader.drawRecord(this, record);
    }
    // Tests usedWide rather than wide, because a pass that has returned to narrow still has the
    // buffer on stream 1.
    if (usedWide) {
        frame.wideBinding = 0;
        m_context->setVertexStream(1, nullptr, 0, 0);
    }
    // Closes the last open program; if the filter rejected every record, none was begun and there
    // is nothing to end.
    if (begun)
        shader.endProgram(this);
}

} // namespace vxgl
