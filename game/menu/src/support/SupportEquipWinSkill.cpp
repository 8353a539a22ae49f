// The support skill slot of the support equipment screen.
#include "menu/support/SupportEquipWinSkill.h"

#include "SupportEquipSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "data/screens/LayoutList.h"
#include "data/battle/SkillData.h"
#include "data/battle/SupportMember.h"
#include "menu/support/SupportEquipTeamView.h"

using namespace support_steps;

namespace {

// The type pictures by skill type (attack, defence, support, technique).
constexpr const char* kSkillTypePictures[] = {"29_grw_skill_atk", "29_grw_skill_def", "29_grw_skill_spt",
                                              "29_grw_skill_tec"};

} // namespace

SupportEquipWinSkill::~SupportEquipWinSkill() {
    // The list goes before the two layouts it was made from.
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_itemLayout);
    ambrix::deleteLayout(m_slotLayout);
}

// Builds a list of a single item, so item 0 is the slot, and its layout is where the panes and
// animators used later are looked up. If a layout or the list can't be created, those members are
// left as they were.
void SupportEquipWinSkill::initialize() {
    m_slotLayout = ambrix::AXLayout::create();
    m_itemLayout = ambrix::AXLayout::create();
    if (m_slotLayout == nullptr || m_itemLayout == nullptr)
        return;
    m_slotLayout->load("29_growth_SL_00");
    m_slotLayout->loadExternal("x0_cmn_skl_icon");
    m_itemLayout->load("13_formation_VL_01");
    m_list = ambrix::AXLayoutList::create(m_slotLayout, m_itemLayout);
    if (m_list == nullptr)
        return;
    m_list->setItemCount(1);
    ambrix::AXLayout* item = m_list->getItemLayout(0);
    m_root = findPane(item, "Root_growth_slot_00");
    m_icon = findPane(item, "Tex_icn_skill_00");
    m_name = findPane(item, "Txt_skill_name_00");
    m_type = findPane(item, "Tex_grw_skill_00");
    m_open = createAnimator(item, "Tag_growth_slot2_form_in");
    m_close = createAnimator(item, "Tag_growth_slot2_form_out");
    setVisible(m_root, true);
}

ambrix::AXLayout* SupportEquipWinSkill::getItemLayout() const {
    return m_list != nullptr ? m_list->getItemLayout(0) : nullptr;
}

// Fills the slot with the support skill of the member under the owner's cursor. update() does not
// call this, so it has to be called again after the cursor moves for the slot to follow.
void SupportEquipWinSkill::refresh() {
    // A missing owner gives -1, which is handled like a cursor without a member.
    const int32_t m = m_owner != nullptr ? m_owner->getCursorMember() : -1;
    ambrix::AXLayout* item = getItemLayout();
    if (!SupportMember::isValid(m)) {
        // Without a member under the cursor the slot shows no skill.
        m_shownSkill = -1;
        setPaneTextId(m_name, -1);
        return;
    }
    // Support skills lie in one run in member order, so member 4 has the skill kFirstSupportSkill
    // + 4.
    const int32_t id = kFirstSupportSkill + m;
    // Noted before the record is looked up, so it holds the id even when no record is found and
    // the name is reset.
    m_shownSkill = id;
    const SkillData* skills = SkillData::getInstance();
    const SkillRecord* skill = skills != nullptr ? skills->getSkill(id) : nullptr;
    if (skill == nullptr) {
        setPaneTextId(m_name, -1);
        return;
    }
    const LayoutList* lists = LayoutList::getInstance();
    // The record holds an icon number, which the layout lists turn into a path. When there is no
    // list or no path for it, the picture stays as it was.
    if (const char* icon = lists != nullptr ? lists->findPath("skill_icon", skill->icon) : nullptr)
        setPaneTexture(item, m_icon, icon);
    setPaneTextId(m_name, skill->nameId);
    // A type outside the four (not expected for support skills) leaves the picture as it was.
    if (skill->type >= SKILL_TYPE_ATK && skill->type <= SKILL_TYPE_TEC)
        setPaneTexture(item, m_type, kSkillTypePictures[skill->type]);
}

void SupportEquipWinSkill::open() {
    replay(m_open);
    m_state = kOpening;
}

void SupportEquipWinSkill::close() {
    replay(m_close);
    m_state = kClosing;
}

// Besides answering, this is where a finished opening or closing falls back to kIdle; update()
// leaves the state alone. The state therefore stays at kOpening or kClosing until someone asks,
// and m_state has to be mutable for a const method to change it.
bool SupportEquipWinSkill::isAnimating() const {
    if (m_state != kOpening && m_state != kClosing)
        return false;
    if (isPlaying(m_state == kOpening ? m_open : m_close))
        return true;
    m_state = kIdle;
    return false;
}

void SupportEquipWinSkill::update(float dt) {
    if (m_list != nullptr)
        m_list->updateItems(dt);
    if (m_slotLayout != nullptr)
        m_slotLayout->update(dt);
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
}

void SupportEquipWinSkill::draw() {
    if (m_list != nullptr)
        m_list->drawItems();
    if (m_slotLayout != nullptr)
        m_slotLayout->draw();
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
}
