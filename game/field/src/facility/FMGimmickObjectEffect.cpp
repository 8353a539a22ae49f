// The gimmick effect object.
#include "field/facility/FMGimmickObjectEffect.h"

#include <cmath>

#include "field/facility/FMGimmickObjectChara.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickProperty.h"

namespace {

// Plays a gimmick's visual effect through an effect set that this object owns from construction to
// destruction. The constructor only places, scales and turns the set; create() starts the effect.
// Hiding and fading call stop(), while release() and the destructor call kill(). Yaw and object
// rotation are kept apart and joined again in applyRotation() whenever either changes.
constexpr float kEffectObjectDegToRad = 0.017453292f;

// Each axis may differ from zero by up to kNoRotation, the same limit the character object uses.
bool isNoEffectRotation(const Vector3& r) {
    const float e = FMGimmickObjectChara::kNoRotation;
    return std::fabs(r.getX()) <= e && std::fabs(r.getY()) <= e && std::fabs(r.getZ()) <= e;
}

} // namespace

FMGimmickObjectEffect::FMGimmickObjectEffect(FMGimmickBase& gimmick, float effectScale)
    : m_gimmick(gimmick), m_effectSet(std::make_unique<FMVisualEffectSet>()), m_effectScale(effectScale),
      m_rotationY(gimmick.getRotationY()) {
    const FMGimmickProperty* data = gimmick.getData();
    // The record's angles are in degrees; everything kept here is in radians.
    m_objectRotation = data != nullptr ? data->objRot * kEffectObjectDegToRad : Vector3(0.0f);
    m_effectSet->setPosition(gimmick.getPosition());
    if (data != nullptr)
        m_effectSet->setScale(data->objScale);
    // Needs both angles, so it comes after the object rotation is set.
    applyRotation();
}

FMGimmickObjectEffect::~FMGimmickObjectEffect() { m_effectSet->kill(); }

void FMGimmickObjectEffect::create() {
    const FMGimmickProperty* data = m_gimmick.getData();
    // Only this gimmick type reads the alternate flag from its first parameter, where 1 sets it
    // and 0 or below clears it; other types leave the flag as it is.
    if (m_gimmick.getTypeId() == kMapEffectType) {
        const int32_t* parameters = m_gimmick.getParameters();
        m_isAlternate = parameters != nullptr && parameters[0] > 0;
    }
    // An effect id of -1 means the gimmick has none, so nothing is played.
    if (data != nullptr && data->effect != -1)
        m_effectSet->play(data->effect, m_effectScale, true, m_isAlternate);
}

void FMGimmickObjectEffect::release() { m_effectSet->kill(); }

// The variant is ignored: the effect is killed and started again from the record.
void FMGimmickObjectEffect::rebuild(int) {
    release();
    create();
}

void FMGimmickObjectEffect::fadeOut() { m_effectSet->stop(); }

void FMGimmickObjectEffect::setVisible(bool visible) {
    if (!visible)
        fadeOut();
    else if (!m_effectSet->isPlaying())
        create();
}

void FMGimmickObjectEffect::onDisappear() {
    if (m_effectSet->isPlaying())
        m_effectSet->stop();
}

void FMGimmickObjectEffect::setRotationY(float radians) {
    m_rotationY = radians;
    applyRotation();
}

void FMGimmickObjectEffect::setObjectRotation(const Vector3& radians) {
    m_objectRotation = radians;
    applyRotation();
}

void FMGimmickObjectEffect::setPosition(const Vector3& position) { m_effectSet->setPosition(position); }

void FMGimmickObjectEffect::setObjectScale(const Vector3& scale) { m_effectSet->setScale(scale); }

void FMGimmickObjectEffect::getEffectNodePosition(Vector3& out, int node) const {
    out = m_effectSet->getEffectPosition(node);
}

void FMGimmickObjectEffect::getEffectNodeDirection(Vector3& out, int node) const {
    out = m_effectSet->getEffectDirection(node);
}

void FMGimmickObjectEffect::applyRotation() {
    // With no object rotation the yaw alone is enough; otherwise the two are combined just as for
    // a character object, so both kinds of object face the same way.
    if (isNoEffectRotation(m_objectRotation))
        m_effectSet->setRotationY(m_rotationY);
    else
        m_effectSet->setRotation(FMGimmickObjectChara::combinedRotation(m_rotationY, m_objectRotation));
}
