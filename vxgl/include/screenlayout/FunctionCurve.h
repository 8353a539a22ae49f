// An animation curve of a layout: keys of (frame, value, slopes) evaluated by cubic Hermite
// interpolation between neighbouring keys, the frame clamped to the curve's range first. Curves
// are counted and live in an allocator resource; panes bind them to their properties.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"

namespace vxgl::scl {

class CFunctionCurve : public CResource {
public:
    // One key: 36 bytes as the layout file stores them.
    struct S_KEY_DATA {
        float frame;
        float value;
        float inSlope;
        float outSlope;
        uint32_t interpolation;  // 0 Hermite, 1 linear, 2 step (hold the key's value)
        float reserved[4];
    };
    static_assert(sizeof(S_KEY_DATA) == 36);

    explicit CFunctionCurve(prvt::CMemoryAllocatorRes* resource);
    ~CFunctionCurve() override;
    void destroySelf() override;

    uint32_t getKeyCount() const { return m_keys.getCount(); }
    const S_KEY_DATA* getKeys() const { return m_keys.data(); }
    // Appends a key; keys are expected in ascending frame order.
    void addKey(const S_KEY_DATA& key) { m_keys.add(key); }
    bool reserveKeys(uint32_t count) { return m_keys.reserve(count); }
    // The value at frame; 0 without keys.
    double evaluate(double frame) const;

private:
    prvt::CMemoryAllocatorRes* m_resource;  // counted; holds the curve and its keys
    prvt::S_SCL_ARRAY_EX<S_KEY_DATA> m_keys;
};

// A curve in the resource's allocator with room for keyCapacity keys; count 1, or null.
CFunctionCurve* createFunctionCurve(prvt::CMemoryAllocatorRes* resource, uint32_t keyCapacity);
// A copy of the curve and its keys in the resource; count 1, or null when memory runs out.
CFunctionCurve* cloneFunctionCurve(const CFunctionCurve* curve, prvt::CMemoryAllocatorRes* resource);

} // namespace vxgl::scl
