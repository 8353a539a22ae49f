// What the phone apps' tests read of their private state and the game never asks: the tracks the
// jukebox lists, in list order.
#pragma once

#include <cstdint>
#include <vector>

#include "freespace/apps/JukeBoxMenuWnd.h"
#include "freespace/music/BgmListMgr.h"

struct FreeSpaceProbe {
    // The entry indexes of the listed tracks, in list order.
    static std::vector<int32_t> shownEntries(const freespace::JukeBoxMenuWnd& app) {
        std::vector<int32_t> entries;
        for (const BgmListEntry* entry : app.m_shown)
            entries.push_back(entry->getIndex());
        return entries;
    }
};
