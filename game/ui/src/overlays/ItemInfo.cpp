// The item information panel.
#include "ui/overlays/ItemInfo.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ambrix/input/Input.h"
#include "data/items/ItemStatusData.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "save/party/UserDataParty.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"
#include "vxgl/system/Log.h"

namespace {

// Fills an item panel from the item's record and shows at most one lower page at a time beneath a
// common upper part. The constructor loads the scene and binds each page to its nodes. Changing
// the item or the page only marks the panel dirty; the next update of an active panel rebuilds
// texts and page choice before it advances the scene. Nodes the scene lacks stay null and are
// skipped. The kinds below decide which lower pages an item has.
constexpr int32_t kPanelKindMaterial = 0;
constexpr int32_t kPanelKindField = 2;
constexpr int32_t kPanelKindAccessory = 3;
constexpr int32_t kPanelKindImportant = 4;
constexpr int32_t kPanelUseEquip = 3;

// Scenes that have logged a missing node: the first missing name of each is logged, so a scene
// without any of the panel's nodes does not flood the log.
void notePanelNodeMissing(const UINode* from, const char* path) {
    // The set is static and so shared by all panels: opening the same scene again logs nothing
    // more. The second member of insert's result tells whether the path was new.
    static std::set<std::string> reported;
    const UIDataBase* scene = from != nullptr ? from->getScene() : nullptr;
    const std::string name = scene != nullptr ? scene->getPath() : "";
    if (reported.insert(name).second)
        debugPrintf("item panel: scene \"%s\" has no node \"%s\" (it is skipped, as are further missing nodes)\n",
                    name.c_str(), path);
}

UINode* bindPanelNode(UINode* from, const char* path) {
    // A null parent gives null without a log entry, so callers can chain lookups unchecked and the
    // name logged is the missing parent, not a child below it.
    if (from == nullptr)
        return nullptr;
    UINode* node = UINode::findNode(from, path);
    if (node == nullptr)
        notePanelNodeMissing(from, path);
    return node;
}

UIText* bindPanelText(UINode* from, const char* path) {
    UINode* node = bindPanelNode(from, path);
    return node != nullptr ? node->asText() : nullptr;
}

UIImage* bindPanelImage(UINode* from, const char* path) {
    UINode* node = bindPanelNode(from, path);
    return node != nullptr ? node->asImage() : nullptr;
}

void showPanelNode(UINode* node, bool visible) {
    if (node != nullptr)
        node->setVisible(visible);
}

} // namespace

// ---- pages ----

void ItemInfo::PageBase::setVisible(bool visible) {
    showPanelNode(m_root, visible);
}

bool ItemInfo::PageBase::isVisible() const {
    return m_root != nullptr && m_root->isVisible();
}

void ItemInfo::PageCommon::bind(UINode* root) {
    PageBase::bind(root);
    m_name = bindPanelText(root, "name/text");
    // The paths looked up from background are relative to itembg; without that node all of these
    // members become null.
    UINode* background = bindPanelNode(root, "itembg");
    m_image = bindPanelImage(background, "item_graphic_group/item_image");
    m_level = bindPanelText(background, "lv_bg/lv");
    m_rarity = bindPanelImage(background, "rarity");
    m_use = bindPanelNode(background, "item_use");
    m_base = bindPanelImage(background, "is_base");
    m_color = bindPanelNode(background, "item_color");
    m_quality = bindPanelText(root, "quality/quality_number");
    m_size = bindPanelNode(root, "size/block_bg");
}

void ItemInfo::PageCommon::refresh(int32_t itemId) {
    const ItemDataRecord* record = ItemStatusData::find(itemId);
    if (record == nullptr)
        return;
    if (m_name != nullptr)
        m_name->setTextById(record->nameTextId);
    if (m_image != nullptr)
        m_image->setImageIndex(record->imageNumber, false);
    // Items with the equip use have no use block. The panel is reused from item to item, so the
    // other path has to show the block again.
    if (record->use == kPanelUseEquip) {
        showPanelNode(m_use, false);
        return;
    }
    if (UIText* count = m_use != nullptr && m_use->getFirstChild() != nullptr ? m_use->getFirstChild()->asText()
                                                                            : nullptr)
        count->setNumber(0, false);
    showPanelNode(m_use, true);
}

void ItemInfo::PageEff::bind(UINode* root) {
    PageBase::bind(root);
    m_effects = bindPanelNode(root, "effect/list");
    m_potentials = bindPanelNode(root, "potential/list");
}

void ItemInfo::PageLabel::bind(UINode* root) {
    PageBase::bind(root);
    m_mixValue = bindPanelText(root, "label/mix_eff_value");
    UINode* rows = bindPanelNode(root, "label/list");
    for (int32_t i = 0; i < int32_t(m_rows.size()); ++i) {
        // Rows are matched by child order, not by name. If the scene has fewer children than the
        // array has slots, row is null and both texts of that slot become null too.
        UINode* row = rows != nullptr && i < rows->getChildCount() ? rows->getChild(i) : nullptr;
        m_rows[size_t(i)] = {bindPanelText(row, "name"), bindPanelText(row, "value")};
    }
    UINode* categories = bindPanelNode(root, "category/list");
    for (int32_t i = 0; i < int32_t(m_categories.size()); ++i) {
        UINode* entry = categories != nullptr && i < categories->getChildCount() ? categories->getChild(i) : nullptr;
        m_categories[size_t(i)] = {bindPanelText(entry, "name"), bindPanelImage(entry, "image")};
    }
}

void ItemInfo::PageEquipChara::bind(UINode* root) {
    PageBase::bind(root);
    m_equip = bindPanelNode(root, "equip_chara");
    UINode* list = bindPanelNode(m_equip, "list");
    for (int32_t i = 0; i < kEntries; ++i) {
        UINode* entry = list != nullptr && i < list->getChildCount() ? list->getChild(i) : nullptr;
        m_entries[size_t(i)] = {bindPanelImage(entry, "on"), bindPanelImage(entry, "off")};
    }
}

void ItemInfo::PageEquipChara::refresh(int32_t itemId) {
    const ItemDataRecord* record = ItemStatusData::find(itemId);
    const bool anyFlag =
        record != nullptr && std::any_of(record->charaFlags.begin(), record->charaFlags.end(), [](bool f) { return f; });
    showPanelNode(m_equip, anyFlag);
    // anyFlag can only be true when a record was found, so the code after this return uses record
    // without another check.
    if (!anyFlag)
        return;
    // The present members by their party slot, each on the next list entry.
    std::vector<int32_t> slots;
    for (int32_t s = 0; s < UserDataParty::kSlotCount; ++s) {
        const PartyMember* member = UserDataParty::isMemberActive(s) ? UserDataParty::getMember(s) : nullptr;
        const int32_t slot = member != nullptr ? member->getSlot() : -1;
        // The slot later indexes charaFlags, so a value outside 0 to kItemCharaFlags - 1 is
        // dropped here. The -1 of an absent member fails the same test.
        if (slot >= 0 && slot < kItemCharaFlags)
            slots.push_back(slot);
    }
    // Sorting fixes the display order whatever order the members were found in: slots 4, 0, 2 fill
    // entries 0, 1, 2 as 0, 2, 4. Entries beyond the last member are hidden.
    std::sort(slots.begin(), slots.end());
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const Entry& entry = m_entries[n];
        if (n >= slots.size()) {
            showPanelNode(entry.on, false);
            showPanelNode(entry.off, false);
            continue;
        }
        const int32_t slot = slots[n];
        // Each entry has two images, of which one is shown. If slot 2 has no flag for this item,
        // its on image is hidden and its off image appears with image number 2.
        const bool allowed = record->charaFlags[size_t(slot)];
        UIImage* shown = allowed ? entry.on : entry.off;
        showPanelNode(allowed ? entry.off : entry.on, false);
        showPanelNode(shown, true);
        if (shown != nullptr)
            shown->setImageIndex(slot, false);
    }
}

void ItemInfo::PageParam::bind(UINode* root) {
    PageBase::bind(root);
    UINode* params = bindPanelNode(root, "status/param_list");
    for (int32_t i = 0; i < int32_t(m_params.size()); ++i) {
        UINode* child = params != nullptr && i < params->getChildCount() ? params->getChild(i) : nullptr;
        m_params[size_t(i)] = child != nullptr ? child->asText() : nullptr;
    }
    UINode* ups = bindPanelNode(root, "status/up_list");
    for (int32_t i = 0; i < int32_t(m_ups.size()); ++i) {
        UINode* child = ups != nullptr && i < ups->getChildCount() ? ups->getChild(i) : nullptr;
        m_ups[size_t(i)] = bindPanelText(child, "text");
    }
    m_counts = bindPanelNode(root, "count/list");
}

// ---- the panel ----

ItemInfo::ItemInfo(int32_t itemId, bool showNow, const char* path)
    : m_itemId(itemId), m_scene(std::make_unique<UIDataBase>()) {
    m_scene->load(path);
    // If there is no root, the lookups below all give null and the panel runs without nodes.
    UINode* root = m_scene->getRoot();
    m_top = bindPanelNode(root, "top");
    if (m_top != nullptr) {
        // The starting position comes from the scene and is cut to whole units, so 12.7 is stored
        // as 12.
        m_x = int32_t(m_top->getPosition().getX());
        m_y = int32_t(m_top->getPosition().getY());
    }
    m_common.bind(bindPanelNode(root, "upside"));
    m_effect.bind(bindPanelNode(root, "downside1"));
    m_label.bind(bindPanelNode(root, "downside2"));
    m_equip.bind(bindPanelNode(root, "downside3"));
    m_param.bind(bindPanelNode(root, "downside4"));
    m_pageMark = bindPanelNode(root, "page");
    m_pageText = bindPanelText(root, "page_text");
    m_fade = root != nullptr ? root->findAnimCtrl("fade_in") : nullptr;
    if (m_fade == nullptr && root != nullptr)
        notePanelNodeMissing(root, "fade_in");
    m_common.setVisible(true);
    // This comes after the lookup of m_fade; called earlier, fadeIn would mark the panel as shown
    // without playing anything.
    if (showNow)
        fadeIn();
}

ItemInfo::~ItemInfo() {
    // The pages only point into the scene, so the scene goes first.
    m_scene.reset();
}

// The page index is kept when the item changes, and refresh fits it to the new item's page count.
// Setting the same id again causes no rebuild.
void ItemInfo::setItem(int32_t id) {
    if (id != m_itemId)
        m_dirty = true;
    m_itemId = id;
}

// Wraps value into lo to hi, both included. C++ remainders keep the sign of the dividend, so the
// low side counts down from hi. For 0 to 2, the value 3 gives 0 + 0 % 3 = 0, 5 gives 0 + 2 % 3 =
// 2, -1 gives 2 + 0 % 3 = 2 and -2 gives 2 + (-1) % 3 = 1.
int32_t ItemInfo::wrapIndex(int32_t value, int32_t lo, int32_t hi) {
    const int32_t d = hi - lo + 1;
    if (lo == hi)
        return lo;
    if (value < lo)
        return hi + (value - lo + 1) % d;
    if (value > hi)
        return lo + (value - hi - 1) % d;
    return value;
}

ItemInfo::PageBase& ItemInfo::lowerPage(Page page) {
    switch (page) {
    case kPageEffect:
        return m_effect;
    case kPageLabel:
        return m_label;
    case kPageEquip:
        return m_equip;
    default:
        return m_param;
    }
}

void ItemInfo::refresh() {
    m_dirty = false;
    if (m_itemId >= 0)
        m_common.refresh(m_itemId);
    // All lower pages are hidden first, because the page visible until now may belong to another
    // item kind; at most one is shown again below.
    for (Page page : {kPageEffect, kPageLabel, kPageEquip, kPageParam})
        lowerPage(page).setVisible(false);
    const int32_t kind = getItemKind(m_itemId);
    m_pageCount = 1;
    const Page* order = nullptr;
    static constexpr Page kTwoPages[] = {kPageEffect, kPageLabel};
    static constexpr Page kThreePages[] = {kPageEffect, kPageParam, kPageEquip};
    // Kinds 0 to 2 get two lower pages and kind 3 gets three. Kind 4 has none, so its page index
    // goes back to 0 and order stays null.
    if (kind >= kPanelKindMaterial && kind <= kPanelKindField) {
        m_pageCount = 2;
        order = kTwoPages;
    } else if (kind == kPanelKindAccessory) {
        m_pageCount = 3;
        order = kThreePages;
    } else if (kind == kPanelKindImportant) {
        m_page = 0;
    }
    if (order != nullptr) {
        // The index may come from an item with more pages. Page 2 of an accessory, met by a
        // two-page item, becomes wrapIndex(2, 0, 1) = 0, which also keeps the access to order in
        // range.
        m_page = wrapIndex(m_page, 0, m_pageCount - 1);
        PageBase& page = lowerPage(order[m_page]);
        page.refresh(m_itemId);
        page.setVisible(true);
    }
    if (m_pageText != nullptr) {
        char text[32];
        // m_page counts from 0 and the text from 1, so index 1 of three pages reads "2/3".
        std::snprintf(text, sizeof text, "%d/%d", m_page + 1, m_pageCount);
        m_pageText->setString(text);
    }
}

// False is returned only when an active panel in paging mode has an item with a single page. The
// page count is the one set by the last refresh.
bool ItemInfo::handleInput() {
    if (!m_active || m_inputMode != kInputModePaging)
        return true;
    if (m_itemId >= 0) {
        if (m_pageCount <= 1)
            return false;
        // The press counts only while no other button is held. It moves the index and marks the
        // panel dirty; the page itself switches in the next update. On the last of three pages the
        // index goes from 2 to wrapIndex(3, 0, 2) = 0.
        if (checkPadButton(kPageButton, 1, kPageCaption) && ambrix::noOtherButtonHeld(kPageButton)) {
            m_page = wrapIndex(m_page + 1, 0, m_pageCount - 1);
            SoundUtil::playSe(kPageSound);
            m_dirty = true;
        }
    }
    return true;
}

bool ItemInfo::update(float dt) {
    if (!m_active)
        return true;
    // Refreshing first lets the scene update work on the new contents in the same frame. While the
    // panel is inactive or has a negative id, the dirty flag stays set and the rebuild waits.
    if (m_itemId >= 0 && m_dirty)
        refresh();
    m_scene->update(dt);
    return true;
}

bool ItemInfo::render() {
    if (m_active && m_itemId >= 0)
        m_scene->render(false, false);
    return true;
}

void ItemInfo::setPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    if (m_top != nullptr)
        m_top->setPosition(Vector3(float(x), float(y), 0.0f));
}

void ItemInfo::fadeIn() {
    // m_shown changes as soon as a fade is requested, not when it ends, so repeated calls do not
    // restart the animation. isFading tells whether it is still running.
    if (m_shown)
        return;
    if (m_fade != nullptr) {
        m_fade->setPlayMode(false);
        m_fade->play();
    }
    m_shown = true;
}

void ItemInfo::fadeOut() {
    if (!m_shown)
        return;
    if (m_fade != nullptr) {
        // The fade-out is the same controller played backward. setPlayMode rewinds, so a fade-out
        // requested during the fade-in starts from the fully faded-in end.
        m_fade->setPlayMode(true);
        m_fade->play();
    }
    m_shown = false;
}

bool ItemInfo::isFading() const {
    return m_fade != nullptr && m_fade->isPlaying();
}

UIAnimCtrl* ItemInfo::findAnimCtrl(const char* name) const {
    UINode* root = m_scene->getRoot();
    // A null name or a scene without a root gives null. playAnim then does nothing, and
    // isAnimPlaying answers false just as it does for a finished animation.
    return root != nullptr && name != nullptr ? root->findAnimCtrl(name) : nullptr;
}

void ItemInfo::playAnim(const char* name) {
    if (UIAnimCtrl* ctrl = findAnimCtrl(name))
        ctrl->play();
}

bool ItemInfo::isAnimPlaying(const char* name) const {
    const UIAnimCtrl* ctrl = findAnimCtrl(name);
    return ctrl != nullptr && ctrl->isPlaying();
}

void ItemInfo::setPageMarkVisible(bool visible) {
    showPanelNode(m_pageMark, visible);
}
