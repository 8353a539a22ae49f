// The GPU seam's device records the headless runs and the back-buffer dumps read: the validation
// count, the draws under each debug-event path and a subresource's bytes. The rest of GpuTest (the
// call log, injected failures, the timeline, texel peeks) is the tests' side, defined by the
// test-support library nerith_platform_controls (tests/support/platform).
#include "platform/gpu/GpuTest.h"

#include "GpuInternals.h"

namespace platform::gpu {

uint64_t GpuTest::validationErrorCount() const {
    std::lock_guard guard(m_device->internals().lock);
    return m_device->internals().validation.size() + m_device->internals().validationDropped;
}

std::map<std::u16string, uint64_t> GpuTest::drawsByEvent() const {
    std::lock_guard guard(m_device->internals().lock);
    std::map<std::u16string, uint64_t> counts;
    for (const auto& [path, count] : m_device->internals().drawsByEvent)
        counts.emplace(path, count.load(std::memory_order_relaxed));
    return counts;
}

std::vector<uint8_t> GpuTest::subresourceBytes(Resource* resource, uint32_t subresource) const {
    if (resource == nullptr || subresource >= resource->subresourceCount())
        return {};
    const DeviceBytes& bytes = resource->readBytes(subresource);
    return {bytes.begin(), bytes.end()};
}

} // namespace platform::gpu
