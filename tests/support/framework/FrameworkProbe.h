// What the framework's tests read of its private state and the game never asks: a bone's curve of
// the bone curve table, the layout system's draw lists and shared textures, a facial channel's loop
// flag and the voice player's open series.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ambrix/curve/BoneCurveTable.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/model/FacialPlayer.h"
#include "ambrix/sound/AXVoicePlayer.h"

struct FrameworkProbe {
    // Null for a part outside the table's parts or a bone without an entry.
    static const ambrix::AXCurve<Vector3>* findCurve(const BoneCurveTable& table, int part, int32_t bone) {
        auto it = table.m_entries.find(bone);
        return it != table.m_entries.end() && part >= 0 && part < BoneCurveTable::PART_COUNT ? &it->second[size_t(part)]
                                                                                             : nullptr;
    }
    // 0 outside the lists.
    static size_t drawListSize(const ambrix::AXLayoutSystem& system, int32_t list) {
        if (list < 0 || list >= ambrix::AXLayoutSystem::kDrawListCount)
            return 0;
        SpinLockGuard guard(&system.m_lock);
        return system.m_drawLists[list].size();
    }
    static size_t sharedTextureCount(const ambrix::AXLayoutSystem& system) {
        SpinLockGuard guard(&system.m_lock);
        return system.m_sharedTextures.size();
    }
    // False outside the channels.
    static bool channelLoop(const ambrix::FacialPlayer& face, int32_t channel) {
        return channel >= 0 && channel < ambrix::FacialPlayer::kChannelCount && face.m_channels[size_t(channel)].loop;
    }
    // "" outside the open series.
    static const char* openSeriesPath(const ambrix::AXVoicePlayer& player, int32_t index) {
        return index >= 0 && index < player.m_openSeriesCount ? player.m_openSeries[index].path : "";
    }
};
