// Animation curves of layouts.
#include "screenlayout/FunctionCurve.h"

#include <new>

namespace vxgl::scl {

CFunctionCurve::CFunctionCurve(prvt::CMemoryAllocatorRes* resource) : m_resource(resource) {
    if (m_resource != nullptr)
        m_resource->addRef();
    m_keys.setAllocator(resource);
}

CFunctionCurve::~CFunctionCurve() {
    m_keys.release();
}

void CFunctionCurve::destroySelf() {
    prvt::CMemoryAllocatorRes* resource = m_resource;
    this->~CFunctionCurve();
    if (resource != nullptr) {
        resource->getAllocator()->free(this);
        resource->release();
    }
}

double CFunctionCurve::evaluate(double frame) const {
    const uint32_t count = m_keys.getCount();
    if (count == 0)
        return 0.0;
    const S_KEY_DATA* keys = m_keys.data();
    if (frame <= keys[0].frame || count == 1)
        return keys[0].value;
    if (frame >= keys[count - 1].frame)
        return keys[count - 1].value;
    uint32_t i = 0;
    while (i + 1 < count && keys[i + 1].frame <= frame)
        ++i;
    const S_KEY_DATA& a = keys[i];
    const S_KEY_DATA& b = keys[i + 1];
    const double span = double(b.frame) - double(a.frame);
    if (span <= 0.0 || a.interpolation == 2)
        return a.value;
    const double t = (frame - a.frame) / span;
    if (a.interpolation == 1)
        return a.value + (double(b.value) - a.value) * t;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * span * a.outSlope +
           (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * span * b.inSlope;
}

CFunctionCurve* createFunctionCurve(prvt::CMemoryAllocatorRes* resource, uint32_t keyCapacity) {
    if (resource == nullptr || resource->getAllocator() == nullptr)
        return nullptr;
    void* memory = resource->getAllocator()->allocateAlignedZero(sizeof(CFunctionCurve), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* curve = new (memory) CFunctionCurve(resource);
    if (keyCapacity != 0 && !curve->reserveKeys(keyCapacity)) {
        curve->destroySelf();
        return nullptr;
    }
    curve->addRef();
    return curve;
}

CFunctionCurve* cloneFunctionCurve(const CFunctionCurve* curve, prvt::CMemoryAllocatorRes* resource) {
    if (curve == nullptr)
        return nullptr;
    CFunctionCurve* copy = createFunctionCurve(resource, curve->getKeyCount());
    if (copy == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < curve->getKeyCount(); ++i)
        copy->addKey(curve->getKeys()[i]);
    return copy;
}

} // namespace vxgl::scl
