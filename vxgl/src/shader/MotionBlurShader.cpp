// The motion-blur shader.
#include "vxgl/shader/MotionBlurShader.h"

#include <cstring>
#include <typeinfo>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

// Draws with its own blend state and gives the old one back: getPassCountCommitted saves and
// replaces blend slot 0, and flushDeferredParameters restores it, so the two calls must come in
// pairs. The camera matrices sit in member arrays that rows of the own table use as sources; the
// setter rewrites the arrays and marks the rows dirty. A new sample count goes into the live
// parameter set and is taken up when apply commits it. The blur texture's owner is referenced from
// setBlurTexture until it is replaced or the shader is destroyed.
void CMotionBlurShader::destroySelf() {
    if (m_blurTexture != nullptr)
        m_blurTexture->release();
    m_blurTexture = nullptr;
    m_blurRecord = nullptr;
    // Must come last, because the base call runs the destructor and may free the memory of this
    // object.
    CShader::destroySelf();
}

uint32_t CMotionBlurShader::getPassCountCommitted() {
    if (m_context == nullptr)
        return 1;
    const auto& cache = m_context->getRecordCache();
    constexpr int kPixelStage = 4;
    for (uint32_t slot = 0; slot < kPixelTextureSlots; ++slot) {
        if (cache.views[kPixelStage][slot] != nullptr)
            m_context->setTexture(kPixelStage, slot, nullptr);
    }
    // The cache is held by reference, so these values have to be copied before the two setters
    // below can change them.
    m_savedBlendEnable = cache.blendEnable[0];
    m_savedBlendWord = cache.blendWords[0];
    m_context->setBlendEnable(0, true);
    m_context->setBlendMode(kBlendWord);
    return 1;
}

void CMotionBlurShader::flushDeferredParameters() {
    if (m_context == nullptr)
        return;
    m_context->setBlendEnable(0, m_savedBlendEnable);
    m_context->setBlendMode(m_savedBlendWord);
}

void CMotionBlurShader::apply() {
    // Committing comes first because choosing another stored set raises FLAG_PROGRAMS, which the
    // next test then sees.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    if ((m_flags & FLAG_PROGRAMS) != 0)
        applyPass(m_currentPass);
    if (m_context != nullptr)
        m_context->setTexture(4, 0, m_blurRecord);
    if (m_manager != nullptr)
        m_manager->commit();
}

bool CMotionBlurShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr) {
        // The sources are members, so they live as long as the shader, and setCameras needs no new
        // binding.
        m_ownTable->bindArraySource(ROW_PREV_BONES, m_previousBones, sizeof m_previousBones);
        m_ownTable->bindBufferSource(ROW_PREV_W2P, m_previousViewProjection, 64);
        m_ownTable->bindBufferSource(ROW_CUR_W2V, m_currentWorldToView, 64);
        m_ownTable->bindBufferSource(ROW_PREV_W2V, m_previousWorldToView, 64);
    }
    return true;
}

bool CMotionBlurShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Only the first word, the sample count, is compared on top of the base test.
    int32_t first;
    int32_t second;
    std::memcpy(&first, a, 4);
    std::memcpy(&second, b, 4);
    return first == second;
}

void CMotionBlurShader::setPreviousBoneMatrices(const float* vectors, uint32_t bones) {
    if (m_ownTable == nullptr)
        return;
    // A bone takes three vectors of 16 bytes: 10 bones give 480 bytes here and 30 dirty vectors
    // below.
    m_ownTable->bindBufferSource(ROW_PREV_BONES, const_cast<float*>(vectors), bones * 48);
    m_ownTable->markRangeDirty(ROW_PREV_BONES, 0, 3 * bones);
}

bool CMotionBlurShader::isExactType(const CResource* object) {
    return object != nullptr && typeid(*object) == typeid(CMotionBlurShader);
}

void CMotionBlurShader::setCameras(const S_CAMERA& current, const S_CAMERA& previous) {
    std::memcpy(m_previousViewProjection, &previous.viewProjection, 64);
    std::memcpy(m_currentWorldToView, &current.view, 64);
    std::memcpy(m_previousWorldToView, &previous.view, 64);
    if (m_ownTable != nullptr) {
        // The loop relies on the three camera rows having consecutive numbers.
        for (uint32_t row = ROW_PREV_W2P; row <= ROW_PREV_W2V; ++row)
            m_ownTable->markRangeDirty(row, 0, 1);
    }
}

void CMotionBlurShader::setBlurTexture(CResource* owner, S_TEXTURE_DATA* record) {
    // The new owner is referenced before the old one is released, so passing the current owner
    // again cannot drop its last reference.
    if (owner != nullptr)
        owner->addRef();
    if (record != nullptr) {
        // Address codes U and V 0, bits 4-9 kept, filter codes 1, 1 and 0.
        record->samplerKey = (record->samplerKey & ~uint64_t(0xFC0F)) | 0x1400;
    }
    if (m_blurTexture != nullptr)
        m_blurTexture->release();
    m_blurTexture = owner;
    m_blurRecord = record;
}

void CMotionBlurShader::setSampleCount(int32_t count) {
    // Limits the count to 1 to 8: -3 becomes 1, 5 stays 5 and 12 becomes 8.
    count = count < 2 ? 1 : count > 8 ? 8 : count;
    if (m_liveSet == nullptr)
        return;
    int32_t current;
    std::memcpy(&current, m_liveSet, 4);
    if (current == count)
        return;
    std::memcpy(m_liveSet, &count, 4);
    m_flags |= FLAG_PARAMETER_SET_EDITED;
}

int32_t CMotionBlurShader::getSampleCount() const {
    // Reads the working set while the setter writes the live one, so a new count shows only after
    // a commit has accepted it.
    if (m_workingSet == nullptr)
        return 0;
    int32_t count;
    std::memcpy(&count, m_workingSet, 4);
    return count;
}

} // namespace vxgl
