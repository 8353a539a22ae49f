// The display-less graphics device.
#include "ambrix/core/HeadlessGraphicsDevice.h"

#include "ambrix/memory/Memory.h"
#include "platform/Threads.h"
#include "vxgl/system/System.h"

namespace ambrix {

// Stands in for a graphics device without drawing: it can refuse chosen device levels, counts
// frames and presents, and can pace present() to a fixed interval. createDevice() has to accept a
// level before beginFrame() reports success, while present() counts and waits whether or not a
// frame was begun. release() destroys the object itself, so no call may follow it.
AXHeadlessGraphicsDevice* AXHeadlessGraphicsDevice::create(vxgl::IMemoryAllocator* allocator,
                                                           const HeadlessDeviceConfig& config) {
    if (allocator == nullptr)
        return nullptr;
    return createObject<AXHeadlessGraphicsDevice>(allocator, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_ENGINE},
                                                  allocator, config);
}

bool AXHeadlessGraphicsDevice::createDevice(const AXDeviceParams& params) {
    ++m_createAttempts;
    const int32_t level = params.displayMode.deviceLevel;
    // The range test comes first because a shift by a negative count or by 32 and more is
    // undefined. Level 3 tests the mask value 8.
    const bool refused = level < 0 || level >= 32 || (m_config.refusedLevels & (1u << level)) != 0;
    if (refused)
        return false;
    m_createdLevel = level;
    return true;
}

bool AXHeadlessGraphicsDevice::beginFrame(uint32_t, uint32_t, float, uint8_t) {
    if (m_createdLevel < 0)
        return false;
    m_framesBegun.fetch_add(1);
    return true;
}

void AXHeadlessGraphicsDevice::endFrame(int32_t) {}

void AXHeadlessGraphicsDevice::present() {
    m_presents.fetch_add(1);
    if (m_config.frameIntervalMicroseconds == 0)
        return;
    // Waits for the next refresh; a present that is late by a whole interval starts a new beat.
    const int64_t frequency = vxgl::getTimerFrequency();
    // Multiplying first keeps the precision: 10,000,000 ticks a second and 16,667 microseconds
    // give 166,670 ticks.
    const int64_t interval = frequency * int64_t(m_config.frameIntervalMicroseconds) / 1000000;
    int64_t now = vxgl::getTimerCount();
    if (m_nextPresentTick == 0 || now - m_nextPresentTick > interval)
        m_nextPresentTick = now;
    while (now < m_nextPresentTick) {
        // With less than a millisecond left this is 0, and the loop polls the timer until the tick
        // arrives.
        const int64_t milliseconds = (m_nextPresentTick - now) * 1000 / frequency;
        platform::Sleep(uint32_t(milliseconds > 0 ? milliseconds : 0));
        now = vxgl::getTimerCount();
    }
    // Counted from the scheduled tick, not from now, so a late wake-up does not shift the
    // following beats.
    m_nextPresentTick += interval;
}

void AXHeadlessGraphicsDevice::release() { destroyObject(this, m_allocator); }

} // namespace ambrix
