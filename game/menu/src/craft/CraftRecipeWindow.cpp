// The craft screen's recipe detail.
#include "menu/craft/CraftRecipeWindow.h"

#include <algorithm>

#include "CraftPanes.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/items/ItemStatusData.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "save/sections/UserDataItem.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

using namespace craft_panes;
namespace steps = vxgl::scl::steps;

namespace {

// Null covers both an absent table and a recipe it does not hold, which leaves setRecipe a single
// case to test.
const CraftRecipe* findRecipe(int32_t recipe) {
    const CraftRecipeData* data = CraftRecipeData::findInstance();
    return data != nullptr ? data->getRecipe(recipe) : nullptr;
}

// Held counts are save data: a damaged count never picks a digit texture past 9.
int32_t heldCount(int32_t item) {
    return std::clamp(UserDataItem::getCount(item), 0, UserDataItem::kMaxCount);
}

// Kinds 0 and 1 have badges of their own; every other value, negative ones included, gets the last
// one.
const char* kindBadge(int32_t kind) {
    if (kind == 0)
        return "crt_type_mtr";
    return kind == 1 ? "crt_type_csm" : "crt_type_ex";
}

} // namespace

// Without a layout the constructor stops early, which is why animate and draw test m_layout.
// Otherwise the panes are looked up once here and kept for setRecipe.
CraftRecipeWindow::CraftRecipeWindow() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout == nullptr)
        return;
    m_layout->load(kLayoutName);
    m_in = createAnimator(m_layout, "Tag_crt_IN");
    m_out = createAnimator(m_layout, "Tag_crt_OUT");
    m_detail = findPane(m_layout, "Null_crt_mkg_right");
    m_itemName = findPane(m_layout, "Txt_crt_dtl_item_name");
    m_itemText = findPane(m_layout, "Txt_crt_dtl_item_detail");
    m_stock = findPane(m_layout, "Num_itemstock");
    m_icon = findPane(m_layout, "Tex_crt_dtl_stl");
    m_badge = findPane(m_layout, "Tex_crt_type");
    m_ones = findPane(m_layout, "Tex_crt_dtl_num_bk_0");
    m_tens = findPane(m_layout, "Tex_crt_dtl_num_bk_00");
    // The row number completes each pane name: for i = 2 the root is Null_rcp_list_2 and the tick
    // is Swt_rcp_icn_check_2. A change of kMaterialRows therefore needs matching panes in the
    // layout.
    for (int32_t i = 0; i < kMaterialRows; ++i) {
        MaterialRow& row = m_rows[size_t(i)];
        row.root = findPane(m_layout, Name("Null_rcp_list_%d", i));
        row.icon = findPane(m_layout, Name("Tex_rcp_stl_%d", i));
        row.name = findPane(m_layout, Name("Txt_rcp_item_name_%d", i));
        row.held = findPane(m_layout, Name("Num_rcp_now_%d", i));
        row.needed = findPane(m_layout, Name("Num_rcp_need_%d", i));
        row.check = findPane(m_layout, Name("Swt_rcp_icn_check_%d", i));
    }
    m_recipeShort = findPane(m_layout, "Null_crt_rcp_no");
    m_makeShort = findPane(m_layout, "Null_crt_mkg_no");
    m_layout->loadExternal("x0_cmn_item_icon");
    m_layout->loadExternal(kLayoutName);
    // No recipe is chosen yet, so the detail half starts hidden.
    setRecipe(-1);
}

// GameModeCraft builds the list and count windows on this same layout, so it destroys them before
// this object.
CraftRecipeWindow::~CraftRecipeWindow() { ambrix::deleteLayout(m_layout); }

void CraftRecipeWindow::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void CraftRecipeWindow::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

// GameModeCraft calls this on each return to the list, when the card may still be open: the
// animation then does not replay, but an old result is cleared all the same.
void CraftRecipeWindow::open() {
    if (!m_open) {
        steps::playOnce(m_in);
        m_open = true;
    }
    m_result = 0;
}

// The result is stored even if the card is already closed; only an open card plays the OUT
// animation.
void CraftRecipeWindow::close(uint8_t result) {
    if (m_open) {
        steps::playOnce(m_out);
        m_open = false;
    }
    m_result = result;
}

bool CraftRecipeWindow::isAnimating() const { return steps::isPlaying(m_in) || steps::isPlaying(m_out); }

// Fills the card from the held counts and m_count as they stand at this call. After a change of
// stock or craft count it has to run again.
void CraftRecipeWindow::setRecipe(int32_t recipe) {
    const CraftRecipe* data = findRecipe(recipe);
    const int32_t item = data != nullptr ? data->resultItem : -1;
    // Item 0 is a valid result. The return also protects the uses of data further down, since a
    // null data gives item -1.
    if (item < 0 || item >= CraftRecipeData::kItemIdLimit) {
        steps::setVisible(m_detail, false);
        return;
    }
    steps::setVisible(m_detail, true);
    const ItemDataRecord* record = ItemStatusData::find(item);
    const LibraryEntry* entry = nullptr;
    if (const LibraryData* library = LibraryData::findInstance())
        entry = library->findEntry(3, item);
    setPaneTextId(m_itemName, record != nullptr ? record->nameTextId : -1);
    setPaneTextId(m_itemText, entry != nullptr ? entry->noteText : -1);
    const int32_t stock = heldCount(item);
    ambrix::setPaneNumber(m_stock, stock);
    setPaneTexture(m_layout, m_icon, record != nullptr ? itemIconName(record->imageNumber) : nullptr);
    setPaneTexture(m_layout, m_badge, kindBadge(getItemKind(item)));
    // A stock of 47 gives the digits 7 and 4; a stock of 7 gives 7 and a tens digit of 0, which is
    // hidden.
    setDigitTexture(m_layout, m_ones, stock % 10);
    setDigitTexture(m_layout, m_tens, stock / 10);
    steps::setVisible(m_tens, stock / 10 > 0);

    // All rows are hidden first, or a recipe with one material would still show the second row of
    // the recipe before it.
    for (const MaterialRow& row : m_rows)
        steps::setVisible(row.root, false);
    bool short_ = false;
    const size_t shown = std::min(data->materials.size(), m_rows.size());
    for (size_t k = 0; k < shown; ++k) {
        const CraftMaterial& material = data->materials[k];
        const MaterialRow& row = m_rows[k];
        const ItemDataRecord* materialRecord = ItemStatusData::find(material.item);
        const int32_t held = heldCount(material.item);
        // With 2 per piece and m_count at 3 this is 6: holding 5 leaves the tick hidden and marks
        // the recipe short, holding 6 shows the tick.
        const int32_t needed = material.count * m_count;
        steps::setVisible(row.root, true);
        setPaneTexture(m_layout, row.icon,
                       materialRecord != nullptr ? itemIconName(materialRecord->imageNumber) : nullptr);
        setPaneTextId(row.name, materialRecord != nullptr ? materialRecord->nameTextId : -1);
        ambrix::setPaneNumber(row.held, held);
        ambrix::setPaneNumber(row.needed, needed);
        steps::setVisible(row.check, held >= needed);
        // One lacking material is enough, and later rows cannot clear the mark.
        short_ = short_ || held < needed;
    }
    steps::setVisible(m_recipeShort, short_);
    steps::setVisible(m_makeShort, short_);
}
