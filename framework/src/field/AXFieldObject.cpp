// Placed field objects: identifiers, collision bodies, fade box and the motion object's playback.
#include "ambrix/field/AXFieldObject.h"

#include <algorithm>
#include <cmath>

#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXFieldObjectSet.h"
#include "ambrix/model/AXLightSet.h"
#include "vxgl/system/Resource.h"

namespace ambrix {

namespace {

// An exact test: it separates entries left at zero, whose step can be skipped, from set ones, so
// even a tiny value counts as set.
bool isZeroTriple(const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// Each axis has to lie strictly inside the limit; one axis outside makes the offset count.
bool isCentredOffset(const Vector3& e) {
    const float limit = AXFieldObject::kCentredOffset;
    return std::fabs(e[0]) < limit && std::fabs(e[1]) < limit && std::fabs(e[2]) < limit;
}

} // namespace

AXFieldObject::AXFieldObject() = default;

// Gives back the one reference held for each collision file. The bodies came from the collision
// scene and are only forgotten here, not destroyed.
AXFieldObject::~AXFieldObject() {
    for (vxgl::CResource* file : m_collisionResources)
        if (file != nullptr)
            file->release();
    m_collisionResources.clear();
    m_collisionBodies.clear();
}

// Fade states 0 and 4 count as visible whatever the base says; in other states the base decides.
bool AXFieldObject::isVisible() { return m_fadeState == 0 || m_fadeState == 4 || AXModelBase::isVisible(); }

// One flag switches off shadow and light casting together. The no-culling flag works only for
// casting objects: with both flags set, no cull flag is added.
void AXFieldObject::applyPlacementOptions(uint32_t flags) {
    const bool casts = (flags & kPlacementNoShadow) == 0;
    m_castsShadow = casts;
    m_castsLight = casts;
    if (casts && (flags & kPlacementNoCulling) != 0)
        addCullFlags(2);
}

// Sets up to two lights, measured from the object's placed position. When fewer are found, the
// parameters of the unused slot keep their former values.
void AXFieldObject::updateForField(const AXLightSet* lights) {
    if (lights == nullptr)
        return;
    const AXPointLight* nearest[2] = {nullptr, nullptr};
    lights->selectNearestPointLights(getLayers().layers[0].translation, &nearest[0], &nearest[1]);
    for (int i = 0; i < 2; ++i) {
        const AXPointLight* light = nearest[i];
        if (light == nullptr)
            continue;
        const auto& names = AXFieldObjectSet::kLightParameterNames[i];
        setParameterVector4(names[0], Vector4(light->position.x(), light->position.y(), light->position.z(), 0.0f));
        setParameterVector4(names[1], light->attenuation);
        // The field-object shaders take the light's second colour (the data's "ambient") as its colour.
        setParameterVector4(names[2], light->secondColor);
    }
}

// Packs the pair into one number, so group 2 with index 5 gives 131077. AXFieldObjectSet::groupKey
// must use the same formula, as objects are filed under this key and looked up by that one.
int32_t AXFieldObject::getIdKey() const {
    if (m_idGroup < 0)
        return -1;
    return int32_t(m_idGroup) * 65536 + int32_t(m_idIndex);
}

// Combines the object's rotation r, position p and scale s with six floats for this body: Euler
// angles first, then an offset. The body's position and rotation on entry are inputs, so a second
// call on the same body would add the placement again.
void AXFieldObject::placeBody(AXCollisionBody* body, const Quaternion& r, const Vector3& p, float s,
                              const float entry[6]) {
    const Vector3 e = body->getPosition();
    Quaternion g = body->getRotation();
    Vector3 h(0.0f, 0.0f, 0.0f);
    if (!isZeroTriple(entry + 3)) {
        // The offset is given in the object's own space. With no rotation and a scale of 2, (1, 0,
        // 0) moves the body by (2, 0, 0).
        rotateByQuaternion(&h, r, Vector3(entry[3], entry[4], entry[5]));
        h *= s;
    }
    if (!isZeroTriple(entry)) {
        Quaternion own;
        Quaternion::setEulerAngles(&own, Vector3(entry[0], entry[1], entry[2]));
        // The second operand is a copy because g is also where the result goes.
        Quaternion::multiply(&g, own, Quaternion(g));
    }
    Quaternion placed;
    Quaternion::multiply(&placed, r, g);
    Quaternion::normalize(&g, placed);
    body->setRotation(g);
    Vector3 position = p + h;
    // A body that sits off its origin has that offset turned and scaled too: p (10, 0, 0), e (0,
    // 1, 0) and s 2 without rotation end at (10, 2, 0).
    if (!isCentredOffset(e)) {
        Vector3 turned;
        rotateByQuaternion(&turned, g, e * s);
        position = position + turned;
    }
    body->setPosition(position);
    body->setScale(s);
}

// Takes over one reference for each file, so the caller must add it beforehand. This holds even
// where no scene, no data or no body comes of it; the destructor releases them.
void AXFieldObject::createCollisionBodies(const std::vector<CollisionFile>& files,
                                          const std::vector<float>& placements, AXCollisionScene* scene,
                                          uint64_t group) {
    const AXCharacterMatrix& layer = m_transforms[0];
    Quaternion r;
    Quaternion::setEulerAngles(&r, layer.rotation);
    const Vector3 p = layer.translation;
    // Bodies take a single scale, so the X scale stands for the three axes.
    const float s = layer.scale[0];
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].resource != nullptr)
            m_collisionResources.push_back(files[i].resource);
        if (scene == nullptr || files[i].data == nullptr)
            continue;
        AXCollisionBody* body = scene->createObjectBody(files[i].data, files[i].size, group);
        if (body == nullptr)
            continue;
        // File 1 reads floats 6 to 11. Values past the end of the list stay 0, meaning no extra
        // turn or offset.
        float entry[6] = {};
        for (size_t k = 0; k < 6 && i * 6 + k < placements.size(); ++k)
            entry[k] = placements[i * 6 + k];
        // Placed before it enters the grid, so that the grid receives it at its final position.
        placeBody(body, r, p, s, entry);
        m_collisionBodies.push_back(body);
        scene->addToGrid(body);
    }
}

// Removes the pointer only; the body itself is left as it is. False means the body is not one of
// this object's.
bool AXFieldObject::dropCollisionBody(AXCollisionBody* body) {
    const auto found = std::find(m_collisionBodies.begin(), m_collisionBodies.end(), body);
    if (found == m_collisionBodies.end())
        return false;
    m_collisionBodies.erase(found);
    return true;
}

void AXFieldObject::setShown(bool shown) {
    setVisible(shown, nullptr);
    for (AXCollisionBody* body : m_collisionBodies)
        body->setMask(shown ? kShownMask : kHiddenMask);
}

// Widens a copy of the box in X and Z and leaves its height alone. The copy does not follow later
// changes of m_bounds, so this has to run after the model is loaded.
void AXFieldObject::computeFadeBounds() {
    m_fadeBounds = m_bounds;
    m_fadeBounds.halfExtents[0] *= kFadeBoundsScale;
    m_fadeBounds.halfExtents[2] *= kFadeBoundsScale;
    m_fadeBoundsValid = true;
}

// ---- with motion ----

AXFieldObjectMotion::AXFieldObjectMotion() { m_isMotionObject = 1; }

// Equal start and end hold the pose at that time. The stored range is untouched, so replayMotion
// goes back to it.
void AXFieldObjectMotion::showFrame(float time) {
    AXCharacterBase::playMotion(0, 0.0f, time, time, m_motionLoop != 0, m_motionSpeed);
}

void AXFieldObjectMotion::playMotion(float start, float end, float speed, bool loop) {
    m_motionStart = start;
    m_motionEnd = end;
    m_motionSpeed = speed;
    m_motionLoop = loop ? 1 : 0;
    replayMotion();
}

void AXFieldObjectMotion::replayMotion() {
    AXCharacterBase::playMotion(0, 0.0f, m_motionStart, m_motionEnd, m_motionLoop != 0, m_motionSpeed);
}

// Only stores the range; replayMotion starts it. A negative start becomes 0 and a negative end the
// length of motion 0, so the motion must have been added before.
void AXFieldObjectMotion::setMotionRange(float start, float end, float speed, uint8_t flag, bool loop) {
    m_motionStart = start < 0.0f ? 0.0f : start;
    m_motionEnd = end < 0.0f ? m_motion.getMotionLength(0) : end;
    m_motionSpeed = speed;
    m_motionFlag = flag;
    m_motionLoop = loop ? 1 : 0;
}

// Scales node 1's translation axis by axis with the object's scale. On false, out is left
// untouched.
bool AXFieldObjectMotion::rootPosition(Vector3& out) const {
    const Matrix4* node = getNodeWorldMatrix(1);
    if (node == nullptr)
        return false;
    const Vector3 t = node->translation();
    const Vector3& scale = m_transforms[0].scale;
    out = Vector3(t[0] * scale[0], t[1] * scale[1], t[2] * scale[2]);
    return true;
}

void AXFieldObjectMotion::captureRootOrigin() {
    Vector3 root;
    if (rootPosition(root))
        m_rootOrigin = Vector4(root[0], root[1], root[2], 0.0f);
}

void AXFieldObjectMotion::animateIfActive(float dt) {
    AXModelBase::animateIfActive(dt);
    if (m_color[3] == 0.0f)
        return;
    Vector3 root;
    if (!rootPosition(root))
        return;
    // Worked out from the resting centre, not the last frame's, so errors do not add up: centre 5,
    // origin 1 and root 4 give 8.
    for (int i = 0; i < 3; ++i)
        m_bounds.centre[i] = m_boundsCentre[i] + (root[i] - m_rootOrigin[i]);
}

void AXFieldObjectMotion::refresh() {
    AXModelBase::refresh();
    // Taken after the base's refresh, so that the centre it leaves becomes the new resting centre
    // for animateIfActive.
    m_boundsCentre = m_bounds.centre;
}

// Shifts a copy of the box by the distance the culling box has travelled from its resting centre,
// so both stay together.
AXModelBase::CornerBox AXFieldObjectMotion::hook23(const CornerBox& box) {
    CornerBox moved = box;
    for (int i = 0; i < 3; ++i) {
        const float shift = m_bounds.centre[i] - m_boundsCentre[i];
        moved.minimum[i] += shift;
        moved.maximum[i] += shift;
    }
    return moved;
}

} // namespace ambrix
