// The reinforcement screen's detail panel.
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"

#include <iterator>
#include <string>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/items/FragmentData.h"
#include "data/items/ItemStatusData.h"
#include "data/screens/LayoutList.h"
#include "data/battle/PartyData.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaRegistry.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuLayoutSteps.h"
#include "save/sections/UserDataItem.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace steps = vxgl::scl::steps;
using menu_steps::findPane;

namespace {

// Shows one fragment in detail and works out whether the held items cover its next level.
// showFragment fills the panes and hands the recipe rows to showMaterials, which can turn the
// answer from true to false but not back. The next level's name and note are also kept as strings,
// which showConfirmDetails later writes into the confirmation's panes, so the fragment has to be
// shown first. Most panes and animators are looked up once in initialize, the numbered recipe rows
// on each showing.
constexpr const char* kReinforceTypeTextures[] = {"mmr_type_atk", "mmr_type_rcv", "mmr_type_cmm"};
// The crafting screen's creation kinds: materials, consumables, specials.
constexpr const char* kReinforceCreationTextures[] = {"crt_type_mtr", "crt_type_csm", "crt_type_ex"};
constexpr int32_t kReinforceMaterialRows = 3;
constexpr int32_t kReinforceInfoEquipCharas = 3;
// The owner pictures are numbered from the first support member's 3.
constexpr int32_t kReinforceOwnerPictureOffset = 3;
constexpr int32_t kReinforceSupportMembers = 12;
// The type picture goes on the type pane's second texture stage.
constexpr uint32_t kReinforceTypeStage = 1;

// A text id of -1 means no text and gives an empty string without asking the table.
std::string reinforceText(int32_t textId) {
    std::string text;
    if (textId != -1)
        TextTable::copyText(textId, text);
    return text;
}

// The layout's texture of that name on one texture stage of the pane.
void reinforceStageTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, uint32_t stage,
                     const char* textureName) {
    if (layout == nullptr || pane == nullptr || textureName == nullptr)
        return;
    // The pane is asked for its stage only once the layout has the texture, so an unknown name
    // leaves the earlier picture in place.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture = layout->findTexture(textureName);
    vxgl::scl::S_TEXTURE_STAGE* target = texture != nullptr ? pane->getTextureStage(stage, 0) : nullptr;
    if (target != nullptr && target->property != nullptr)
        target->property->setTextureHandle(texture);
}

void reinforceShowPane(const ambrix::AXLayout* layout, const char* name, bool visible) {
    steps::setVisible(findPane(layout, name), visible);
}

// Goes from the support id through the party's support record to its character id, and from that
// to the name's text id. A negative id or a missing record gives -1.
int32_t reinforceOwnerNameText(int32_t support) {
    const PartyData* party = PartyData::getInstance();
    const SupportDataRecord* record = party != nullptr && support >= 0 ? party->getSupportData(support) : nullptr;
    return record != nullptr ? getCharaNameTextId(record->charaId) : -1;
}

// Gives null when the layout lists are not there; the caller then leaves the row's icon as it is.
const char* reinforceItemIconPath(int32_t imageNumber) {
    const LayoutList* lists = LayoutList::getInstance();
    return lists != nullptr ? lists->findPath("item_icon", imageNumber) : nullptr;
}

} // namespace

ReinforceFragmentWinInfo::ReinforceFragmentWinInfo() : m_layout(ambrix::AXLayout::create()) {}

ReinforceFragmentWinInfo::~ReinforceFragmentWinInfo() { ambrix::deleteLayout(m_layout); }

int32_t ReinforceFragmentWinInfo::initialize(ReinforceFragmentWinSet&) {
    // The result is 0 with or without a layout, so it does not tell the caller whether the panel
    // can be shown. The other methods cope by testing the layout or by looking panes up through
    // it.
    if (m_layout == nullptr)
        return 0;
    // The layout has to be loaded before the lookups below, which search it by name.
    m_layout->load(kLayoutName);
    m_layout->loadExternal("x0_cmn_item_icon");
    m_layout->loadExternal("13_fragment");
    m_in = menu_steps::createAnimator(m_layout, "Tag_mmr_IN");
    m_out = menu_steps::createAnimator(m_layout, "Tag_mmr_OUT");
    m_makingIn = menu_steps::createAnimator(m_layout, "Tag_crt_mkg_IN");
    m_arrowUp = findPane(m_layout, "mmr_list_icn_arw_up");
    m_arrowDown = findPane(m_layout, "mmr_list_icn_arw_down");
    m_name = findPane(m_layout, "Txt_mmr_dtl_frg_name");
    m_type = findPane(m_layout, "Tex_mmr_dtl_type");
    m_effect = findPane(m_layout, "Txt_mmr_dtl_frg_eff");
    m_nextEffect = findPane(m_layout, "Txt_mmr_dtl_eff_next");
    m_detail = findPane(m_layout, "Txt_mmr_dtl_frg_detail");
    m_detailArrowLoop = menu_steps::createAnimator(m_layout, "Tag_mmr_detail_arw_LOOP");
    m_ownerPicture = findPane(m_layout, "Tex_frag_owner_pic");
    m_equipBox = findPane(m_layout, "Tex_mmr_eqp_box");
    m_equipCaption = findPane(m_layout, "mmr_txt_equipment");
    m_makingNo = findPane(m_layout, "Null_mmr_mkg_no");
    m_recipeNo = findPane(m_layout, "Null_mmr_rcp_no");
    m_detailLoop = menu_steps::createAnimator(m_layout, "Tag_mmr_detail_LOOP");
    steps::playLooped(m_detailArrowLoop);
    return 0;
}

bool ReinforceFragmentWinInfo::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
    return true;
}

bool ReinforceFragmentWinInfo::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
    return true;
}

void ReinforceFragmentWinInfo::open() { menu_steps::playForwards(m_in); }

void ReinforceFragmentWinInfo::close() { menu_steps::playForwards(m_out); }

bool ReinforceFragmentWinInfo::showFragment(int32_t fragment) {
    bool decidable = true;
    bool hasNext = true;
    // The list reports -1 when nothing is selected, and that ends here: the detail group is
    // hidden, while the name and note kept from the last fragment stay as they were.
    if (fragment < 0 || fragment >= kFragmentCount) {
        reinforceShowPane(m_layout, "Null_mmr_mkg_right", false);
        return true;
    }
    reinforceShowPane(m_layout, "Null_mmr_mkg_right", true);
    menu_steps::setPaneTextId(m_name, FragmentUtil::getNameText(fragment));
    const int32_t type = FragmentUtil::getKind(fragment);
    // A kind without a picture leaves the type pane as the previous fragment set it.
    if (type >= 0 && type < int32_t(std::size(kReinforceTypeTextures)))
        reinforceStageTexture(m_layout, m_type, kReinforceTypeStage, kReinforceTypeTextures[type]);

    // A stored effect outside the table (a damaged save) has no next level and no texts, and never
    // reaches the material table.
    const int32_t effect = FragmentUtil::getBase(fragment);
    const bool validEffect = effect >= 0 && effect < kFragmentBaseCount;
    // The answer is -1 both for an effect outside the table and for one that has nothing after it.
    // Both cases clear decidable and hide the next-level panes and the recipe.
    const int32_t next = validEffect ? FragmentUtil::getMadeBase(effect) : -1;
    if (next == -1) {
        decidable = false;
        hasNext = false;
    }
    menu_steps::setPaneTextId(m_effect, validEffect ? FragmentUtil::getBaseNameText(effect) : -1);
    // Kept in a member because the confirmation shows the same name later, after this call has
    // returned.
    m_nextName = hasNext ? reinforceText(FragmentUtil::getBaseNameText(next)) : std::string();
    if (hasNext)
        ambrix::setPaneText(m_nextEffect, m_nextName.c_str(), true);
    steps::setVisible(m_nextEffect, hasNext);
    reinforceShowPane(m_layout, "mmr_dtl_frm_next", hasNext);
    reinforceShowPane(m_layout, "mmr_dtl_icn_arw", hasNext);
    menu_steps::setPaneTextId(m_detail, validEffect ? FragmentUtil::getBaseInfoText(effect) : -1);
    m_nextNote = reinforceText(FragmentUtil::getBaseInfoText(next));

    const int32_t owner = FragmentUtil::getSupportId(fragment);
    menu_steps::setPaneTextId(findPane(m_layout, "Txt_frag_owner_name"), reinforceOwnerNameText(owner));
    // Owner 0 takes frag_owner_pic_03 and owner 11 takes frag_owner_pic_14. Outside that range the
    // picture is not changed.
    if (owner >= 0 && owner < kReinforceSupportMembers)
        menu_steps::setPaneTexture(m_layout, m_ownerPicture,
                                   menu_steps::Name("frag_owner_pic_%02d", owner + kReinforceOwnerPictureOffset));

    const int32_t chara = FragmentUtil::getOwner(fragment);
    // Only characters 0 to 2 have a box picture, so character 1 shows mmr_e_box_01. For any other
    // value, such as a negative one for nobody, the box and its caption are both hidden.
    const bool equipped = chara >= 0 && chara < kReinforceInfoEquipCharas;
    steps::setVisible(m_equipBox, equipped);
    steps::setVisible(m_equipCaption, equipped);
    if (equipped)
        menu_steps::setPaneTexture(m_layout, m_equipBox, menu_steps::Name("mmr_e_box_%02d", chara));

    reinforceShowPane(m_layout, "Null_mmr_recipe_all", hasNext);
    // The cost is looked up by the present effect, not the next one: the record at an effect's
    // index holds what it takes to leave that effect. decidable goes in by reference and may come
    // back false.
    if (hasNext)
        showMaterials(effect, decidable);
    // These two panes show for each cause of a no: no next level, no material record, an unknown
    // item or too few held. The pane after them also needs a next level, so a fragment that cannot
    // go further shows only these two.
    steps::setVisible(m_makingNo, !decidable);
    steps::setVisible(m_recipeNo, !decidable);
    reinforceShowPane(m_layout, "mmr_rcp_txt_beshort_no", hasNext && !decidable);
    return decidable;
}

// Fills the recipe rows and clears decidable on a missing record, an unknown item or a shortage.
// It never sets decidable to true, so a no from the caller stands.
void ReinforceFragmentWinInfo::showMaterials(int32_t effect, bool& decidable) {
    const std::vector<MakeFragmentMaterialRecord>& materials = FragmentUtil::getMakeMaterials();
    // Without a material record the cost is unknown: nothing is shown and nothing can be made.
    const MakeFragmentMaterialRecord* record =
        effect >= 0 && size_t(effect) < materials.size() ? &materials[size_t(effect)] : nullptr;
    if (record == nullptr)
        decidable = false;
    for (int32_t k = 0; k < kReinforceMaterialRows; ++k) {
        vxgl::scl::CPaneBase* row = findPane(m_layout, menu_steps::Name("Null_rcp_list_%d", k));
        // An item of -1 marks an unused row. It hides the row without counting against the
        // fragment, so a recipe may need fewer than three materials. A missing record takes the
        // same path for all rows, having cleared decidable above.
        const int32_t item = record != nullptr ? record->need[size_t(k)].item : -1;
        if (item == -1) {
            steps::setVisible(row, false);
            continue;
        }
        // An item without a status record cannot be shown and counts as short.
        const ItemDataRecord* status = ItemStatusData::find(item);
        if (status == nullptr) {
            steps::setVisible(row, false);
            decidable = false;
            // The loop goes on after an unknown item, so the remaining rows still show their own
            // counts.
            continue;
        }
        steps::setVisible(row, true);
        if (const char* icon = reinforceItemIconPath(status->imageNumber))
            menu_steps::setPaneTexture(m_layout, findPane(m_layout, menu_steps::Name("Tex_rcp_stl_%d", k)), icon);
        menu_steps::setPaneTextId(findPane(m_layout, menu_steps::Name("Txt_rcp_item_name_%d", k)), status->nameTextId);
        const int32_t needed = record->need[size_t(k)].num;
        const int32_t held = UserDataItem::getCount(item);
        ambrix::setPaneNumber(findPane(m_layout, menu_steps::Name("Num_rcp_need_%d", k)), needed);
        ambrix::setPaneNumber(findPane(m_layout, menu_steps::Name("Num_rcp_now_%d", k)), held);
        reinforceShowPane(m_layout, menu_steps::Name("Swt_rcp_icn_check_%d", k), held >= needed);
        // One short row is enough for a no. Needing 5 and 3 while holding 9 and 2 ticks the first
        // row, leaves the second without its tick and clears decidable.
        if (held < needed)
            decidable = false;
    }
}

void ReinforceFragmentWinInfo::setListArrows(bool up, bool down) {
    steps::setVisible(m_arrowUp, up);
    steps::setVisible(m_arrowDown, down);
}

// Shows the name and note kept by the last showFragment; it does not look at the selection itself.
void ReinforceFragmentWinInfo::showConfirmDetails() {
    ambrix::setPaneText(findPane(m_layout, "Txt_mmr_mkg_next"), m_nextName.c_str(), true);
    ambrix::setPaneText(findPane(m_layout, "Txt_mmr_mkg_dtl"), m_nextNote.c_str(), true);
    steps::stopIfPlaying(m_detailLoop);
    // hideConfirmDetails plays this same animator backwards, so a run still going from there is
    // stopped before it plays forwards.
    steps::stopIfPlaying(m_makingIn);
    menu_steps::playForwards(m_makingIn);
}

// Undoes showConfirmDetails by running its entry animation backwards, then starts the loop that
// was stopped there.
void ReinforceFragmentWinInfo::hideConfirmDetails() {
    steps::stopIfPlaying(m_makingIn);
    menu_steps::playBackwards(m_makingIn);
    steps::playLooped(m_detailLoop);
}

// Works on the pane that also carries the fragment's type picture. A kind outside 0 to 2 changes
// nothing.
void ReinforceFragmentWinInfo::setCreationTypeIcon(int32_t kind) {
    if (kind >= 0 && kind < int32_t(std::size(kReinforceCreationTextures)))
        menu_steps::setPaneTexture(m_layout, m_type, kReinforceCreationTextures[kind]);
}
