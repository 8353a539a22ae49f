// The gimmick character object.
#include "field/facility/FMGimmickObjectChara.h"

#include <cmath>

#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "platform/threads/Threads.h"
#include "vxgl/math/Matrix4.h"

namespace {

constexpr float kObjectDegToRad = 0.017453292f;
constexpr float kLeastNodeScale = 0.05f;
// A gimmick's character leaving the map fades out over this long.
constexpr float kFadeOutSeconds = 1.3f;

bool isNoRotation(const Vector3& r) {
    const float e = FMGimmickObjectChara::kNoRotation;
    return std::fabs(r.getX()) <= e && std::fabs(r.getY()) <= e && std::fabs(r.getZ()) <= e;
}

} // namespace

Vector3 FMGimmickObjectChara::combinedRotation(float yaw, const Vector3& objectRotation) {
    if (isNoRotation(objectRotation))
        return Vector3(0.0f, yaw, 0.0f);
    Matrix4 m;
    Matrix4::setEulerAngles(&m, objectRotation);
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    for (int r = 0; r < 3; ++r) {
        const float x = m.at(r, 0);
        const float z = m.at(r, 2);
        m.at(r, 0) = c * x + s * z;
        m.at(r, 2) = c * z - s * x;
    }
    Vector3 angles;
    Matrix4::toEulerAngles(&angles, m);
    return angles;
}

FMGimmickObjectChara::FMGimmickObjectChara(FMGimmickBase& gimmick, int32_t variant)
    : m_gimmick(gimmick), m_rotationY(gimmick.getRotationY()), m_createVariant(variant) {
    const FMGimmickProperty* data = gimmick.getData();
    m_objectRotation = data != nullptr ? data->objRot * kObjectDegToRad : Vector3(0.0f);
}

FMGimmickObjectChara::~FMGimmickObjectChara() { release(); }

void FMGimmickObjectChara::create() {
    const FMGimmickProperty* data = m_gimmick.getData();
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (m_character != nullptr || data == nullptr || data->model == -1 || characters == nullptr)
        return;
    m_character = characters->createObject(data->model, data->objScale, m_createVariant);
    if (m_character == nullptr)
        return;
    characters->bindObjectOwner(m_character, &m_character);
    m_gimmick.onObjectCreated(true);
}

void FMGimmickObjectChara::release() {
    if (m_character == nullptr)
        return;
    // A model still loading is released only once its load has finished; the wait is bounded so
    // a load that never ends cannot hold the field.
    Chara* model = m_character->getModel();
    for (int32_t waited = 0; model != nullptr && m_character->isAsyncLoading() && !model->isLoaded() &&
                             waited < kLoadWaitMilliseconds;
         ++waited)
        platform::Sleep(1);
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->removeObject(&m_character);
    m_character = nullptr;
}

void FMGimmickObjectChara::rebuild(int variant) {
    m_createVariant = variant;
    release();
    create();
    setRotationY(m_gimmick.getRotationY());
    setPosition(m_gimmick.getPosition());
}

void FMGimmickObjectChara::update(float) {
    if (!m_isBusy)
        return;
    const FMICharacter* player = FMGlobal::getPlayer();
    // The busy flag of a wand hit lasts while the swing that set it can still hit.
    if (player == nullptr || !player->isInWandHitWindow())
        m_isBusy = false;
}

void FMGimmickObjectChara::fadeOut() {
    Chara* model = m_character != nullptr ? m_character->getModel() : nullptr;
    if (model == nullptr)
        return;
    // The model's own colour fade, which the gimmick manager waits on before it takes the gimmick
    // off the map (the character's alpha curve it does not see: the gimmick went at once).
    Vector4 colour = model->getColor();
    colour[3] = 0.0f;
    model->fadeColor(colour, kFadeOutSeconds, 0);
    m_character->setCollisionEnabled(false);
}

void FMGimmickObjectChara::applyRotation() {
    if (m_character != nullptr)
        m_character->setRotation(combinedRotation(m_rotationY, m_objectRotation));
}

void FMGimmickObjectChara::setRotationY(float radians) {
    if (m_character == nullptr)
        return;
    m_rotationY = radians;
    applyRotation();
}

void FMGimmickObjectChara::setObjectRotation(const Vector3& radians) {
    if (m_character == nullptr)
        return;
    m_objectRotation = radians;
    applyRotation();
}

void FMGimmickObjectChara::setPosition(const Vector3& position) {
    if (m_character != nullptr)
        m_character->setPosition(position);
}

void FMGimmickObjectChara::setObjectScale(const Vector3& scale) {
    if (m_character == nullptr)
        return;
    const Vector3 least(std::fmax(scale.getX(), kLeastNodeScale), std::fmax(scale.getY(), kLeastNodeScale),
                        std::fmax(scale.getZ(), kLeastNodeScale));
    m_character->setScale(m_character->getModel() != nullptr ? least : scale);
}

void FMGimmickObjectChara::setVisible(bool visible) {
    if (m_character == nullptr || m_character->getModel() == nullptr)
        return;
    m_character->setDisp(visible);
    m_character->setCollisionEnabled(visible);
}
