// The result screen.
#include "battle/presentation/hud/BtlHudResult.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "data/items/ItemStatusData.h"
#include "data/screens/LayoutList.h"
#include "data/text/TextTable.h"
#include "screenlayout/PaneBase.h"

namespace {
constexpr int32_t kResultLayout = 16;
// The item rows are copies of this layout, shown through the list area of layout 17.
constexpr int32_t kResultRowLayout = 18;
constexpr int32_t kResultList = 0;
} // namespace

// With no layouts this returns early, and the other methods test their pointers for that case. The
// root pane stays hidden until open().
BtlHudResult::BtlHudResult(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    if (hud == nullptr)
        return;
    m_layout = hud->getLayout(kResultLayout);
    m_list = hud->getLayoutList(kResultList);
    if (m_layout != nullptr) {
        m_rootPane = m_layout->findPane("Root_battle_result");
        btlhud::setVisible(m_rootPane, false);
        m_resultIn = m_layout->createAnimator("Tag_battle_result_in");
        for (int32_t i = 0; i < kSubTitleCount; ++i)
            m_subTitleIn[i] = btlhud::createAnimatorf(m_layout, "Tag_sub_title_%02d_in", i);
    }
    // One animator is made per list slot, in slot order, so an index into m_itemGetIn is a slot
    // number. playRowIn() relies on this.
    if (m_list != nullptr) {
        m_list->loadTextureList("x0_cmn_item_icon");
        for (int32_t r = 0; r < m_list->getSlotCount(); ++r)
            m_itemGetIn.push_back(m_list->getItemLayout(r)->createAnimator("Tag_itemget_slot_in"));
    }
    // The template row is hidden and its layout disabled here. open() enables the layout again and
    // close() disables it.
    if (ambrix::AXLayout* rowLayout = getRowLayout()) {
        btlhud::setVisible(rowLayout->findPane("Null_itemmenu_SL"), false);
        rowLayout->setEnabled(false);
    }
}

// The manager argument is unused by close(), so null will do. The call goes through m_battle to
// reach the row layout, so the battle view and its layouts must still exist at this point.
BtlHudResult::~BtlHudResult() {
    close(nullptr);
}

ambrix::AXLayout* BtlHudResult::getRowLayout() const {
    BtlHudLayouts* hud = m_battle != nullptr ? m_battle->getHudLayouts() : nullptr;
    return hud != nullptr ? hud->getLayout(kResultRowLayout) : nullptr;
}

void BtlHudResult::open(BtlHudMgr*) {
    if (ambrix::AXLayout* rowLayout = getRowLayout())
        rowLayout->setEnabled(true);
    m_isPending = false;
    btlhud::setVisible(m_rootPane, true);
    btlhud::playOnce(m_resultIn);
}

void BtlHudResult::close(BtlHudMgr*) {
    if (ambrix::AXLayout* rowLayout = getRowLayout())
        rowLayout->setEnabled(false);
}

// Turns a list of item ids into pairs of id and count, in the order in which each id first
// appears: 5, 9, 5 becomes (5, 2), (9, 1).
std::vector<std::pair<int32_t, int32_t>> BtlHudResult::mergeItems(const std::vector<int32_t>& items) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t item : items) {
        bool found = false;
        for (auto& pair : pairs)
            if (pair.first == item) {
                ++pair.second;
                found = true;
                break;
            }
        if (!found)
            pairs.emplace_back(item, 1);
    }
    return pairs;
}

// The row number is translated into a slot before it indexes m_itemGetIn. A missing list or an
// unmatched row gives -1 and plays nothing.
void BtlHudResult::playRowIn(int32_t rowLayout) {
    const int32_t slot = m_list != nullptr ? m_list->findSlotOfItem(rowLayout) : -1;
    if (slot >= 0 && slot < int32_t(m_itemGetIn.size()))
        btlhud::playOnce(m_itemGetIn[size_t(slot)]);
}

void BtlHudResult::showItems(const std::vector<int32_t>& items) {
    if (items.empty()) {
        showNoItems();
        return;
    }
    const std::vector<std::pair<int32_t, int32_t>> pairs = mergeItems(items);
    const int32_t rows = m_list != nullptr ? m_list->getSlotCount() : 0;
    int32_t i = 0;
    // Rows are filled from the second last slot down to 0, leaving the last slot alone. With 8
    // slots, the first pair goes to row 6 and the seventh to row 0; further pairs get no row.
    // Without a list, rows is 0 and the loop does not run, so m_list is not touched.
    for (int32_t r = rows - 2; r >= 0; --r, ++i) {
        ambrix::AXLayout* row = m_list->getItemLayout(r);
        vxgl::scl::CPaneBase* rowPane = row->findPane("Null_itemmenu_SL");
        // Rows left over once the pairs run out are hidden, which clears what an earlier call may
        // have shown there.
        if (i >= int32_t(pairs.size())) {
            btlhud::setVisible(rowPane, false);
            continue;
        }
        btlhud::setVisible(rowPane, true);
        // An id with no record still gets a row and its count. Its name is looked up with text id
        // -1 and its icon is left as it was.
        const ItemDataRecord* status = ItemStatusData::find(pairs[size_t(i)].first);
        const char* name = TextTable::getText(status != nullptr ? status->nameTextId : -1);
        ambrix::setPaneText(row->findPane("Txt_itemname0"), name, true);
        ambrix::setPaneText(row->findPane("Txt_itemname1"), name, true);
        ambrix::setPaneNumber(row->findPane("Num_itemstock0"), pairs[size_t(i)].second);
        ambrix::setPaneNumber(row->findPane("Num_itemstock1"), pairs[size_t(i)].second);
        const LayoutList* lists = LayoutList::getInstance();
        const char* path = status != nullptr && lists != nullptr
                               ? lists->findPath("item_icon", status->imageNumber)
                               : nullptr;
        if (path != nullptr) {
            // The present texture has to be fetched before setItemTexture() replaces it. The pane
            // is then given the new texture if the two differ.
            vxgl::scl::prvt::S_LAYOUT_TEXELEM* current = row->findTexture("item_icon");
            vxgl::scl::prvt::S_LAYOUT_TEXELEM* icon = m_list->setItemTexture(r, path, "item_icon", true);
            if (icon == nullptr)
                continue;
            if (icon != current)
                btlhud::setStageTexture(row->findPane("Tex_item_icon0"), 0, icon);
        }
        btlhud::setVisible(row->findPane("itm_slot_on"), false);
        playRowIn(r);
    }
    // The count passed is that of distinct items, not of rows shown or of items in total.
    showSubTitle(int32_t(pairs.size()));
}

// Uses the row that showItems() fills first and puts the message in the name panes, with the count
// and icon panes hidden.
void BtlHudResult::showNoItems() {
    const int32_t r = m_list != nullptr ? m_list->getSlotCount() - 2 : -1;
    if (ambrix::AXLayout* row = m_list != nullptr ? m_list->getItemLayout(r) : nullptr) {
        btlhud::setVisible(row->findPane("Null_itemmenu_SL"), true);
        const char* text = TextTable::getText(kNoItemsText);
        ambrix::setPaneText(row->findPane("Txt_itemname0"), text, true);
        ambrix::setPaneText(row->findPane("Txt_itemname1"), text, true);
        btlhud::setVisible(row->findPane("Num_itemstock0"), false);
        btlhud::setVisible(row->findPane("Num_itemstock1"), false);
        btlhud::setVisible(row->findPane("Tex_item_icon0"), false);
        playRowIn(r);
    }
    showSubTitle(1);
}

// Shows the subtitle whose index is n - 1 and hides the others: 3 shows ctrl_sub_title_02. A
// number below 1 or above kSubTitleCount hides them all.
void BtlHudResult::showSubTitle(int32_t n) {
    for (int32_t i = 0; i < kSubTitleCount; ++i) {
        const bool shown = n == i + 1;
        btlhud::setVisible(btlhud::findPanef(m_layout, "ctrl_sub_title_%02d", i), shown);
        if (shown)
            btlhud::playOnce(m_subTitleIn[i]);
    }
}
