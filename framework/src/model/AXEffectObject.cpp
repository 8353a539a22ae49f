// Effect objects: playing, following an attachment, updating and stopping an engine effect.
#include "ambrix/model/AXEffectObject.h"

#include <cmath>

#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/model/ModelObject.h"

namespace ambrix {

namespace {

constexpr float kEffectMatrixTolerance = 1.1920929e-05f;

float effectMatrixDeterminant(const Matrix4& m) {
    const float* a = m.raw();
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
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

void AXEffectObject::setEveryEmitterParameter(int32_t parameter, float value) {
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        m_engineEffect->setParameter(i, parameter, value);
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
        setEveryEmitterParameter(kParamScale, param0);
    if (color[0] > 0.0f || color[1] > 0.0f || color[2] > 0.0f) {
        if (color[0] >= 0.0f)
            setEveryEmitterParameter(kParamRed, color[0]);
        if (color[1] >= 0.0f)
            setEveryEmitterParameter(kParamGreen, color[1]);
        if (color[2] >= 0.0f)
            setEveryEmitterParameter(kParamBlue, color[2]);
    }
    if (color[3] > 0.0f)
        setEveryEmitterParameter(kParamAlpha, color[3]);
    if (parent != nullptr && parent->attachment != nullptr) {
        m_attachment = parent->attachment;
        m_attachmentIndex = parent->index;
        for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
            m_engineEffect->attach(i, m_attachment, m_attachmentIndex);
        m_attachmentOwner = parent->owner;
        if (m_attachmentOwner != nullptr)
            m_attachmentOwner->changeAttachedEffects(1);
    }
    m_group = group;
    uint32_t features = 0;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        features |= m_engineEffect->getFeatureBits(i);
    // Effects drawn with a program that reads the scene copy go to the groups drawn after it.
    const uint32_t programs[4] = {features, 0, 0, 0};
    if (vxgl::meetsEffectSceneSet(programs)) {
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
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        m_engineEffect->detach(i);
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
    const uint32_t emitters = m_engineEffect->getEmitterCount();
    for (uint32_t i = 0; i < emitters; ++i)
        m_engineEffect->setWorldMatrix(i, m_worldMatrix);
    if (dt <= 0.0f)
        return;
    if (m_duration >= 0.0f && m_duration <= m_elapsed) {
        for (uint32_t i = 0; i < emitters; ++i) {
            m_engineEffect->stopEmitting(i);
            m_engineEffect->finish(i);
        }
    }
    advance(dt);
    if (!m_started) {
        for (uint32_t i = 0; i < emitters; ++i)
            m_engineEffect->start(i);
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
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        m_engineEffect->advance(i, dt);
}

bool AXEffectObject::isActive() const {
    return m_engineEffect != nullptr && m_engineEffect->isActive(0);
}

bool AXEffectObject::isAnyEmitterActive() const {
    if (m_engineEffect == nullptr)
        return false;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i) {
        if (m_engineEffect->isActive(i))
            return true;
    }
    return false;
}

void AXEffectObject::finishEmitters() {
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        m_engineEffect->finish(i);
}

void AXEffectObject::setEmittersHidden(bool hidden) {
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i) {
        const uint32_t flags = m_engineEffect->getFlags(i);
        m_engineEffect->setFlags(i, hidden ? flags | 1u : flags & ~1u);
    }
}

int32_t AXEffectObject::sumEmitterCounts() const {
    if (m_engineEffect == nullptr)
        return 0;
    int32_t total = 0;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        total += m_engineEffect->getCount(i);
    return total;
}

void AXEffectObject::setEmitterValue(uint64_t value) {
    if (m_engineEffect == nullptr)
        return;
    for (uint32_t i = 0; i < m_engineEffect->getEmitterCount(); ++i)
        m_engineEffect->setUserValue(i, value);
}

void AXEffectObject::setAlpha(float value) {
    if (m_engineEffect != nullptr)
        setEveryEmitterParameter(kParamAlpha, value);
}

} // namespace ambrix
