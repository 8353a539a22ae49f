// Running one pass of a loaded post-effect package on the recording context: the functors call
// begin, then parameters, textures and rectangles, then commit, draw and end. Every state is
// recorded through the context's cached setters, so only real changes reach the display list.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectFunctor.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/posteffect/PostEffectVertexShader.h"

namespace vxgl {

namespace {

// Stage 4 of the context's binding tables is the pixel stage.
constexpr int kPixelStage = 4;
// Primitive kind of the quad strip.
constexpr uint32_t kQuadStrip = 4;
// Sampler-word fields a pass's sampler state rewrites: address U and V, the three filters.
constexpr uint16_t kPassSamplerFields = 0xFC0F;
// writeConstants splits type codes by these two values: from 42 up, elements of one 4-byte word;
// exactly 41, 64-byte matrices; below that, one element per row.
constexpr uint32_t kIntegerTypeFirst = 42;
constexpr uint32_t kMatrixTypeCode = 41;

} // namespace

// ---- writable copies ----

uint8_t* CPostEffectShader::writableValue(uint32_t parameter, uint32_t* size) {
    // The bytes handed out lie in the package itself, so a write changes the value for each later
    // pass that reads it, whichever container it came from. The size is filled in even when the
    // result is null: 0 for an unknown parameter, otherwise the recorded size.
    const S_PE_PARAMETER* record = getParameter(parameter);
    *size = record != nullptr ? record->valueSize : 0;
    if (record == nullptr || m_values == nullptr || record->valueSize == 0)
        return nullptr;
    // The value block lies in the package's own block (placeTables copied it there).
    return const_cast<uint8_t*>(m_values) + record->valueOffset;
}

S_PE_FUNCTOR* CPostEffectShader::writableFunctorRecord(int32_t technique, int32_t pass) {
    if (technique < 0 || pass < 0)
        return nullptr;
    return const_cast<S_PE_FUNCTOR*>(getPassFunctorRecord(uint32_t(technique), uint32_t(pass)));
}

// currentPass is a package-wide pass number, so the functor is found through the pass table and
// not by technique and pass as in getPassFunctorRecord. The result is null when no pass is begun
// or the pass has no functor.
const S_PE_FUNCTOR* CPostEffectShader::currentFunctorRecord() const {
    const S_PE_PASS* pass = m_passState.currentPass >= 0 ? getPass(uint32_t(m_passState.currentPass)) : nullptr;
    return pass != nullptr && pass->functor != kPostEffectNoIndex ? getFunctor(pass->functor) : nullptr;
}

void CPostEffectShader::releasePassTargets() {
    for (CDX11Texture*& texture : m_passState.textures) {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }
    m_passState.targetCount = 0;
}

// ---- begin ----

bool CPostEffectShader::beginPass(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor,
                                  int32_t technique, int32_t pass, CDX11Texture* const* targets, uint32_t count,
                                  bool clearAllowed) {
    // Checks come before changes: a bad argument, an unknown pass or a target without a surface
    // returns false with pass state and context untouched. After success the pass holds a
    // reference to the functor and to each target until endPass.
    if (functor == nullptr || context == nullptr || technique < 0 || pass < 0)
        return false;
    const int32_t global = getGlobalPassNumber(uint32_t(technique), uint32_t(pass));
    if (global < 0 || m_passBindings == nullptr)
        return false;
    PassState& state = m_passState;
    if (targets != nullptr && count != 0) {
        if (count > 4)
            return false;
        CDX11Surface* surfaces[4] = {};
        for (uint32_t i = 0; i < count; ++i) {
            surfaces[i] = targets[i] != nullptr ? targets[i]->getSurface(0) : nullptr;
            if (surfaces[i] == nullptr)
                return false;
        }
        releasePassTargets();
        state.targetCount = count;
        for (uint32_t i = 0; i < count; ++i) {
            targets[i]->addRef();
            state.textures[i] = targets[i];
        }
        uint32_t clearFlags = 0, clearColor = 0;
        S_PE_FUNCTOR* record = writableFunctorRecord(technique, pass);
        // clearOnce uses up the request by writing to the package's own record, so later runs of
        // the pass do not clear. With clearAllowed false the request stays for a later run.
        if (record != nullptr && record->clear != 0 && clearAllowed) {
            clearFlags = kPostEffectClearAll;
            clearColor = record->clearColor;
            if (record->clearOnce != 0)
                record->clear = 0;
        }
        if (!context->pushColorTargets(surfaces, count, true, clearFlags, clearColor)) {
            // Nothing was pushed, so nothing may be popped for these targets later.
            releasePassTargets();
            return false;
        }
    }

    // Blend and alpha test come from the overrides or the pass's render-state record; a pass
    // without a record leaves them as they are.
    const S_PE_PASS_STATE* record = getPassState(uint32_t(global));
    if (state.blendOverride || record != nullptr) {
        const bool enable = state.blendOverride ? state.blendEnable != 0 : record->blendEnable != 0;
        const uint32_t word = state.blendOverride ? state.blendWord : record->blendWord;
        for (uint32_t target = 0; target < 8; ++target)
            context->setBlendEnable(target, enable);
        context->setBlendMode(word);
    }
    if (state.alphaOverride || record != nullptr) {
        context->setAlphaTestEnable(state.alphaOverride ? state.alphaEnable != 0 : record->alphaTestEnable != 0);
        context->setAlphaTestFunc(state.alphaOverride ? state.alphaFunction : record->alphaFunction,
                                  state.alphaOverride ? state.alphaReference : record->alphaReference);
    }

    S_PE_PASS_BINDING& binding = m_passBindings[global];
    context->setPixelShader(binding.pixelShader);
    if (binding.vertexShader != nullptr)
        binding.vertexShader->apply(context);

    // commitPass, drawPass and the rectangle calls test these two fields. They are set only when
    // nothing can fail any more, so after a first begin that failed those calls do nothing.
    state.currentPass = global;
    state.context = context;
    // The new functor is referenced before the old one is released, since both may be the same
    // object.
    functor->addRef();
    if (state.functor != nullptr)
        state.functor->release();
    state.functor = functor;
    return true;
}

bool CPostEffectShader::beginFunctorPass(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor,
                                         int32_t technique, int32_t pass) {
    // Resolves the pass's target through the functor's texture list. Without a key, list or
    // texture, beginPass gets no targets and pushes nothing, so the pass draws into whatever is
    // already bound.
    const int32_t key = getTargetKey(technique, pass);
    CDX11Texture* target = nullptr;
    if (key >= 0 && key != kPostEffectNoIndex && functor != nullptr && functor->getTextureList() != nullptr)
        target = functor->getTextureList()->findTexture(key);
    return beginPass(context, functor, technique, pass, target != nullptr ? &target : nullptr, target != nullptr ? 1 : 0,
                     true);
}

bool CPostEffectShader::beginPassWithTarget(CDX11SynergisticGraphicsContext* context, CPostEffectFunctor* functor,
                                            int32_t technique, int32_t pass, CDX11Texture* target,
                                            bool clearAllowed) {
    return beginPass(context, functor, technique, pass, target != nullptr ? &target : nullptr, target != nullptr ? 1 : 0,
                     clearAllowed);
}

// ---- parameters and textures ----

void CPostEffectShader::uploadParameters(CPostEffectParamContainer* container) {
    // Copies only nodes set since the last upload; for the rest the package keeps the value it
    // has. Parameters and textures are matched by package index in separate loops, because both
    // tables start at 0.
    if (container == nullptr)
        return;
    for (uint32_t i = 0; i < m_parameterCount; ++i) {
        S_PE_VALUE_NODE* node = container->findIndexNode(int32_t(i), false);
        if (node == nullptr || node->dirty == 0)
            continue;
        // A count of 0 means one element. Four elements of 16 bytes make 64, but if the parameter
        // has room for 48, the smallest limit wins and 48 bytes are copied.
        const uint64_t elements = node->elementCount > 0 ? uint64_t(node->elementCount) : 1;
        uint64_t bytes = uint64_t(getPostEffectTypeSize(uint32_t(node->typeCode))) * elements;
        uint32_t room = 0;
        uint8_t* value = writableValue(i, &room);
        // Neither the node's room nor the parameter's value is ever overrun.
        bytes = std::min<uint64_t>({bytes, room, node->valueSize});
        if (value != nullptr && bytes != 0)
            std::memcpy(value, node->value(), size_t(bytes));
        node->dirty = 0;
    }
    for (uint32_t i = 0; i < m_textureCount; ++i) {
        S_PE_VALUE_NODE* node = container->findIndexNode(int32_t(i), true);
        if (node == nullptr || node->dirty == 0)
            continue;
        CDX11Texture* texture = nullptr;
        std::memcpy(&texture, node->value(), sizeof texture);
        m_textureSlots[i] = texture;
        node->dirty = 0;
    }
}

bool CPostEffectShader::bindListTextures(const CPostEffectTextureList* list) {
    for (uint32_t i = 0; list != nullptr && i < m_textureCount; ++i) {
        // The list must not replace input textures, which come from the container or
        // setBoundTexture. For the other kinds, a texture missing from the list leaves the slot as
        // it was.
        if (m_textures[i].kind == kPostEffectTextureInput)
            continue;
        if (CDX11Texture* texture = list->findTexture(int32_t(i)); texture != nullptr)
            m_textureSlots[i] = texture;
    }
    return true;
}

bool CPostEffectShader::setBoundTexture(uint32_t index, CDX11Texture* texture) {
    if (index >= m_textureCount || m_textureSlots == nullptr)
        return false;
    m_textureSlots[index] = texture;
    return true;
}

// Writes to each parameter with this name hash whose value holds at least length bytes, and tells
// whether there was one. Shorter data is allowed: 4 bytes into a 16-byte value leave the other 12
// alone. Longer data skips the parameter instead of being cut. The write bypasses the container,
// so uploading a dirty node for the same parameter later replaces it.
bool CPostEffectShader::setParameterByName(const char* name, const void* data, uint32_t length) {
    if (name == nullptr || data == nullptr)
        return false;
    const uint32_t hash = postEffectNameHash(name);
    bool matched = false;
    for (uint32_t i = 0; i < m_parameterCount; ++i) {
        if (m_parameters[i].nameHash != hash || m_parameters[i].valueSize < length)
            continue;
        uint32_t room = 0;
        if (uint8_t* value = writableValue(i, &room); value != nullptr) {
            std::memcpy(value, data, length);
            matched = true;
        }
    }
    return matched;
}

bool CPostEffectShader::setParameterBySemantic(const char* semantic, const void* data, uint32_t length) {
    if (semantic == nullptr || data == nullptr)
        return false;
    const uint32_t hash = postEffectNameHash(semantic);
    bool matched = false;
    for (uint32_t i = 0; i < m_parameterCount; ++i) {
        if (m_parameters[i].semanticHash != hash || m_parameters[i].valueSize < length)
            continue;
        uint32_t room = 0;
        if (uint8_t* value = writableValue(i, &room); value != nullptr) {
            std::memcpy(value, data, length);
            matched = true;
        }
    }
    return matched;
}

int32_t CPostEffectShader::getTargetKey(int32_t technique, int32_t pass) const {
    if (technique < 0 || pass < 0)
        return -1;
    const S_PE_FUNCTOR* record = getPassFunctorRecord(uint32_t(technique), uint32_t(pass));
    return record != nullptr ? int32_t(record->targetKey) : -1;
}

// Goes from pass to sampler binding, sampler, sampler state and finally the texture's table index.
// Each step accepts a missing predecessor, so a gap in the chain ends in -1.
int32_t CPostEffectShader::getSamplerTextureIndex(uint32_t binding, int32_t technique, int32_t pass) const {
    if (technique < 0 || pass < 0)
        return -1;
    const int32_t global = getGlobalPassNumber(uint32_t(technique), uint32_t(pass));
    const S_PE_SAMPLER_BINDING* sampler = global >= 0 ? getSamplerBinding(uint32_t(global), binding) : nullptr;
    const S_PE_SAMPLER* record = sampler != nullptr ? getSampler(sampler->sampler) : nullptr;
    const S_PE_SAMPLER_STATE* state = record != nullptr ? getSamplerState(record->state) : nullptr;
    return state != nullptr ? int32_t(state->texture) : -1;
}

void CPostEffectShader::setSamplingOffsets(const float (*offsets)[4], uint32_t count) {
    S_PE_PASS_BINDING* binding = m_passState.currentPass >= 0 ? getPassBinding(uint32_t(m_passState.currentPass)) : nullptr;
    if (binding != nullptr && binding->vertexShader != nullptr)
        binding->vertexShader->setSamplingOffsets(offsets, count);
}

// Has to be called before beginPass, which reads the override; endPass clears it, so it lasts for
// one pass.
void CPostEffectShader::setBlendOverride(uint8_t enable, uint32_t word) {
    m_passState.blendOverride = true;
    m_passState.blendEnable = enable;
    m_passState.blendWord = word;
}

// ---- rectangles ----

void CPostEffectShader::setSamplingScale(uint32_t width, uint32_t height) {
    // Turns the pixel offsets of the functor's sampling parameter into texture coordinates for the
    // vertex shader. beginPass must have run, as the record belongs to the current pass. A zero
    // width or height is refused because it would be a divisor.
    const S_PE_FUNCTOR* record = currentFunctorRecord();
    if (record == nullptr || record->samplingParameter == kPostEffectNoParameter || width == 0 || height == 0)
        return;
    const S_PE_PARAMETER* parameter = getParameter(record->samplingParameter);
    uint32_t size = 0;
    const auto* value = static_cast<const uint8_t*>(getParameterValue(record->samplingParameter, &size));
    if (parameter == nullptr || value == nullptr)
        return;
    // Each element is a float4 of two offsets in pixels; elements the value cannot hold are left out.
    const uint32_t elements = std::min<uint32_t>(parameter->elementCount, size / 16);
    if (elements == 0)
        return;
    const float toU = 1.0f / float(width);
    const float toV = 1.0f / float(height);
    // Scaling works on a copy: the stored value stays in pixels, or a second call would scale it
    // again. For a 200 by 100 texture the offset (2, 1) becomes (0.01, 0.01).
    std::vector<float> scaled(size_t(elements) * 4);
    std::memcpy(scaled.data(), value, scaled.size() * sizeof(float));
    for (uint32_t e = 0; e < elements; ++e) {
        float* offset = &scaled[size_t(e) * 4];
        offset[0] *= toU;
        offset[1] *= toV;
        offset[2] *= toU;
        offset[3] *= toV;
    }
    setSamplingOffsets(reinterpret_cast<const float(*)[4]>(scaled.data()), elements);
}

void CPostEffectShader::setDrawRectangles(const S_PE_RECT* target, const S_PE_RECT* source) {
    // Works out which part of the source the quad shows and which part of the target it may touch.
    // Rectangles are two corners in pixels; a null one stands for the whole texture grown by the
    // functor's margin. Needs a begun pass.
    PassState& state = m_passState;
    S_PE_PASS_BINDING* binding = state.currentPass >= 0 ? getPassBinding(uint32_t(state.currentPass)) : nullptr;
    if (binding == nullptr || state.context == nullptr)
        return;
    const S_PE_FUNCTOR* record = currentFunctorRecord();
    CDX11Texture* sourceTexture = nullptr;
    if (record != nullptr && record->sourceKey != kPostEffectNoIndex && state.functor != nullptr &&
        state.functor->getTextureList() != nullptr)
        sourceTexture = state.functor->getTextureList()->findTexture(record->sourceKey);

    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (sourceTexture != nullptr) {
        const int32_t w = sourceTexture->getWidth(), h = sourceTexture->getHeight();
        // record can't be null here, because sourceTexture is only ever looked up through it.
        const int32_t mx = record->sourceMargin[0], my = record->sourceMargin[1];
        const S_PE_RECT area = source != nullptr ? *source : S_PE_RECT{-mx, -my, w + mx, h + my};
        const float toU = 1.0f / float(w), toV = 1.0f / float(h);
        // Pixel edges become fractions of the source size. A source 100 wide with margin 2 gives
        // an area from -2 to 102, so u0 is -0.02 and u1 is 1 - (100 - 102) / 100 = 1.02.
        u0 = float(area.x0) * toU;
        v0 = float(area.y0) * toV;
        u1 = 1.0f - float(w - area.x1) * toU;
        v1 = 1.0f - float(h - area.y1) * toV;
    }

    state.scissorSet = false;
    if (CDX11Texture* bound = state.textures[0]; bound != nullptr) {
        const int32_t tw = bound->getWidth(), th = bound->getHeight();
        const int32_t tx = record != nullptr ? record->targetMargin[0] : 0;
        const int32_t ty = record != nullptr ? record->targetMargin[1] : 0;
        const S_PE_RECT area = target != nullptr ? *target : S_PE_RECT{-tx, -ty, tw + tx, th + ty};
        if (area.x0 != 0 || area.y0 != 0 || area.x1 != tw || area.y1 != th) {
            state.scissorSet = true;
            state.context->setScissorEnable(true);
            // The setter takes origin and size, not two corners: the area (10, 20, 60, 50) becomes
            // (10, 20, 50, 30).
            state.context->setScissorRect({area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0});
        }
        const float toU = 1.0f / float(tw), toV = 1.0f / float(th);
        u0 -= float(area.x0) * toU;
        v0 -= float(area.y0) * toV;
        u1 += float(tw - area.x1) * toU;
        v1 += float(th - area.y1) * toV;
    }
    // The extent of the coordinate range goes first, then its start: a range from -0.02 to 1.02 is
    // passed as 1.04 and -0.02.
    if (binding->vertexShader != nullptr)
        binding->vertexShader->setTextureTransform(u1 - u0, v1 - v0, u0, v0);
}

// ---- commit, draw, end ----

bool CPostEffectShader::writeConstants(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location,
                                       const void* value, uint32_t valueBytes, uint32_t typeCode, uint32_t count) {
    // Records one constant-array command: a word with command and element size, the location, the
    // element count in the upper half of a word, then the payload. Returns false for an unknown
    // type, too many elements or no room; zero elements record nothing and count as success.
    const S_PE_TYPE_INFO type = getPostEffectTypeInfo(typeCode);
    if (context == nullptr || (type.integer == 0 && type.real == 0))
        return false;
    uint32_t elementBytes = 0, elements = 0;
    // A type of 1 row and 4 columns with count 3 gives 3 elements of 16 bytes, so 12 payload words
    // and 15 with the header. An integer type of 1 row and 2 columns with count 3 gives 6 elements
    // of 4 bytes.
    if (typeCode >= kIntegerTypeFirst) {
        elementBytes = 4;
        elements = uint32_t(type.rows) * count * type.columns;
    } else if (typeCode == kMatrixTypeCode) {
        elementBytes = 64;
        elements = count;
    } else {
        elementBytes = type.columns >= 4 ? 16u : 4u * type.columns;
        elements = uint32_t(type.rows) * count;
    }
    if (elements == 0)
        return true;
    // The count has only the upper 16 bits of the third word, so a larger one would lose its top
    // part.
    if (elements > 0xFFFF)
        return false;
    const uint64_t bytes = uint64_t(elementBytes) * elements;
    const uint64_t words = (bytes + 3) / 4;
    if (!context->reserveWords(3 + words))
        return false;
    const uint32_t command = stage == 0 ? DLCMD_CONSTANT_ARRAY_VS : DLCMD_CONSTANT_ARRAY_PS;
    context->writeWords(command | elementBytes << 16, location, elements << 16);
    // A register word larger than the value reads zeros past its end, never beyond it.
    std::vector<uint8_t> payload(size_t(words) * 4, 0);
    if (value != nullptr)
        std::memcpy(payload.data(), value, size_t(std::min<uint64_t>(bytes, valueBytes)));
    context->copyWords(payload.data(), uint32_t(words));
    return true;
}

// Records the constants and textures with the values the package holds at this moment, so uploads,
// texture binding and rectangles have to come first; what is set afterwards misses this draw.
void CPostEffectShader::commitPass() {
    PassState& state = m_passState;
    S_PE_PASS_BINDING* binding = state.currentPass >= 0 ? getPassBinding(uint32_t(state.currentPass)) : nullptr;
    CDX11SynergisticGraphicsContext* context = state.context;
    if (binding == nullptr || context == nullptr)
        return;
    if (binding->vertexShader != nullptr)
        binding->vertexShader->commitParameters(context);
    for (uint32_t i = 0; i < binding->parameterCount; ++i) {
        const S_PE_PARAMETER_BINDING& entry = binding->parameters[i];
        uint32_t size = 0;
        const uint8_t* value = writableValue(entry.parameter, &size);
        // Location 0 means the stage does not use the parameter; one used by both stages is
        // written twice. A parameter without value bytes still gets its command, with zeros as
        // payload.
        if (entry.pixelLocation != 0)
            writeConstants(context, 1, entry.pixelLocation, value, size, entry.typeCode, entry.registerWord);
        if (entry.vertexLocation != 0)
            writeConstants(context, 0, entry.vertexLocation, value, size, entry.typeCode, entry.registerWord);
    }
    for (uint32_t i = 0; i < binding->samplerCount; ++i) {
        const S_PE_SAMPLER_BINDING& entry = binding->samplers[i];
        if (entry.found == 0)
            continue;
        const S_PE_SAMPLER_STATE* sampler = getSamplerState(getSampler(entry.sampler)->state);
        if (sampler == nullptr || sampler->texture >= m_textureCount)
            continue;
        CDX11Texture* texture = m_textureSlots[sampler->texture];
        if (texture == nullptr)
            continue;
        if (m_textures[sampler->texture].kind != kPostEffectTextureInput) {
            // Each field is two bits wide. Addresses 1 and 2 with both filters 1 give 0x1 | 0x8 |
            // 0x400 | 0x1000 = 0x1409. The mask also covers bits 14 and 15, which no term sets, so
            // they become 0. Input textures skip this and keep their own sampler word.
            const uint16_t fields = uint16_t((sampler->addresses[0] & 3u) | (sampler->addresses[1] & 3u) << 2 |
                                             (sampler->filters[1] & 3u) << 10 | (sampler->filters[0] & 3u) << 12);
            texture->getData().setSamplerWord(uint16_t((texture->getSamplerWord() & ~kPassSamplerFields) | fields));
        }
        context->setTexture(kPixelStage, entry.pixelSlot, &texture->getData());
    }
}

void CPostEffectShader::drawPass() {
    PassState& state = m_passState;
    S_PE_PASS_BINDING* binding = state.currentPass >= 0 ? getPassBinding(uint32_t(state.currentPass)) : nullptr;
    if (binding == nullptr || state.context == nullptr)
        return;
    const uint32_t vertices = binding->vertexShader != nullptr ? binding->vertexShader->getVertexCount()
                                                               : kPostEffectQuadVertices;
    // The context's draw ends one recording batch.
    state.context->drawPrimitive(kQuadStrip, 0, vertices);
}

bool CPostEffectShader::endPass() {
    // Each step tests its own piece of state, so the call also works when no pass is begun. Blend,
    // alpha test and shaders stay on the context as the pass set them.
    PassState& state = m_passState;
    CDX11SynergisticGraphicsContext* context = state.context;
    if (state.scissorSet && context != nullptr)
        context->setScissorEnable(false);
    state.scissorSet = false;
    // textures[0] is non-null only after beginPass pushed targets, which keeps pushes and pops
    // paired. The mask has one bit per pushed target, so 3 targets give 7.
    if (state.textures[0] != nullptr) {
        static constexpr uint32_t kPopMasks[5] = {0, 1, 3, 7, 15};
        if (context != nullptr)
            context->popRenderTargets(kPopMasks[std::min<uint32_t>(state.targetCount, 4)]);
        releasePassTargets();
    }
    if (state.functor != nullptr)
        state.functor->release();
    state.functor = nullptr;
    // A texture sampled here may be the next pass's target, and Direct3D 11 does not allow one
    // resource to be bound for reading and writing at once. The slots are found through
    // currentPass, so this has to precede its reset.
    if (state.currentPass >= 0) {
        const S_PE_PASS_BINDING* binding = getPassBinding(uint32_t(state.currentPass));
        for (uint32_t i = 0; context != nullptr && binding != nullptr && i < binding->samplerCount; ++i)
            if (binding->samplers[i].found != 0)
                context->setTexture(kPixelStage, binding->samplers[i].pixelSlot, nullptr);
        state.currentPass = -1;
    }
    state.context = nullptr;
    // The overrides end with the pass, so the next beginPass follows its own render-state record
    // again.
    state.blendOverride = false;
    state.alphaOverride = false;
    return true;
}

} // namespace vxgl
