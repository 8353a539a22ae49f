// The column of obtained items.
#include "field/hud/FMItemImageLog.h"

#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "data/items/ItemStatusData.h"
#include "data/screens/LayoutList.h"
#include "data/text/TextTable.h"
#include "menu/MenuLayoutSteps.h"
#include "save/sections/UserDataMission.h"
#include "screenlayout/PaneBase.h"

// ---- a row ----

FMItemImageLog::LogView::LogView(ambrix::AXLayout* layout, const ambrix::AXLayout* pictures)
    : FMHudElementBase(layout, "itm_slot_off", "Tag_itemget_slot_in", "Tag_itemget_slot_out"), m_layout(layout),
      m_pictures(pictures != nullptr ? pictures : layout),
      m_namePane(fmhud::findPane(layout, "Txt_itemname0")), m_countPane(fmhud::findPane(layout, "Num_itemstock0")),
      m_iconPane(fmhud::findPane(layout, "Tex_item_icon0")) {
    fmhud::setVisible(layout != nullptr ? layout->getPane(0) : nullptr, true);
    fmhud::setVisible(fmhud::findPane(layout, "itm_slot_on"), false);
}

// One timer serves two purposes: while the row is pending it counts the start delay down, and once
// the in animation has ended it counts the shown time up to kShownSeconds.
void FMItemImageLog::LogView::update(float dt) {
    FMHudElementBase::update(dt);
    if (m_pending) {
        if (m_timer <= 0.0f)
            in();
        else
            m_timer -= dt;
        return;
    }
    if (isIn() && !fmhud::isPlaying(m_inAnim)) {
        if (m_timer > kShownSeconds)
            out();
        else
            m_timer += dt;
    }
}

// Clears the delay state before entering, so that the same timer starts from 0 for the shown time.
// The base call is qualified because the plain name would call this method again.
void FMItemImageLog::LogView::in() {
    m_pending = false;
    m_timer = 0.0f;
    FMHudElementBase::in();
}

// An item id without a record leaves the row untouched and not started, although the caller has
// already given the entry its place in the stagger.
void FMItemImageLog::LogView::setEntry(const FMItemLogRecord& entry, float delay) {
    const ItemDataRecord* item = ItemStatusData::find(entry.itemId);
    if (item == nullptr)
        return;
    std::string name;
    TextTable::copyText(item->nameTextId, name);
    ambrix::setPaneText(m_namePane, name.c_str());
    ambrix::setPaneNumber(m_countPane, entry.count, false, false);
    // The item's picture of the "item_icon" list from the item icon sheet; without one the icon
    // pane keeps what it shows.
    const LayoutList* lists = LayoutList::getInstance();
    if (const char* path = lists != nullptr ? lists->findPath("item_icon", item->imageNumber) : nullptr)
        if (!menu_steps::setPaneTexture(m_layout, m_iconPane, path))
            menu_steps::setPaneTexture(m_pictures, m_iconPane, path);
    // A delayed row already has its new text and picture here; only its entrance waits for
    // update().
    if (delay > 0.0f) {
        m_pending = true;
        m_timer = delay;
    } else {
        in();
    }
}

// ---- the column ----

FMItemImageLog::FMItemImageLog() {
    m_rowLayout = ambrix::AXLayout::create();
    if (m_rowLayout != nullptr) {
        m_rowLayout->load("03_itemmenu_SL");
        m_rowLayout->loadExternal("x0_cmn_item_icon");
        fmhud::setVisible(m_rowLayout->getPane(0), false);
    }
    m_listLayout = ambrix::AXLayout::create();
    if (m_listLayout != nullptr)
        m_listLayout->load("05_field_getitem_VL");
    if (m_rowLayout != nullptr && m_listLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_rowLayout);
    for (int32_t i = 0; i < kRowCount; ++i) {
        // View 0 is the bottom slot of the column.
        ambrix::AXLayout* row = m_list != nullptr ? m_list->getItemLayout(kRowCount - 1 - i) : nullptr;
        // Without a list every row gets a null layout, but the views still exist, so the loops
        // over m_views need no null checks.
        m_views[size_t(i)] = std::make_unique<LogView>(row, m_rowLayout);
    }
    // The entries that were still waiting when the game was saved come back with the column.
    std::vector<int32_t> pairs;
    UserDataMission::loadLog(pairs);
    std::vector<FMItemLogRecord> saved;
    // The values come as item id and count in turn: 5, 2, 9, 1 gives two of item 5 and one of item
    // 9. A last id without a count is dropped.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        saved.push_back(FMItemLogRecord{pairs[i], pairs[i + 1]});
    addEntries(saved);
}

FMItemImageLog::~FMItemImageLog() {
    // The views hold panes of the row layouts, so they go first, then the list, then the two
    // layouts it was created from.
    for (auto& view : m_views)
        view.reset();
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_rowLayout);
    ambrix::deleteLayout(m_listLayout);
}

FMItemImageLog::LogView* FMItemImageLog::getView(int32_t index) const {
    return index >= 0 && index < kRowCount ? m_views[size_t(index)].get() : nullptr;
}

// Puts entries straight into the display queue, whether or not the log is enabled. Id -1 and
// counts of 0 or less are left out.
void FMItemImageLog::addEntries(const std::vector<FMItemLogRecord>& entries) {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    for (const FMItemLogRecord& entry : entries)
        if (entry.itemId != -1 && entry.count > 0)
            m_queue.push_back(entry);
}

// Entries wait in m_handedOver until beginFrame() moves them on. The caller's queue is emptied,
// including entries that were filtered out.
void FMItemImageLog::takeItems(std::deque<FMItemLogRecord>& queue) {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    for (const FMItemLogRecord& entry : queue)
        if (entry.itemId != -1 && entry.count > 0)
            m_handedOver.push_back(entry);
    queue.clear();
}

// While the log is disabled the handed-over entries are discarded here, not kept for later.
void FMItemImageLog::beginFrame() {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_enabled)
        m_queue.insert(m_queue.end(), m_handedOver.begin(), m_handedOver.end());
    m_handedOver.clear();
}

// Disabling drops what waits in the queue; rows already filled are not reset, but draw() skips
// them.
void FMItemImageLog::setEnabled(bool enabled) {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    if (!enabled)
        m_queue.clear();
    m_enabled = enabled;
}

size_t FMItemImageLog::getQueuedCount() const {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    return m_queue.size() + m_handedOver.size();
}

// Writes the flat id and count pairs the constructor reads back, queued entries before handed-over
// ones, which is the order they would be shown in.
void FMItemImageLog::copyQueued(std::vector<int32_t>& pairs) const {
    const std::lock_guard<std::mutex> guard(m_queueLock);
    pairs.clear();
    for (const std::deque<FMItemLogRecord>* entries : {&m_queue, &m_handedOver})
        for (const FMItemLogRecord& entry : *entries) {
            pairs.push_back(entry.itemId);
            pairs.push_back(entry.count);
        }
}

void FMItemImageLog::update(float dt) {
    bool busy = false;
    for (auto& view : m_views) {
        view->update(dt);
        busy = busy || view->isBusy();
    }
    const std::lock_guard<std::mutex> guard(m_queueLock);
    // A new batch starts only when every row is free, so rows of two batches never mix. Entries
    // beyond the number of rows wait for the next batch.
    if (!m_queue.empty() && !busy) {
        float delay = 0.0f;
        for (auto& view : m_views) {
            if (m_queue.empty())
                break;
            // The first row starts at once and each further one kRowStagger later. This runs with
            // the queue locked, so setEntry() must not call a method that takes m_queueLock: a
            // std::mutex cannot be locked twice by one thread.
            view->setEntry(m_queue.front(), delay);
            m_queue.pop_front();
            delay += kRowStagger;
        }
    }
    if (m_list != nullptr)
        m_list->updateItems(dt);
    if (m_rowLayout != nullptr)
        m_rowLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
}

void FMItemImageLog::draw() {
    if (!m_enabled)
        return;
    if (m_list != nullptr)
        m_list->drawItems();
    if (m_rowLayout != nullptr)
        m_rowLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
}
