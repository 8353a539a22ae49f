// What the game core's tests read and the game never asks: the requests a game-mode manager still
// holds for a layer, the last deadline the playthrough tracker has open, and whether a row of the
// save list shows; and the index table an event manager prepares with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ambrix/layout/AXLayout.h"
#include "core/devtools/PlaythroughTracker.h"
#include "core/event/EventManager.h"
#include "event/VariIndexTable.h"
#include "core/gamemode/GameModeManager.h"
#include "core/savescreen/SaveLoadSelectListLayout.h"
#include "screenlayout/PaneBase.h"

struct CoreProbe {
    // 0 outside the layers.
    static size_t queuedRequestCount(const GameModeManager& manager, int32_t layer) {
        return GameModeManager::isLayerIndex(layer) ? manager.m_queues[layer].size() : 0;
    }
    // -1 when no milestone is open.
    static int32_t lastOpenDeadline(const PlaythroughTracker& tracker) {
        int32_t last = -1;
        for (const PlaythroughTracker::Entry& entry : tracker.m_entries)
            if (entry.outcome == PlaythroughTracker::Outcome::open && entry.deadline > last)
                last = entry.deadline;
        return last;
    }
    // A display row shows (and draws) only with an item behind it.
    static bool isRowShown(const SaveLoadSelectListLayout& list, int32_t row) {
        const ambrix::AXLayout* layout = list.getRowLayout(row);
        const vxgl::scl::CPaneBase* root = layout != nullptr ? layout->getPane(0) : nullptr;
        return root != nullptr && root->isVisible();
    }
    // Replaces the manager's index table (taken over; null keeps the current one).
    static void setIndexTable(EventManager& events, VariIndexTable* table) {
        if (table != nullptr)
            events.m_indexTable.reset(table);
    }
};
