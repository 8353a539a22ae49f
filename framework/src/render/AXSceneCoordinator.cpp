// The render manager's scene coordinators.
#include "ambrix/render/AXSceneCoordinator.h"

#include <algorithm>
#include <string>

#include "vxgl/system/StandInLog.h"

namespace ambrix {

bool AXSceneCoordinator::setup(uint32_t keySlots, uint32_t capacity, uint32_t limit) {
    if (capacity == 0 || limit == 0)
        return false;
    m_keySlots = keySlots;
    m_capacity = capacity;
    m_limit = limit;
    m_entries.clear();
    m_entries.reserve(capacity);
    return true;
}

void AXSceneCoordinator::releaseBuffers() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_keySlots = m_capacity = m_limit = 0;
}

void AXSceneCoordinator::beginFrame() {
    m_entries.clear();
    m_dropped = 0;
}

bool AXSceneCoordinator::add(const void* model, float distance, bool semiTransparent, int32_t priority,
                             uint32_t flags) {
    if (model == nullptr || m_limit == 0)
        return false;
    if (m_entries.size() >= m_limit) {
        ++m_dropped;
        return false;
    }
    m_entries.push_back({model, distance, semiTransparent, priority, flags});
    return true;
}

void AXSceneCoordinator::finish(bool depthSort) {
    if (depthSort) {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const SceneCoordinatorEntry& a, const SceneCoordinatorEntry& b) { return a.distance > b.distance; });
        return;
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SceneCoordinatorEntry& a, const SceneCoordinatorEntry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.distance < b.distance;
    });
}

bool AXSceneCoordinator::takes(const SceneCoordinatorEntry& entry, int32_t group) const {
    switch (m_kind) {
    case SceneCoordinatorKind::Opaque:
        // Opaque sets draw in the opaque and outline groups; sets that became semi-transparent
        // (their colour's alpha below 1) wait for the blend group.
        return group == kGroupBlend ? entry.semiTransparent : !entry.semiTransparent;
    case SceneCoordinatorKind::AlphaAdd:
    case SceneCoordinatorKind::AlphaSub:
        return group == kGroupBlend;
    case SceneCoordinatorKind::SemiTransZSort:
        // The opaque sets handed over in the depth-sorted order mode are drawn here only once they
        // are semi-transparent; the opaque pass drew the others.
        return group == kGroupBlend && (entry.semiTransparent || (entry.flags & kOwnGroupEntry) != 0);
    case SceneCoordinatorKind::ShadowMap:
        return false;
    }
    return false;
}

void AXSceneCoordinator::draw(const std::vector<const void*>& objects) {
    vxgl::standInLog().add("coordinator(" + m_name + ").draw(" + std::to_string(objects.size()) + ")");
}

int32_t AXSceneCoordinator::drawGroup(vxgl::CScene* scene, int32_t group) {
    if (group < 0 || group > kGroupOutline)
        return 0;
    std::vector<const void*>& drawn = m_drawn[group];
    drawn.clear();
    if (scene == nullptr)
        return 0;
    for (const SceneCoordinatorEntry& entry : m_entries)
        if (takes(entry, group))
            drawn.push_back(entry.model);
    if (!drawn.empty())
        vxgl::standInLog().add("coordinator(" + getName() + ").drawGroup" + std::to_string(group) + "(" +
                               std::to_string(drawn.size()) + ")");
    return int32_t(drawn.size());
}

int32_t AXSceneCoordinator::coordinate(vxgl::CScene* scene) {
    std::vector<const void*>& drawn = m_drawn[0];
    drawn.clear();
    if (scene == nullptr || m_kind != SceneCoordinatorKind::ShadowMap)
        return 0;
    for (const SceneCoordinatorEntry& entry : m_entries)
        drawn.push_back(entry.model);
    if (!drawn.empty())
        vxgl::standInLog().add("coordinator(" + getName() + ").coordinate(" + std::to_string(drawn.size()) + ")");
    return int32_t(drawn.size());
}

const std::vector<const void*>& AXSceneCoordinator::getDrawn(int32_t group) const {
    static const std::vector<const void*> kNone;
    return group >= 0 && group <= kGroupOutline ? m_drawn[group] : kNone;
}

} // namespace ambrix
