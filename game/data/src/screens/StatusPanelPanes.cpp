// The status panel's panes by name.
#include "data/screens/StatusPanelPanes.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// Room for the terminator included. The longest name built here, "Gg_graph_gauge_LT_01", has 20
// characters for a two-digit panel.
constexpr size_t kNameBytes = 32;

// A name's position is the index getValue takes, so the order must agree with the VALUE_
// constants. For panel 1 the first entry becomes "Num_hp_01".
constexpr const char* kValueNames[StatusPanelPanes::kValueCount] = {
    "Num_hp_%02d",  "Num_hpmax_%02d",  "Num_mp_%02d",  "Num_mpmax_%02d",  "Num_lv_%02d",
    "Num_atk_%02d", "Num_atk_add_%02d", "Num_def_%02d", "Num_def_add_%02d", "Num_spd_%02d",
    "Num_spd_add_%02d", "Num_lck_%02d", "Num_lck_add_%02d", "Root_status_pc_%02d"};
// Entry 0 is the pane that setGraphVisible switches, so it must stay first.
constexpr const char* kGraphNames[StatusPanelPanes::kGraphCount] = {
    "Null_grw_l_graph_%02d", "Gg_graph_gauge_LT_%02d", "Gg_graph_gauge_RT_%02d", "Gg_graph_gauge_RB_%02d",
    "Gg_graph_gauge_LB_%02d"};

// A zeroed block of pane pointers from the User heap (null when there is no room).
vxgl::scl::CPaneBase** allocateBlock(int32_t count) {
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    const uint64_t bytes = uint64_t(count) * sizeof(vxgl::scl::CPaneBase*);
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
    auto** block = heap != nullptr ? static_cast<vxgl::scl::CPaneBase**>(allocateMemory(bytes, heap, tag)) : nullptr;
    // Slots that are not filled later read as null, which the getters pass on and setVisible
    // accepts.
    for (int32_t i = 0; block != nullptr && i < count; ++i)
        block[i] = nullptr;
    return block;
}

// The heap is looked up again instead of being remembered, so the User heap that gave the block
// must still be the current one.
void freeBlock(vxgl::scl::CPaneBase** block) {
    if (block != nullptr)
        freeMemory(block, getHeapByKind(ambrix::HEAP_KIND_USER));
}

vxgl::scl::CPaneBase* find(ambrix::AXLayout& layout, const char* format, int32_t panel) {
    char name[kNameBytes];
    std::snprintf(name, sizeof(name), format, panel);
    return layout.findPane(name);
}

void setVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    if (pane != nullptr)
        pane->setVisible(visible);
}

// A block that could not be allocated and an index out of range both answer null, so the getters
// work even after a failed allocation.
vxgl::scl::CPaneBase* at(vxgl::scl::CPaneBase** block, int32_t index, int32_t count) {
    return block != nullptr && index >= 0 && index < count ? block[index] : nullptr;
}

} // namespace

// Each block is filled only if its own allocation succeeded, so one failure does not stop the
// other lookups. The panes are looked up once here and the getters read the stored pointers.
StatusPanelPanes::StatusPanelPanes(ambrix::AXLayout& layout, int32_t panel) : m_panel(panel) {
    m_values = allocateBlock(kValueCount);
    m_evaluation = allocateBlock(kEvaluationCount);
    m_graph = allocateBlock(kGraphCount);
    if (m_values != nullptr)
        for (int32_t i = 0; i < kValueCount; ++i)
            m_values[i] = find(layout, kValueNames[i], panel);
    if (m_graph != nullptr)
        for (int32_t i = 0; i < kGraphCount; ++i)
            m_graph[i] = find(layout, kGraphNames[i], panel);
    if (m_evaluation != nullptr) {
        char name[kNameBytes];
        for (int32_t i = 0; i < kEvaluationTextureCount; ++i) {
            // The texture number comes first and the panel second: texture 2 of panel 1 is
            // "Tex_stt_eval_02_01".
            std::snprintf(name, sizeof(name), "Tex_stt_eval_%02d_%02d", i, panel);
            m_evaluation[i] = layout.findPane(name);
        }
        // The attribute root shares the evaluation block, in a slot of its own beside the
        // textures.
        m_evaluation[kEvaluationAttributeRoot] = find(layout, "Root_atr_%02d", panel);
    }
    char name[kNameBytes];
    // The panel number sits inside the tag here, as in "Tag_status_pc01_in", so the name is
    // formatted directly and not through find.
    std::snprintf(name, sizeof(name), "Tag_status_pc%02d_in", panel);
    m_inAnimation = layout.createAnimator(name);
    std::snprintf(name, sizeof(name), "Tag_status_pc%02d_out", panel);
    m_outAnimation = layout.createAnimator(name);
}

// Only the pointer arrays are freed; the panes and the two animators are left alone.
StatusPanelPanes::~StatusPanelPanes() {
    freeBlock(m_values);
    freeBlock(m_evaluation);
    freeBlock(m_graph);
}

// Either animation is enough, and an animator that is null counts as not playing.
bool StatusPanelPanes::isAnimating() const {
    return (m_inAnimation != nullptr && m_inAnimation->isPlaying()) ||
           (m_outAnimation != nullptr && m_outAnimation->isPlaying());
}

void StatusPanelPanes::setPanelVisible(bool visible) { setVisible(getValue(VALUE_PANEL_ROOT), visible); }
void StatusPanelPanes::setGraphVisible(bool visible) { setVisible(getGraph(0), visible); }
void StatusPanelPanes::setAttributeVisible(bool visible) {
    setVisible(getEvaluation(kEvaluationAttributeRoot), visible);
}

vxgl::scl::CPaneBase* StatusPanelPanes::getValue(int32_t index) const { return at(m_values, index, kValueCount); }
vxgl::scl::CPaneBase* StatusPanelPanes::getEvaluation(int32_t index) const {
    return at(m_evaluation, index, kEvaluationCount);
}
vxgl::scl::CPaneBase* StatusPanelPanes::getGraph(int32_t index) const { return at(m_graph, index, kGraphCount); }
