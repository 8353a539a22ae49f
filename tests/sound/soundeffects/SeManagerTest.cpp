// The sound-effect manager's handles: ids and their generations, pool limits, recycling of ended
// sounds, held handles, deferred plays, argument checks, bank unloading and enumeration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "../SeTestSupport.h"

namespace {

using namespace setest;

class SeManagerTest : public SeFixture {
protected:
    void loadShortAndLong() {
        soundbank::BankSpec spec;
        spec.sounds.push_back(seSoundOf(sePcmWave(seTone(960)))); // 20 ms
        spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 10))));
        m_bank = BankMemory::build(spec);
        ASSERT_EQ(load(0, 0, m_bank), 0);
    }
    uint32_t state(uint32_t id) {
        uint32_t value = 99;
        EXPECT_EQ(manager->getHandleState(id, &value), 0);
        return value;
    }
    BankMemory m_bank;
};

TEST_F(SeManagerTest, HandlePoolLimits) {
    EXPECT_EQ(createManager(16, 200, 41), -5);
    EXPECT_EQ(createManager(16, 241, 0), -5);
    EXPECT_EQ(createManager(16, 0, 0), -5);
    ASSERT_EQ(createManager(16, 200, 40), 0);
    EXPECT_EQ(manager->getDeviceSlot(), 0);
    EXPECT_EQ(manager->freeHandles2D(), 200u);
    EXPECT_EQ(manager->freeHandles3D(), 40u);
    // A second manager finds the device's slot taken.
    CVxslSeManager other(core);
    std::vector<uint8_t> memory(CVxslSeManager::getMemorySize(desc) + 64);
    EXPECT_EQ(
        other.initialize(desc, memory.data() + (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64) % 64),
        VXSL_E_TAKEN);
}

TEST_F(SeManagerTest, IdsCarryAGenerationAndGoStale) {
    ASSERT_EQ(createManager(16, 2, 1), 0);
    loadShortAndLong();
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_EQ(manager->play2D(0, request(1), &a), 0);
    ASSERT_EQ(manager->play2D(0, request(1), &b), 0);
    EXPECT_EQ(manager->play2D(0, request(1), &c), -7);
    EXPECT_NE(a >> 16, 0u);
    EXPECT_NE(b >> 16, 0u);
    EXPECT_NE(a, b);
    tick(1);
    ASSERT_EQ(manager->stopHandle(a, 1, 0), 0);
    ASSERT_EQ(manager->releaseHandle(a), 0);
    tick(1);
    // Released and recycled: the old id is stale, the reused handle has a new id.
    EXPECT_EQ(manager->setHandleVolume(a, 0.5f), -6);
    EXPECT_EQ(manager->releaseHandle(a), -6);
    ASSERT_EQ(manager->play2D(0, request(1), &c), 0);
    EXPECT_EQ(c & 0xFFFF, a & 0xFFFF);
    EXPECT_NE(c, a);
    EXPECT_EQ(manager->setHandleVolume(a, 0.5f), -6);
    EXPECT_EQ(manager->setHandleVolume(c, 0.5f), 0);
    EXPECT_EQ(manager->setHandleVolume(c | 0xFF, 0.5f), -6); // index past the pool
}

TEST_F(SeManagerTest, EndedSoundsRecycleUnlessHeld) {
    ASSERT_EQ(createManager(16, 4, 1), 0);
    loadShortAndLong();
    uint32_t held = 0;
    ASSERT_EQ(manager->play2D(0, request(0), &held), 0);
    ASSERT_EQ(manager->play2D(0, request(0), nullptr), 0);
    EXPECT_EQ(state(held), 3u); // pending
    tick(1);
    EXPECT_EQ(state(held), 1u);
    EXPECT_EQ(manager->activeHandles(), 2u);
    tick(3); // the 20 ms sound ends
    tick(1);
    EXPECT_EQ(manager->activeHandles(), 1u); // the anonymous one went back to the pool
    EXPECT_EQ(state(held), 0u);
    EXPECT_EQ(manager->freeHandles2D(), 3u);
    ASSERT_EQ(manager->releaseHandle(held), 0);
    tick(1);
    EXPECT_EQ(manager->activeHandles(), 0u);
    EXPECT_EQ(manager->freeHandles2D(), 4u);
}

TEST_F(SeManagerTest, PauseBeforeTheStepDefersThePlay) {
    ASSERT_EQ(createManager(), 0);
    loadShortAndLong();
    uint32_t id = 0;
    ASSERT_EQ(manager->play2D(0, request(1), &id), 0);
    ASSERT_EQ(manager->pauseHandle(id), 0);
    EXPECT_EQ(state(id), 7u);
    tick(3);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
    EXPECT_EQ(state(id), 7u);
    ASSERT_EQ(manager->resumeHandle(id), 0);
    tick(1);
    EXPECT_EQ(manager->engine().activeInstances(), 1u);
    EXPECT_EQ(state(id), 1u);
    ASSERT_EQ(manager->pauseHandle(id), 0);
    tick(1);
    EXPECT_EQ(state(id), 5u);
}

TEST_F(SeManagerTest, ArgumentChecks) {
    ASSERT_EQ(createManager(16, 4, 4), 0);
    loadShortAndLong();
    uint32_t id2D = 0, id3D = 0;
    ASSERT_EQ(manager->play2D(0, request(1), &id2D), 0);
    S_SE_PLAY_REQUEST_3D r3{};
    r3.sound = 1;
    r3.note = 60;
    r3.volume = 1.0f;
    ASSERT_EQ(manager->play3D(0, r3, &id3D), 0);

    EXPECT_EQ(manager->setHandlePan(id3D, 0.5f), -6);
    EXPECT_EQ(manager->setHandlePosition(id2D, 1, 2, 3), -6);
    EXPECT_EQ(manager->setHandlePan(id2D, 1.5f), -5);
    EXPECT_EQ(manager->setHandleVolume(id2D, -0.1f), -5);
    EXPECT_EQ(manager->setHandlePitch(id2D, 1.5f), -5);
    EXPECT_EQ(manager->setHandleCutoff(id2D, 24001), -5);
    EXPECT_EQ(manager->setHandleSend(id2D, 10.5f), -5);
    EXPECT_EQ(manager->getHandleState(id2D, nullptr), -5);
    S_SE_HANDLE_INFO info;
    ASSERT_EQ(manager->getHandleInfo(id3D, &info), 0);
    EXPECT_EQ(info.kind, 2u);
    EXPECT_EQ(info.sound, 1);

    // play3D: a maximum distance below the minimum, non-finite vectors and a bad send take no handle.
    const uint32_t free3D = manager->freeHandles3D();
    S_SE_PLAY_REQUEST_3D bad = r3;
    bad.minDistance = 10.0f;
    bad.maxDistance = 5.0f;
    uint32_t id = 0;
    EXPECT_EQ(manager->play3D(0x1, bad, &id), -5);
    bad.maxDistance = 20.0f;
    bad.minDistance = 1.17549e-38f; // below the smallest distance taken
    EXPECT_EQ(manager->play3D(0x1, bad, &id), -5);
    bad = r3;
    bad.velocity[1] = INFINITY;
    EXPECT_EQ(manager->play3D(0, bad, &id), -5);
    bad = r3;
    bad.send = 11.0f;
    EXPECT_EQ(manager->play3D(0x4, bad, &id), -5);
    EXPECT_EQ(manager->freeHandles3D(), free3D);
    bad = r3;
    bad.minDistance = 2.0f;
    bad.maxDistance = 2.0f;
    EXPECT_EQ(manager->play3D(0x1, bad, &id), 0);

    // Distances changed later meet the same checks as those of the play (a zero or NaN minimum
    // would reach the distance gain as 0/0).
    S_SE_3D_PARAMS d{};
    S_SE_HANDLE_INFO before;
    ASSERT_EQ(manager->getHandleInfo(id3D, &before), 0);
    for (auto [lo, hi] : {std::pair{0.0f, 5.0f}, std::pair{10.0f, 5.0f}, std::pair{NAN, 5.0f},
                          std::pair{1.0f, INFINITY}}) {
        d.minDistance = lo;
        d.maxDistance = hi;
        EXPECT_EQ(manager->setHandle3D(id3D, d, 0xC), -5) << lo << " " << hi;
    }
    ASSERT_EQ(manager->getHandleInfo(id3D, &info), 0);
    EXPECT_EQ(info.minDistance, before.minDistance);
    d.minDistance = 2.0f;
    d.maxDistance = 8.0f;
    EXPECT_EQ(manager->setHandle3D(id3D, d, 0xC), 0);
    ASSERT_EQ(manager->getHandleInfo(id3D, &info), 0);
    EXPECT_EQ(info.maxDistance, 8.0f);
}

TEST_F(SeManagerTest, UnloadingCancelsPendingRequestsFirst) {
    ASSERT_EQ(createManager(), 0);
    loadShortAndLong();
    uint32_t playing = 0, pending = 0;
    ASSERT_EQ(manager->play2D(0, request(1), &playing), 0);
    tick(1);
    ASSERT_EQ(manager->play2D(0, request(1), &pending), 0);
    ASSERT_EQ(manager->setHandleVolume(playing, 0.2f), 0);
    ASSERT_EQ(manager->unloadBank(0, 0), 0);
    EXPECT_EQ(state(pending), 0u);
    EXPECT_EQ(state(playing), 0u);
    // Loading the bank again does not start the cancelled play.
    ASSERT_EQ(load(0, 0, m_bank), 0);
    tick(1);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
}

TEST_F(SeManagerTest, EnumerationHoldsTheManagerLock) {
    ASSERT_EQ(createManager(), 0);
    loadShortAndLong();
    EXPECT_EQ(manager->beginEnumeration(), 0);
    uint32_t a = 0;
    ASSERT_EQ(manager->play2D(0, request(1), &a), 0);
    ASSERT_EQ(manager->play2D(0, request(0), nullptr), 0);
    ASSERT_EQ(manager->beginEnumeration(), 1);
    std::atomic<bool> played{false};
    std::thread other([&] {
        manager->play2D(0, request(1), nullptr);
        played = true;
    });
    std::vector<uint32_t> ids;
    S_SE_HANDLE_INFO info;
    while (manager->nextHandle(&info) == 1)
        ids.push_back(info.id);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(played.load());
    manager->endEnumeration();
    other.join();
    EXPECT_TRUE(played.load());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], a);
}

} // namespace
