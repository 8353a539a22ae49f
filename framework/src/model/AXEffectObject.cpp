// Effect objects: playing, following an attachment, updating and stopping an engine effect.
#include "ambrix/model/AXEffectObject.h"

#include <cmath>

#include "ambrix/model/AXEffectGroup.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/model/ModelObject.h"

namespace ambrix {

namespace {

constexpr float kEffectMatrixTolerance = 1.1920929e-05f;

// The determinant of the matrix's 3 x 3 part.
float effectMatrixDeterminant(const Matrix4& m) {
    const auto row = [&m](int r) { return Vector3(m.at(r, 0), m.at(r, 1), m.at(r, 2)); };
    return effectTripleProduct(row(0), row(1), row(2));
}

} // namespace

bool isValidEffectMatrix(const Matrix4& m) {
    for (int row = 0; row < 3; ++row) {
        if (!(std::fabs(m.at(row, 3)) <= kEffectMatrixTolerance))
            return false;
    }
    const float w = m.at(3, 3);
    if (!(w >= 1.0f - kEffectMatrixTolerance && w <= 1.0f + kEffectMatrixTolerance))
        return false;
    return effectMatrixDeterminant(m) != 0.0f;
}

AXEffectObject::~AXEffectObject() {
    AXEffectObject::stop();
}

void AXEffectObject::setEveryContainerParameter(uint32_t index, float value) {
    setEffectGroupParameter(m_engineEffect, index, value);
}

void AXEffectObject::play(int32_t effectNumber, const EffectParentNode* parent, float duration, float param0,
                          const Vector4& color, int32_t group, float startTime) {
    // A second play replaces the effect that was playing.
    stop();
    m_effectNumber = effectNumber;
    m_engineEffect = createEngineEffect(effectNumber);
    if (m_engineEffect == nullptr)
        return;
    m_elapsed = 0.0f;
    m_duration = duration;
    m_started = false;
    if (param0 != 0.0f)
        setEveryContainerParameter(kParamScale, param0);
    if (color[0] > 0.0f || color[1] > 0.0f || color[2] > 0.0f) {
        if (color[0] >= 0.0f)
            setEveryContainerParameter(kParamRed, color[0]);
        if (color[1] >= 0.0f)
            setEveryContainerParameter(kParamGreen, color[1]);
        if (color[2] >= 0.0f)
            setEveryContainerParameter(kParamBlue, color[2]);
    }
    if (color[3] > 0.0f)
        setEveryContainerParameter(kParamAlpha, color[3]);
    if (parent != nullptr && parent->attachment != nullptr) {
        m_attachment = parent->attachment;
        m_attachmentIndex = parent->index;
        attachEffectGroup(m_engineEffect, m_attachment, m_attachmentIndex);
        m_attachmentOwner = parent->owner;
        if (m_attachmentOwner != nullptr)
            m_attachmentOwner->changeAttachedEffects(1);
    }
    m_group = group;
    uint32_t features[8] = {};
    m_engineEffect->collectShadingFeatures(features);
    if (vxgl::meetsSceneSet(features)) {
        if (m_group == 0)
            m_group = 2;
        else if (m_group == 1)
            m_group = 3;
    }
    m_parentMatrix = Matrix4::identity();
    m_localMatrix = Matrix4::identity();
    advance(startTime);
}

void AXEffectObject::stop() {
    if (m_engineEffect == nullptr)
        return;
    detach();
    destroyEngineEffect(m_engineEffect);
    m_engineEffect = nullptr;
}

void AXEffectObject::detach() {
    if (m_engineEffect == nullptr || m_attachment == nullptr)
        return;
    if (m_attachmentOwner == nullptr || m_attachment->isAttachmentReady()) {
        const Matrix4 last = m_attachment->getWorldMatrix(m_attachmentIndex);
        if (effectMatrixDeterminant(last) == 0.0f)
            Matrix4::makeTranslation(&m_parentMatrix, last.translation());
        else
            m_parentMatrix = last;
    }
    m_attachment = nullptr;
    m_attachmentIndex = 0;
    detachEffectGroup(m_engineEffect);
    if (m_attachmentOwner != nullptr) {
        m_attachmentOwner->changeAttachedEffects(-1);
        m_attachmentOwner = nullptr;
    }
}

void AXEffectObject::update(float dt) {
    if (m_engineEffect == nullptr)
        return;
    Matrix4::multiply(&m_worldMatrix, m_parentMatrix, m_localMatrix);
    if (!isValidEffectMatrix(m_worldMatrix)) {
        m_visible = false;
        return;
    }
    setEffectGroupTransform(m_engineEffect, m_worldMatrix);
    if (dt <= 0.0f)
        return;
    if (m_duration >= 0.0f && m_duration <= m_elapsed)
        finishEmitters();
    advance(dt);
    if (!m_started) {
        warmUpEffectGroup(m_engineEffect);
        m_started = true;
    }
    m_elapsed += dt;
}

void AXEffectObject::refreshVisibility() {
    if (m_attachment == nullptr) {
        m_visible = true;
        return;
    }
    m_visible = m_attachment->isAttachmentReady() &&
                isValidEffectMatrix(m_attachment->getWorldMatrix(m_attachmentIndex > 0 ? m_attachmentIndex : 0));
}

bool AXEffectObject::isVisible() const {
    return m_engineEffect != nullptr && m_visible;
}

void AXEffectObject::advance(float dt) {
    // Effects that run on the graphics processor take the step in their display list's passes.
    advanceEffectGroup(m_engineEffect, dt);
}

bool AXEffectObject::isActive() const {
    return m_engineEffect != nullptr && m_engineEffect->getContainerCount() != 0 &&
           !m_engineEffect->getContainer(0)->isFinished();
}

bool AXEffectObject::isAnyEmitterActive() const {
    return m_engineEffect != nullptr && m_engineEffect->isAnyContainerActive();
}

void AXEffectObject::finishEmitters() {
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getContainerCount(); ++i) {
        vxgl::CEffectContainer* container = m_engineEffect->getContainer(i);
        container->sendEndParameters();
        container->beginFadeOut();
    }
}

void AXEffectObject::setEmittersHidden(bool hidden) {
    if (m_engineEffect != nullptr)
        m_engineEffect->setAllDrawMasks(!hidden);
}

int32_t AXEffectObject::sumEmitterCounts() const {
    return m_engineEffect != nullptr ? m_engineEffect->countLiveInstances() : 0;
}

void AXEffectObject::setEmitterValue(uint64_t value) {
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getContainerCount(); ++i)
        m_engineEffect->getContainer(i)->setKindListPointer(0, reinterpret_cast<void*>(uintptr_t(value)));
}

void AXEffectObject::setAlpha(float value) {
    setEveryContainerParameter(kParamAlpha, value);
}

} // namespace ambrix
