// The visual effect set.
#include "field/FMVisualEffectSet.h"

#include <cmath>

#include "camera/effect/EffectManager.h"
#include "field/FMEffectCore.h"

namespace {

// Plays a group of visual effects as one object that can be moved, turned and scaled together.
// play() creates an effect for each entry of the group and stores its handle and entry at the same
// index of two parallel lists, which must grow and shrink together. The setters change the shared
// transform and then place every effect again through placeEffect(), which combines that transform
// with the entry's own offset, rotation and scale.
EffectManager* visualEffectManager() {
    FMEffectCore* core = FMEffectCore::getInstance();
    return core != nullptr ? core->getEffectManager() : nullptr;
}

// v turned about the vertical axis by yaw radians (+z turns toward +x).
Vector3 turnedAboutY(const Vector3& v, float yaw) {
    // For example, (0, 0, 1) with a yaw of pi/2 gives c = 0 and s = 1, so the result is (1, 0, 0);
    // y passes through unchanged.
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    return Vector3(c * v.getX() + s * v.getZ(), v.getY(), c * v.getZ() - s * v.getX());
}

} // namespace

FMVisualEffectSet::~FMVisualEffectSet() { killAll(); }

bool FMVisualEffectSet::play(int32_t effectId, float scale, bool stopFirst, bool alternate) {
    // The old effects are stopped before the group is looked up, so they end even when this call
    // then returns false.
    if (stopFirst)
        killAll();
    m_alternate = alternate;
    const FMVisualEffectGroup* group = getVisualEffectGroup(effectId);
    FMEffectCore* core = FMEffectCore::getInstance();
    if (group == nullptr || core == nullptr || core->getEffectManager() == nullptr)
        return false;
    // A zero or negative scale falls back to 1 instead of collapsing or mirroring the effects.
    m_playScale = scale > 0.0f ? scale : 1.0f;
    bool made = false;
    for (const FMVisualEffectEntry& entry : *group) {
        const int32_t handle = core->create(entry.no, m_position, entry.scale, entry.eLife, entry.pLife, entry.color,
                                            0, entry.ztest != 0, false, 0.0f);
        // An entry that could not be created is left out of both lists, so node numbers count the
        // created effects and can differ from the entry's position in the group.
        if (handle == -1)
            continue;
        m_handles.push_back(handle);
        m_entries.push_back(entry);
        // create() received only the set's bare position, so the offset, rotation and play scale
        // are applied here, once the handle and entry are both stored.
        placeEffect(m_handles.size() - 1);
        made = true;
    }
    return made;
}

void FMVisualEffectSet::killAll() {
    if (EffectManager* effects = visualEffectManager())
        for (int32_t handle : m_handles)
            effects->killEffect(handle);
    // The handles are dropped even when no effect manager exists to kill them, so later calls
    // cannot use stale ones.
    forgetAll();
}

void FMVisualEffectSet::forgetAll() {
    m_handles.clear();
    m_entries.clear();
}

void FMVisualEffectSet::setPosition(const Vector3& position) {
    m_position = position;
    placeAll();
}

void FMVisualEffectSet::setRotationY(float radians) {
    m_rotation = Vector3(0.0f, radians, 0.0f);
    placeAll();
}

void FMVisualEffectSet::setRotation(const Vector3& radians) {
    m_rotation = radians;
    placeAll();
}

void FMVisualEffectSet::setScale(const Vector3& scale) {
    m_scale = scale;
    placeAll();
}

void FMVisualEffectSet::placeEffect(size_t index) const {
    EffectManager* effects = visualEffectManager();
    if (effects == nullptr || index >= m_handles.size())
        return;
    const FMVisualEffectEntry& entry = m_entries[index];
    // The offset is scaled before it is turned. With offset (0, 0, 2), a z scale of 3 and a yaw of
    // pi/2, it becomes (0, 0, 6) and then (6, 0, 0), which is added to the set's position.
    const Vector3 offset(entry.offset.getX() * m_scale.getX(), entry.offset.getY() * m_scale.getY(),
                         entry.offset.getZ() * m_scale.getZ());
    const int32_t handle = m_handles[index];
    effects->setEffectPosition(handle, m_position + turnedAboutY(offset, m_rotation.getY()));
    effects->setEffectRotation(handle, m_rotation + entry.rotation);
    effects->setEffectScale(handle, Vector3(entry.scale.getX() * m_scale.getX() * m_playScale,
                                            entry.scale.getY() * m_scale.getY() * m_playScale,
                                            entry.scale.getZ() * m_scale.getZ() * m_playScale));
}

void FMVisualEffectSet::placeAll() const {
    for (size_t i = 0; i < m_handles.size(); ++i)
        placeEffect(i);
}

Vector3 FMVisualEffectSet::getNodePosition(int32_t node) const {
    Vector3 out(0.0f);
    EffectManager* effects = visualEffectManager();
    // A missing manager, a node out of range and a failed position query all give the zero vector,
    // so callers cannot tell these apart from an effect at the origin.
    if (effects != nullptr && node >= 0 && size_t(node) < m_handles.size() &&
        !effects->getEffectPosition(out, m_handles[size_t(node)]))
        out = Vector3(0.0f);
    return out;
}

Vector3 FMVisualEffectSet::getNodeDirection(int32_t node) const {
    if (node < 0 || size_t(node) >= m_handles.size())
        return Vector3(0.0f);
    return turnedAboutY(Vector3(0.0f, 0.0f, 1.0f), m_rotation.getY() + m_entries[size_t(node)].rotation.getY());
}
