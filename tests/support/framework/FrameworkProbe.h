// What the framework's tests read of its private state and the game never asks: a bone's curve of
// the bone curve table, the layout system's draw lists and shared textures, a facial channel's loop
// flag, the voice player's series slots and open series, the job manager's worker threads, the render
// manager's shadow-face coordinators, side threads and deferred switches, and the render worker
// pool's job states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "ambrix/curve/BoneCurveTable.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/model/FacialPlayer.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/RenderWorkerPool.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "ambrix/task/JobManager.h"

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
    // The handle at a place of a draw list, in the order drawing takes them (null outside).
    static ambrix::AXLayout* drawListEntry(const ambrix::AXLayoutSystem& system, int32_t list, size_t index) {
        if (list < 0 || list >= ambrix::AXLayoutSystem::kDrawListCount)
            return nullptr;
        SpinLockGuard guard(&system.m_lock);
        return index < system.m_drawLists[list].size() ? system.m_drawLists[list][index] : nullptr;
    }
    static size_t sharedTextureCount(const ambrix::AXLayoutSystem& system) {
        SpinLockGuard guard(&system.m_lock);
        return system.m_sharedTextures.size();
    }
    // False outside the channels.
    static bool channelLoop(const ambrix::FacialPlayer& face, int32_t channel) {
        return channel >= 0 && channel < ambrix::FacialPlayer::kChannelCount && face.m_channels[size_t(channel)].loop;
    }
    // A series slot's stored path ("" outside the slots) and list entries (null outside).
    static const char* seriesPath(const ambrix::AXVoicePlayer& player, int32_t slot) {
        return slot >= 0 && slot < ambrix::AXVoicePlayer::kSeriesCount ? player.m_seriesPaths[slot] : "";
    }
    static const std::vector<ambrix::VoiceListEntry>* seriesList(const ambrix::AXVoicePlayer& player, int32_t slot) {
        return slot >= 0 && slot < ambrix::AXVoicePlayer::kSeriesCount ? &player.m_seriesLists[slot] : nullptr;
    }
    // Worker thread i (null outside 0 .. count - 1).
    static vxgl::CDX11SimpleThread* workerThread(const ambrix::JobManager& jobs, int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= jobs.m_workerThreads.size())
            return nullptr;
        return jobs.m_workerThreads[static_cast<size_t>(index)];
    }
    // Shadow face 0 .. 3's coordinator (null outside, or before initialize).
    static ambrix::AXSceneCoordinator* shadowFaceCoordinator(const ambrix::RenderManager& manager, int32_t face) {
        return face >= 0 && face < ambrix::RenderManager::kShadowFaces ? manager.m_faceCoordinators[size_t(face)].get()
                                                                        : nullptr;
    }
    // Side thread 0 or 1 (null before initialize, or when the engine system cannot make one).
    static vxgl::CDX11SimpleThread* sideThread(const ambrix::RenderManager& manager, int32_t index) {
        return index >= 0 && index < ambrix::RenderManager::kSideThreads ? manager.m_sideThreads[size_t(index)] : nullptr;
    }
    // The state of the job of that id (-1 when there is none).
    static int32_t jobState(const ambrix::RenderWorkerPool& pool, int32_t id) {
        for (const ambrix::RenderWorkerPool::JobList& list : pool.m_lists)
            if (const ambrix::RenderWorkerPool::Job* job = ambrix::RenderWorkerPool::findJob(list, id))
                return job->state.load(std::memory_order_acquire);
        return -1;
    }
    // "" outside the open series.
    static const char* openSeriesPath(const ambrix::AXVoicePlayer& player, int32_t index) {
        return index >= 0 && index < player.m_openSeriesCount ? player.m_openSeries[index].path : "";
    }

    // The merge's reflection mark over the current target: the tile mark when tiles is set (it
    // answers whether it marked), else the full-screen stencil-only copy (it answers true).
    static bool markReflection(ambrix::RenderManager& manager, vxgl::CDX11SynergisticGraphicsContext& rc, bool tiles) {
        if (tiles)
            return manager.markReflectedTiles(rc, manager.mergeReflectionInput());
        manager.stencilOnlyCopy(rc, manager.mergeReflectionInput(), true);
        return true;
    }

    // The render manager's deferred switches: 0 and 1 are the transparent-first flag and the
    // refraction pre-pass placement 1, 2 and 3 its own switches; an index past them is ignored.
    static void setDeferredSwitch(ambrix::RenderManager& manager, int32_t index, bool on) {
        if (index == 0)
            manager.m_transparentFirst = on ? 1 : 0;
        else if (index == 1)
            manager.m_refractionPrePassEarly = on ? 1 : 0;
        else if (index >= 0 && index < int32_t(std::size(manager.m_deferredSwitches)))
            manager.m_deferredSwitches[index] = on;
    }
    static bool deferredSwitch(const ambrix::RenderManager& manager, int32_t index) {
        if (index == 0)
            return manager.m_transparentFirst != 0;
        if (index == 1)
            return manager.m_refractionPrePassEarly == 1;
        return index >= 0 && index < int32_t(std::size(manager.m_deferredSwitches)) &&
               manager.m_deferredSwitches[index];
    }
};
