// The visual effect set.
#include "field/effect/FMVisualEffectSet.h"

#include <cmath>

#include "camera/effect/EffectManager.h"
#include "field/effect/FMEffectCore.h"
#include "vxgl/math/Matrix4.h"

namespace {

// Plays a group of effects as one unit with a shared position, rotation and scale. play() creates
// the group's entries through the effect core and keeps each handle with its entry; the setters
// store the new value and recompute it for the kept handles. kill() and stop() give the handles
// up. The manager is fetched anew at each use, so without a core the setters just store their
// value for a later play().
EffectManager* visualEffectManager() {
    FMEffectCore* core = FMEffectCore::getInstance();
    return core != nullptr ? core->getEffectManager() : nullptr;
}

Vector3 componentProduct(const Vector3& a, const Vector3& b) {
    return Vector3(a.getX() * b.getX(), a.getY() * b.getY(), a.getZ() * b.getZ());
}

} // namespace

FMVisualEffectSet::~FMVisualEffectSet() {
    kill();
}

Vector3 FMVisualEffectSet::combineRotation(const Vector3& entryRotation, const Vector3& setRotation) {
    // When all three angles are below the threshold, the set's rotation is returned untouched,
    // without the trip through matrices that could yield different angles for the same turn.
    if (std::fabs(entryRotation.getX()) < kNoEntryRotation &&
        std::fabs(entryRotation.getY()) < kNoEntryRotation &&
        std::fabs(entryRotation.getZ()) < kNoEntryRotation)
        return setRotation;
    // The entry's own turn first, then the set's.
    Matrix4 entry;
    Matrix4 set;
    Matrix4::setEulerAngles(&entry, entryRotation);
    Matrix4::setEulerAngles(&set, setRotation);
    Matrix4 both;
    Matrix4::multiply(&both, entry, set);
    Vector3 angles(0.0f, 0.0f, 0.0f);
    Matrix4::toEulerAngles(&angles, both);
    return angles;
}

Vector3 FMVisualEffectSet::scaledBy(const FMVisualEffectEntry& entry) const {
    return componentProduct(m_scale, entry.scale);
}

void FMVisualEffectSet::play(int32_t group, float value, bool stopFirst, bool noCull) {
    // Without stopFirst the new effects join those already kept, and later moves affect both.
    if (stopFirst)
        stop();
    const FMVisualEffectGroup* entries = getVisualEffectGroup(group);
    FMEffectCore* core = FMEffectCore::getInstance();
    if (entries == nullptr || core == nullptr)
        return;
    for (const FMVisualEffectEntry& entry : *entries) {
        // The depth test of a row is the opposite of the core's flag.
        const int32_t handle = core->create(entry.no, m_position + entry.offset, scaledBy(entry), entry.eLife,
                                            entry.pLife, entry.color, 0, entry.ztest == 0, noCull, value);
        // Failed entries are skipped, so index i in the getters counts the kept effects, not the
        // rows of the group.
        if (handle >= 0)
            m_effects.push_back(Playing{handle, entry});
    }
    // create() takes no rotation, so it is applied afterwards.
    applyRotation();
}

void FMVisualEffectSet::kill() {
    if (EffectManager* effects = visualEffectManager())
        for (const Playing& p : m_effects)
            effects->killEffect(p.handle);
    m_effects.clear();
}

// Fades the effects out where kill() ends them at once. Their handles are dropped right away, so
// they no longer follow the set while fading.
void FMVisualEffectSet::stop() {
    if (EffectManager* effects = visualEffectManager())
        for (const Playing& p : m_effects)
            effects->fadeOutEffect(p.handle);
    m_effects.clear();
}

void FMVisualEffectSet::setRotationY(float radians) {
    m_rotation = Vector3(m_rotation.getX(), radians, m_rotation.getZ());
    applyRotation();
}

void FMVisualEffectSet::setRotation(const Vector3& radians) {
    m_rotation = radians;
    applyRotation();
}

void FMVisualEffectSet::applyRotation() const {
    if (EffectManager* effects = visualEffectManager())
        for (const Playing& p : m_effects)
            effects->setEffectRotation(p.handle, combineRotation(p.entry.rotation, m_rotation));
}

void FMVisualEffectSet::setPosition(const Vector3& position) {
    m_position = position;
    // The offset is added as it is: neither the set's rotation nor its scale changes it.
    if (EffectManager* effects = visualEffectManager())
        for (const Playing& p : m_effects)
            effects->setEffectPosition(p.handle, m_position + p.entry.offset);
}

void FMVisualEffectSet::setScale(const Vector3& scale) {
    m_scale = scale;
    if (EffectManager* effects = visualEffectManager())
        for (const Playing& p : m_effects)
            effects->setEffectScale(p.handle, scaledBy(p.entry));
}

Vector3 FMVisualEffectSet::getEffectPosition(int32_t i) const {
    return inRange(i) ? m_position + m_effects[size_t(i)].entry.offset : Vector3(0.0f, 0.0f, 0.0f);
}

// Gives the entry's own scale without the set's, unlike what setScale() applies.
Vector3 FMVisualEffectSet::getEffectScale(int32_t i) const {
    return inRange(i) ? m_effects[size_t(i)].entry.scale : Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 FMVisualEffectSet::getEffectDirection(int32_t i) const {
    if (!inRange(i))
        return Vector3(0.0f, 0.0f, 0.0f);
    Matrix4 turn;
    Matrix4::setEulerAngles(&turn, combineRotation(m_effects[size_t(i)].entry.rotation, m_rotation));
    // Row 2 is the image of +z.
    const Vector4& forward = turn.row(2);
    return Vector3(forward[0], forward[1], forward[2]);
}
