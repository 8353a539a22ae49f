// A graphics device without a display: it accepts the device levels it is allowed to, counts the
// frames it is given and can pace presents to a fixed refresh interval, as a swap chain waiting
// for the vertical blank would. The framework uses it until the Direct3D 11 device exists, and
// tests use its refusals to exercise device-creation failure.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/core/GraphicsDevice.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

struct HeadlessDeviceConfig {
    // Bit n set: device level n is refused. All bits set: no level works.
    uint32_t refusedLevels = 0;
    // Time between presents; 0 presents at once.
    uint32_t frameIntervalMicroseconds = 0;
};

class AXHeadlessGraphicsDevice final : public AXGraphicsDevice {
public:
    static constexpr uint32_t kRefuseAllLevels = 0xFFFFFFFFu;
    // A refresh of 60 Hz.
    static constexpr uint32_t kSixtyHertzMicroseconds = 16667;

    // Made in `allocator`, which release() gives it back to.
    static AXHeadlessGraphicsDevice* create(vxgl::IMemoryAllocator* allocator, const HeadlessDeviceConfig& config);

    bool createDevice(const AXDeviceParams& params) override;
    void resetRenderStates() override {}
    bool beginFrame(uint32_t clearFlags, uint32_t clearColor, float depth, uint8_t stencil) override;
    void clear(uint32_t, uint32_t, float, uint8_t) override {}
    void endFrame(int32_t argument) override;
    void releaseBoundObjects() override {}
    void present() override;
    uint64_t insertFence() override { return ++m_lastFence; }
    // Work is done when it is submitted.
    bool isFencePassed(uint64_t fence) override { return fence <= m_lastFence; }
    void release() override;

    int32_t getCreatedLevel() const { return m_createdLevel; }
    uint32_t getCreateAttempts() const { return m_createAttempts; }
    uint64_t getFramesBegun() const { return m_framesBegun.load(); }
    uint64_t getPresentCount() const { return m_presents.load(); }

    AXHeadlessGraphicsDevice(vxgl::IMemoryAllocator* allocator, const HeadlessDeviceConfig& config)
        : m_allocator(allocator), m_config(config) {}

private:
    vxgl::IMemoryAllocator* m_allocator;
    HeadlessDeviceConfig m_config;
    int32_t m_createdLevel = -1;
    uint32_t m_createAttempts = 0;
    std::atomic<uint64_t> m_framesBegun{0};
    std::atomic<uint64_t> m_presents{0};
    std::atomic<uint64_t> m_lastFence{0};
    int64_t m_nextPresentTick = 0;
};

} // namespace ambrix
