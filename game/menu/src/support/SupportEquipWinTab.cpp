// The party tabs of the support equipment screen.
#include "menu/support/SupportEquipWinTab.h"

#include "SupportEquipSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "menu/support/SupportEquipScreen.h"
#include "screenlayout/PaneBase.h"

using namespace support_steps;

SupportEquipWinTab::~SupportEquipWinTab() {
    ambrix::deleteLayout(m_layout);
}

void SupportEquipWinTab::initialize() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout == nullptr)
        return;
    m_layout->load("99_cmn_listchange");
    m_root = findPane(m_layout, "Root_listchange");
    m_in = createAnimator(m_layout, "Tag_tab_pc_in");
    m_out = createAnimator(m_layout, "Tag_tab_pc_out");
    // An animator's place in m_tabs is its team number, so team 2 has Tag_tab_pc_02_on; select()
    // and isAnimating() index by it.
    for (int32_t i = 0; i < support_team::kTeamCount; ++i)
        m_tabs.push_back(createAnimator(m_layout, Name("Tag_tab_pc_%02d_on", i)));
    if (m_root != nullptr && m_owner != nullptr)
        m_root->setPosition(m_owner->getListChangePosition());
}

void SupportEquipWinTab::open() {
    replay(m_in);
    m_state = kOpening;
}

// An index without a tab is ignored, as is any index before initialize() has filled m_tabs.
// m_state holds one step at a time, so selecting during the opening makes isAnimating() follow the
// tab's animation instead.
void SupportEquipWinTab::select(int32_t index) {
    if (index < 0 || size_t(index) >= m_tabs.size())
        return;
    replay(m_tabs[size_t(index)]);
    m_state = kSelecting;
    m_selected = index;
}

void SupportEquipWinTab::close() {
    replay(m_out);
    m_state = kClosing;
}

// Only the animator of the step started last is asked. Once it has stopped, this call itself sets
// kIdle, so later calls return early until a new step starts.
bool SupportEquipWinTab::isAnimating() const {
    const vxgl::scl::CAnimatorBase* animator = nullptr;
    switch (m_state) {
    case kOpening:
        animator = m_in;
        break;
    case kSelecting:
        animator =
            m_selected >= 0 && size_t(m_selected) < m_tabs.size() ? m_tabs[size_t(m_selected)] : nullptr;
        break;
    case kClosing:
        animator = m_out;
        break;
    default:
        return false;
    }
    if (isPlaying(animator))
        return true;
    m_state = kIdle;
    return false;
}

void SupportEquipWinTab::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void SupportEquipWinTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
