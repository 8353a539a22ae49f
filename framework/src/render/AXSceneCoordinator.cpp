// The render manager's scene coordinators.
#include "ambrix/render/AXSceneCoordinator.h"

#include <algorithm>
#include <string>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/system/StandInLog.h"

namespace ambrix {

// One draw group's fixed states. alphaTest -1 and cull 0 leave the caller's value; the "after"
// fields are set once the sets are drawn (0: nothing).
struct AXSceneCoordinator::StateRow {
    int32_t partition;
    bool depthWrite;
    int32_t alphaTest;
    bool blend;
    uint32_t blendWord;
    uint32_t cull;
    bool override;
    uint32_t afterCull;
    uint32_t afterBlendWord;
};

namespace {

using Row = AXSceneCoordinator::StateRow;
constexpr uint32_t kLessEqual = 3;
constexpr uint32_t kCullBack = 2;
constexpr uint32_t kCullFront = 3;
constexpr uint32_t kAlpha = AXSceneCoordinator::kBlendAlpha;
constexpr uint32_t kAdd = AXSceneCoordinator::kBlendAdd;
constexpr uint32_t kSub = AXSceneCoordinator::kBlendSubtract;

//                        part  dwrite atest blend word    cull        ovr    after cull  after blend
constexpr Row kO0 = {0, true, 1, false, kAlpha, 0, true, 0, 0};
constexpr Row kO1 = {0, false, 1, false, kAlpha, 0, true, 0, 0};
constexpr Row kO2 = {1, false, -1, true, kAlpha, 0, true, 0, 0};
constexpr Row kO3 = {0, true, 1, true, kAlpha, kCullFront, true, kCullBack, 0};
constexpr Row kO4 = {1, false, 0, true, kAlpha, kCullFront, true, 0, 0};
constexpr Row kOW = {1, true, -1, true, kAlpha, 0, true, 0, 0};
constexpr Row kA0 = {0, false, 0, true, kAdd, 0, true, 0, 0};
constexpr Row kA2 = {1, false, 0, true, kAdd, 0, true, 0, 0};
constexpr Row kS0 = {0, false, 0, true, kSub, 0, true, 0, kAlpha};
constexpr Row kS2 = {1, false, 0, true, kSub, 0, true, 0, kAlpha};
constexpr Row kZ0 = {0, true, 1, false, kAlpha, kCullBack, false, 0, 0};
constexpr Row kN0 = {0, true, 1, false, kAlpha, 0, true, 0, 0};
constexpr Row kN2 = {1, false, 0, true, kAlpha, 0, true, 0, 0};

// The row of a kind's group; null: the group does nothing for that kind (the depth-sorted group 2
// has its own walk).
const Row* rowOf(SceneCoordinatorKind kind, int32_t group) {
    switch (kind) {
    case SceneCoordinatorKind::Opaque: {
        static const Row* const rows[5] = {&kO0, &kO1, &kO2, &kO3, &kO4};
        return group >= 0 && group < 5 ? rows[group] : nullptr;
    }
    case SceneCoordinatorKind::AlphaAdd:
        return group == 0 ? &kA0 : group == 2 ? &kA2 : nullptr;
    case SceneCoordinatorKind::AlphaSub:
        return group == 0 ? &kS0 : group == 2 ? &kS2 : nullptr;
    case SceneCoordinatorKind::SemiTransZSort:
        return group == 0 ? &kZ0 : nullptr;
    case SceneCoordinatorKind::Normal:
        return group == 0 ? &kN0 : group == 2 ? &kN2 : nullptr;
    case SceneCoordinatorKind::ShadowMap:
        return nullptr;
    }
    return nullptr;
}

// The slot shader of an entry, as the scene's list drawing finds it.
vxgl::CShader* shaderOfEntry(const vxgl::CScene& scene, const vxgl::S_SG_PRIMITIVE_ENTRY& entry) {
    const int64_t slot = int64_t(scene.getSelectColumn()) +
                         int64_t(scene.getSelectRow()) * (int64_t(entry.record->keyBias) + entry.primitive->materialKey);
    if (slot < 0 || slot > int64_t(vxgl::CScene::kBoundSlot))
        return nullptr;
    return scene.getShader(uint32_t(slot));
}

bool isEmpty(const vxgl::S_SG_PRIMITIVE_ENTRY& entry) {
    return entry.record == nullptr || entry.primitive == nullptr;
}

} // namespace

void AXSceneCoordinator::setPrimitiveSets(std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> first,
                                          std::vector<vxgl::S_SG_PRIMITIVE_ENTRY> second) {
    m_partitions[0] = std::move(first);
    m_partitions[1] = std::move(second);
}

void AXSceneCoordinator::setWindow(int32_t partition, uint32_t start, uint32_t length) {
    m_windowStart[partition & 1] = start;
    m_windowLength[partition & 1] = length;
}

uint32_t AXSceneCoordinator::windowCount(int32_t partition) const {
    const int32_t p = partition & 1;
    const uint32_t size = uint32_t(m_partitions[p].size());
    if (m_windowStart[p] >= size)
        return 0;
    return std::min(size - m_windowStart[p], m_windowLength[p]);
}

void AXSceneCoordinator::drawRow(vxgl::CScene* scene, const Row& row, const S_AX_DRAW_GROUP_OVERRIDE* override) {
    if (scene == nullptr)
        return;
    vxgl::CDX11SynergisticGraphicsContext* context = scene->getContext();
    const uint32_t count = windowCount(row.partition);
    if (context == nullptr || count == 0)
        return;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kLessEqual);
    context->setDepthWriteEnable(row.depthWrite);
    if (row.alphaTest >= 0)
        context->setAlphaTestEnable(row.alphaTest != 0);
    context->setBlendEnable(0, row.blend);
    context->setBlendMode(row.blendWord);
    if (row.cull != 0)
        context->setCullMode(row.cull);
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    state.pass = row.partition;
    if (row.override && override != nullptr && override->blendWord >= 0)
        context->setBlendMode(uint32_t(override->blendWord));
    scene->drawPrimitiveList(count, m_partitions[row.partition].data() + m_windowStart[row.partition], state, false);
    if (row.afterCull != 0)
        context->setCullMode(row.afterCull);
    if (row.afterBlendWord != 0)
        context->setBlendMode(row.afterBlendWord);
}

void AXSceneCoordinator::drawNumberedGroup(vxgl::CScene* scene, int32_t group,
                                           const S_AX_DRAW_GROUP_OVERRIDE* override) {
    if (m_kind == SceneCoordinatorKind::SemiTransZSort && group == 2) {
        drawSortedPrimSets(scene);
        return;
    }
    if (const Row* row = rowOf(m_kind, group))
        drawRow(scene, *row, override);
}

void AXSceneCoordinator::drawGroup0(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* o) { drawNumberedGroup(scene, 0, o); }
void AXSceneCoordinator::drawGroup1(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* o) { drawNumberedGroup(scene, 1, o); }
void AXSceneCoordinator::drawGroup2(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* o) { drawNumberedGroup(scene, 2, o); }
void AXSceneCoordinator::drawGroup3(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* o) { drawNumberedGroup(scene, 3, o); }
void AXSceneCoordinator::drawGroup4(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* o) { drawNumberedGroup(scene, 4, o); }

void AXSceneCoordinator::drawTranslucentWithDepthWrite(vxgl::CScene* scene, const S_AX_DRAW_GROUP_OVERRIDE* override) {
    if (m_kind == SceneCoordinatorKind::Opaque)
        drawRow(scene, kOW, override);
}

void AXSceneCoordinator::coordinatePartitions(vxgl::CScene* scene) {
    if (m_kind != SceneCoordinatorKind::ShadowMap) {
        drawGroup0(scene, nullptr);
        drawGroup2(scene, nullptr);
        return;
    }
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    const uint32_t count = windowCount(0);
    if (context == nullptr || count == 0)
        return;
    // Depth function and depth writes stay as the shadow pass set them.
    context->setAlphaTestEnable(true);
    context->setBlendEnable(0, false);
    context->setDepthTestEnable(true);
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    state.pass = 0;
    scene->drawPrimitiveList(count, m_partitions[0].data() + m_windowStart[0], state, false);
}

void AXSceneCoordinator::applySemiTransState(vxgl::CDX11SynergisticGraphicsContext* context, int32_t kind,
                                             bool fieldDepthWrite) {
    if (context == nullptr || kind < 0 || kind > 5)
        return;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kLessEqual);
    context->setBlendEnable(0, true);
    context->setCullMode(kCullBack);
    switch (kind) {
    case 0:
        context->setDepthWriteEnable(true);
        context->setAlphaTestEnable(true);
        context->setBlendMode(kAlpha);
        break;
    case 1:
    case 4:
        context->setDepthWriteEnable(false);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kAdd);
        break;
    case 2:
    case 5:
        context->setDepthWriteEnable(false);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kSub);
        break;
    default:
        context->setDepthWriteEnable(fieldDepthWrite);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kAlpha);
        break;
    }
}

void AXSceneCoordinator::beginSemiTransRun(vxgl::CScene* scene, int32_t kind) {
    applySemiTransState(scene != nullptr ? scene->getContext() : nullptr, kind,
                        m_semiTransHost != nullptr && m_semiTransHost->writesFieldSemiTransDepth());
    if (kind >= 0 && kind <= 2) {
        if (m_blockState != 2) {
            if (m_semiTransHost != nullptr)
                m_semiTransHost->loadCharacterParameters();
            m_blockState = 2;
        }
    } else if (m_blockState != 1) {
        if (m_semiTransHost != nullptr)
            m_semiTransHost->loadFieldParameters();
        m_blockState = 1;
    }
    if (m_semiTransHost != nullptr)
        m_semiTransHost->beginRunScene(scene);
}

void AXSceneCoordinator::endSemiTransRun(vxgl::CScene* scene) {
    if (m_semiTransHost != nullptr)
        m_semiTransHost->endRunScene(scene);
}

void AXSceneCoordinator::drawSortedPrimSets(vxgl::CScene* scene) {
    m_blockState = 0;
    const uint32_t count = windowCount(1);
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    if (context == nullptr || count == 0)
        return;
    const uint32_t entryCull = context->getRecordCache().cullMode;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kLessEqual);
    context->setDepthWriteEnable(false);
    context->setAlphaTestEnable(false);
    context->setBlendEnable(0, true);
    context->setBlendMode(kAlpha);
    context->setCullMode(kCullBack);
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    state.pass = 1;
    const vxgl::S_SG_PRIMITIVE_ENTRY* window = m_partitions[1].data() + m_windowStart[1];
    uint32_t i = 0;
    while (i < count) {
        if (isEmpty(window[i])) {
            ++i;
            continue;
        }
        vxgl::CShader* shader = shaderOfEntry(*scene, window[i]);
        uint32_t stop = i + 1;
        while (stop < count && (isEmpty(window[stop]) || shaderOfEntry(*scene, window[stop]) == shader))
            ++stop;
        // The semi-transparency kind sits in the low four bits of the object's draw flags.
        beginSemiTransRun(scene, int32_t(window[i].record->flags & 0xF));
        scene->drawPrimitiveList(stop - i, window + i, state, false);
        endSemiTransRun(scene);
        i = stop;
    }
    context->setCullMode(entryCull);
}

bool AXSceneCoordinator::setup(uint32_t keySlots, uint32_t capacity, uint32_t limit) {
    if (capacity == 0 || limit == 0)
        return false;
    m_keySlots = keySlots;
    m_capacity = capacity;
    m_limit = limit;
    m_entries.clear();
    m_entries.reserve(capacity);
    setWindow(0, 0, capacity);
    setWindow(1, 0, capacity);
    return true;
}

void AXSceneCoordinator::releaseBuffers() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_keySlots = m_capacity = m_limit = 0;
    for (std::vector<vxgl::S_SG_PRIMITIVE_ENTRY>& partition : m_partitions)
        partition.clear();
    setWindow(0, 0, 0);
    setWindow(1, 0, 0);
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
    case SceneCoordinatorKind::Normal:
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
    // The pass's group of the partitioned sets: opaque is draw group 0, blend 2, outline 3.
    drawNumberedGroup(scene, group == kGroupOutline ? 3 : group, nullptr);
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
    coordinatePartitions(scene);
    return int32_t(drawn.size());
}

const std::vector<const void*>& AXSceneCoordinator::getDrawn(int32_t group) const {
    static const std::vector<const void*> kNone;
    return group >= 0 && group <= kGroupOutline ? m_drawn[group] : kNone;
}

} // namespace ambrix
