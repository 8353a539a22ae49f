// Field objects: the update without physics, the shape made from the scale once the model is
// loaded, and the rotation shared by the model and the shape.
#include "field/character/FMObject.h"

#include <algorithm>
#include <cmath>

#include "ambrix/field/AXCollisionScene.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "field/brain/FMBrainBase.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Tests each component by itself with the limit included, not the length of the vector.
// setRotation stores no rotation for such a vector, and createObjectCollisionWith makes no body
// for such a scale.
bool isNearZeroVector(const Vector3& v) {
    return std::fabs(v.getX()) <= FMObject::kObjectEpsilon && std::fabs(v.getY()) <= FMObject::kObjectEpsilon &&
           std::fabs(v.getZ()) <= FMObject::kObjectEpsilon;
}

} // namespace

FMObject::FMObject(int32_t charaId, int32_t x, int32_t y) : FMICharacter(charaId, -1, 1, -1) {
    (void)x;
    (void)y;
    // An event brain holds the object's rotation and scale.
    setBrainMode(BRAIN_MODE_EVENT, true);
    m_inView = true;
}

FMObject::~FMObject() { finalize(); }

bool FMObject::preUpdate(float dt) {
    (void)dt;
    m_updating.store(true);
    checkModelReady();
    // The flag is read back after the model check, so a frame whose flag was cleared in between
    // stops here; update tests the same flag again.
    if (!m_updating.load())
        return false;
    m_brainMoved.store(false);
    return true;
}

bool FMObject::update(float dt, bool* fellOut) {
    (void)fellOut;
    if (!m_updating.load() || (m_model != nullptr && !m_model->m_drawEnabled))
        return false;
    // A model that is still loading is no failure: the object stays in the update, but its fades
    // do not advance yet.
    if (!m_modelReady)
        return true;
    if (m_fadeMove.update(dt) != kMoveIdle)
        applyModelColorAlpha(std::max(m_fadeMove.getValue(), 0.001f));
    // The curve runs after the fade, so while both are active its alpha is the one that remains.
    // Both are held at 0.001 or more, so neither passes on an alpha of zero.
    m_alphaCurve.update(dt);
    if (m_alphaCurve.isPlaying())
        applyModelColorAlpha(std::max(m_alphaCurve.getValue(), 0.001f));
    return true;
}

bool FMObject::postUpdate(float dt) {
    if (m_model != nullptr && !m_model->m_drawEnabled)
        return false;
    // The world's path map keeps no obstacles, so there is nothing to move with the shape.
    return FMICharacter::postUpdate(dt);
}

void FMObject::onModelLoaded() {
    if (m_model == nullptr)
        return;
    m_model->completeSetup();
    const FMStage* stage = FMGlobal::getStage();
    if (stage != nullptr && stage->renderManager != nullptr)
        m_model->addToRenderer(stage->renderManager);
    // A null scale stands for 1, 1, 1, which setObjectScale does not store.
    if (m_objectScale != nullptr) {
        m_model->setScale(*m_objectScale);
        createObjectCollision(*m_objectScale);
    } else {
        createObjectCollision(Vector3(1.0f, 1.0f, 1.0f));
    }
    // Comes last because the body must exist before it can be turned together with the model.
    applyObjectRotation();
}

void FMObject::setRotation(const Vector3& rotation) {
    if (isNearZeroVector(rotation))
        m_objectRotation.reset();
    else
        m_objectRotation = std::make_unique<Vector3>(rotation);
    // Applied even when the rotation was just dropped, so that the model and the body go back to
    // zero.
    applyObjectRotation();
}

void FMObject::setRotationY(float radians) {
    Vector3 rotation = getRotation();
    rotation.y() = radians;
    setRotation(rotation);
}

void FMObject::applyObjectRotation() {
    const Vector3 rotation = m_objectRotation != nullptr ? *m_objectRotation : Vector3(0.0f, 0.0f, 0.0f);
    FMICharacter::setRotation(rotation);
    // The base class takes Euler angles but the body takes a quaternion, so the same rotation is
    // converted here. Before the body exists only the base class is told.
    if (ambrix::AXCollisionBody* body = getCollisionBody()) {
        Quaternion turn;
        Quaternion::setEulerAngles(&turn, rotation);
        body->setRotation(turn);
    }
}

void FMObject::setObjectScale(const Vector3& scale) {
    // Compared exactly, and only stored: onModelLoaded hands the scale to the model and to the
    // shape.
    if (scale.getX() == 1.0f && scale.getY() == 1.0f && scale.getZ() == 1.0f)
        m_objectScale.reset();
    else
        m_objectScale = std::make_unique<Vector3>(scale);
}

void FMObject::createObjectCollision(const Vector3& scale) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const int32_t baseId = m_model != nullptr ? m_model->getBaseId() : -1;
    const CharaBaseRow* base = table != nullptr ? table->findBaseRow(baseId) : nullptr;
    // A missing table or row gives a radius of 0, which ends in an object without collision.
    createObjectCollisionWith(base != nullptr ? base->FMrad : 0.0f, base != nullptr ? base->FMhig : 0.0f,
                              base != nullptr ? base->FMdepth : 0.0f, scale);
}

void FMObject::createObjectCollisionWith(float radius, float height, float depth, const Vector3& scale) {
    // A body that already exists is kept, so a repeated call neither replaces nor resizes it.
    if (getCollisionBody() != nullptr || isNearZeroVector(scale))
        return;
    if (radius <= 0.0f) {
        setCollisionEnabled(false);
        setGroundFollow(false);
        return;
    }
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (scene == nullptr)
        return;
    const Vector3 position = getPosition();
    const Vector3 turn = m_model != nullptr ? m_model->getRotation() : getRotation();
    float raise = 0.0f;
    ambrix::AXCollisionBody* body = nullptr;
    // A depth selects a box, no depth a cylinder. The box is raised by the full scaled height, the
    // cylinder by half of it: with height 50 and a y scale of 2 the box centre lies 100 above the
    // position, the cylinder centre 50.
    if (depth > 0.0f) {
        raise = height * scale.getY();
        body = scene->createBoxBody(position + Vector3(0.0f, raise, 0.0f), turn,
                                    Vector3(radius * scale.getX(), raise, depth * scale.getZ()), kObjectBodyGroup);
    } else {
        // A cylinder has one radius, so the x and z scales are averaged: radius 40 with scales 1
        // and 2 gives 60.
        const float cylinderHeight = height * scale.getY();
        raise = cylinderHeight * 0.5f;
        body = scene->createCylinderBody(position + Vector3(0.0f, raise, 0.0f), turn, cylinderHeight,
                                         radius * (scale.getX() + scale.getZ()) * 0.5f, kObjectBodyGroup);
    }
    if (body == nullptr)
        return;
    // Cancels the raise, so the body's centre and the object's position at its foot stay matched.
    body->setOffset(Vector3(0.0f, -raise, 0.0f));
    m_collisionBody = body;
    m_bodyScene = scene;
}

void FMObject::unloadModelResources() {
    if (!m_modelReady)
        return;
    // Only the fade is put back, to undecided and fully opaque; the model pointer and the body are
    // kept for reloadModelResources.
    m_fadeState = FADE_STATE_UNDECIDED;
    m_fadeMove.setValue(1.0f);
}

void FMObject::reloadModelResources() {
    if (!m_modelReady || m_model == nullptr)
        return;
    const FMStage* stage = FMGlobal::getStage();
    m_model->load(stage != nullptr ? stage->scene : nullptr);
}
