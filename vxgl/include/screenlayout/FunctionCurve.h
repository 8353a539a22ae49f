// An animation curve of a layout: it maps a frame to one value of one pane attribute. Keys carry
// a leaving value (from the key on) and an arriving value (how the segment before it ends), so a
// key can make a jump; each segment is constant, linear or a cubic Bezier in (frame, value)
// whose handles are offsets from its two keys. Values are clamped into the curve's bounds.
//
// Curves live in their layout's object memory and are made and cloned through a function curve
// maker over the object allocator of the layout that is to own them; their keys live in the
// layout's container allocator resource.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl::scl {

class CFunctionCurve : public CResource {
public:
    // One key as the layout file stores it.
    struct S_KEY_DATA {
        float frame;
        float outFrameOffset;
        float outValueOffset;
        float inFrameOffset;
        float inValueOffset;
        float leavingValue;
        float arrivingValue;
        uint8_t interpolation; // of the segment that starts here
        uint8_t reserved[7];
    };
    static_assert(sizeof(S_KEY_DATA) == 36);

    enum : uint8_t { kInterpolationConstant = 1, kInterpolationLinear = 2, kInterpolationBezier = 3 };
    // Key storage: a fixed array carved once, or a growable array on the allocator resource.
    enum : uint8_t { kKeysFixed = 0, kKeysGrowable = 1 };

    CFunctionCurve(const prvt::S_OBJECT_MEMORY_OWNER& owner, uint8_t keyStorage);
    ~CFunctionCurve() override;
    // Runs the destructor, then drops the arena reference or frees the curve through its allocator.
    void destroySelf() override;

    // Storage for n keys from resource (a fixed array falls back to the shared layout resource
    // when resource has no room; without room anywhere the curve takes no keys).
    void allocateKeys(prvt::CMemoryAllocatorRes* resource, uint32_t n);
    // Appends at the end; keys are kept in ascending frame order by their writer.
    void addKey(const S_KEY_DATA& key) { m_keys.add(key); }
    uint32_t getKeyCount() const { return m_keys.getCount(); }
    const S_KEY_DATA* getKey(uint32_t index) const {
        return index < m_keys.getCount() ? m_keys.at(index) : nullptr;
    }
    // Nothing happens when either index is 0xFFFFFFFF or past the keys.
    void swapKeys(uint32_t i, uint32_t j) { m_keys.swap(i, j); }
    uint8_t getKeyStorage() const { return m_keyStorage; }

    float getEndFrame() const { return m_endFrame; }
    void setEndFrame(float frame) { m_endFrame = frame; }
    float getDefaultValue() const { return m_defaultValue; }
    void setDefaultValue(float value) { m_defaultValue = value; }
    float getLowerBound() const { return m_lowerBound; }
    void setLowerBound(float value) { m_lowerBound = value; }
    float getUpperBound() const { return m_upperBound; }
    void setUpperBound(float value) { m_upperBound = value; }

    // The value at frame (taken as float32 and limited to 0..end frame), clamped into the bounds.
    double evaluate(double frame) const;
    // The value between adjacent keys k0 and k1 at frame t and the Bezier parameter g it took;
    // false for an interpolation byte other than 1, 2 and 3.
    static bool interpolate(const S_KEY_DATA& k0, const S_KEY_DATA& k1, double t, double* g, double* value);
    // Multiplies every key value and handle value offset above 1.1920929e-05 in magnitude.
    void scaleValues(float factor);
    // Zeroes the frame, default and bounds and frees the keys.
    void clear();

private:
    prvt::S_SCL_ARRAY_EX<S_KEY_DATA> m_keys;
    float m_endFrame = 0.0f;
    float m_defaultValue = 0.0f;
    float m_lowerBound = 0.0f;
    float m_upperBound = 0.0f;
    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    uint8_t m_keyStorage;
    void* m_fixedKeys = nullptr;
    prvt::CMemoryAllocatorRes* m_fixedKeysRes = nullptr; // counted while the fixed keys live
};

namespace prvt {

// Makes and clones curves in the memory of one layout; set up for one operation, then cleared.
struct S_FUNCTION_CURVE_MAKER {
    S_SHARED_MEMORY_ALLOCATOR* objectAllocator = nullptr;

    void init(S_SHARED_MEMORY_ALLOCATOR* allocator) { objectAllocator = allocator; }
    void clear() { objectAllocator = nullptr; }
    // A keyless curve from the object allocator, aligned 16; count 1, or null.
    CFunctionCurve* createFunctionCurve(uint8_t keyStorage);
    // A curve with source's keys, end frame, default and bounds, its keys in resource; it shares
    // nothing with source. Count 1, or null.
    CFunctionCurve* cloneFunctionCurve(const CFunctionCurve* source, CMemoryAllocatorRes* resource);
};

} // namespace prvt

} // namespace vxgl::scl
