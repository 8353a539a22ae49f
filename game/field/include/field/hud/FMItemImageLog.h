// The column of obtained items on the field: up to five rows (list layout "05_field_getitem_VL",
// row layout "03_itemmenu_SL") with the item's name and count, coming in 0.1 s apart from the
// bottom slot, each staying 1.2 s after its in animation and sliding out; the next batch waits
// until every row of the last one has gone. Disabled while an event runs, which drops what waits.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "field/hud/FMItemLog.h"
#include "field/hud/FMHudElementBase.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix

class FMItemImageLog : public FMItemLogReceiver {
public:
    static constexpr int32_t kRowCount = 5;
    static constexpr float kRowStagger = 0.1f;
    static constexpr float kShownSeconds = 1.2f;

    // One row: the item's icon, name and count.
    class LogView : public FMHudElementBase {
    public:
        // pictures: the row layout whose sheet holds the item icons (null: the row's own).
        explicit LogView(ambrix::AXLayout* layout, const ambrix::AXLayout* pictures = nullptr);
        void update(float dt) override;
        void in() override;
        // Fills the row; an item without a status record leaves it idle. With a delay the row
        // comes in once the delay has run, else at once.
        void setEntry(const FMItemLogRecord& entry, float delay);
        bool isBusy() const { return isIn() || m_pending || fmhud::isPlaying(m_outAnim); }
        bool isPending() const { return m_pending; }
        vxgl::scl::CPaneBase* getNamePane() const { return m_namePane; }
        vxgl::scl::CPaneBase* getCountPane() const { return m_countPane; }

    private:
        ambrix::AXLayout* m_layout;
        const ambrix::AXLayout* m_pictures;
        vxgl::scl::CPaneBase* m_namePane = nullptr;
        vxgl::scl::CPaneBase* m_countPane = nullptr;
        vxgl::scl::CPaneBase* m_iconPane = nullptr;
        float m_timer = 0.0f;
        bool m_pending = false;
    };

    FMItemImageLog();
    ~FMItemImageLog() override;
    FMItemImageLog(const FMItemImageLog&) = delete;
    FMItemImageLog& operator=(const FMItemImageLog&) = delete;

    void update(float dt);
    void draw();
    // Queues every entry with an item (id not -1) and a count above 0.
    void addEntries(const std::vector<FMItemLogRecord>& entries);
    // The field's item log hands its records over from its own frame job, beside the notices'
    // job that shows them: they wait apart until beginFrame, so the frame a row first shows on
    // never hangs on which of the two jobs ran first.
    void takeItems(std::deque<FMItemLogRecord>& queue) override;
    // On the game thread before the frame's jobs: what was handed over joins the waiting entries,
    // or is dropped while the column is disabled.
    void beginFrame();
    // Disabling drops the waiting entries; rows on screen finish as usual.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The waiting entries, those handed over this frame included.
    size_t getQueuedCount() const;
    // The waiting entries as {item, count} pairs in the order they will show, those handed over
    // this frame last (the mission save keeps them). Safe beside the frame job that shows them.
    void copyQueued(std::vector<int32_t>& pairs) const;
    LogView* getView(int32_t index) const;

private:
    ambrix::AXLayoutList* m_list = nullptr;
    ambrix::AXLayout* m_rowLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    std::array<std::unique_ptr<LogView>, kRowCount> m_views;
    // The waiting entries; the save reads them from outside the notices' frame job.
    mutable std::mutex m_queueLock;
    std::deque<FMItemLogRecord> m_queue;
    // Handed over since the frame began.
    std::deque<FMItemLogRecord> m_handedOver;
    bool m_enabled = true;
};
