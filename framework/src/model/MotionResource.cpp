// Motion entries loaded through the resource loader: a motion set queued with loadMotion, seen
// through the motion entry's resource interface.
#include "ambrix/model/MotionEntry.h"

#include "ambrix/resource/TypedLoaders.h"

namespace ambrix {

namespace {

// Motions queue on loader channel 1 at scope -1 (the lowest, taken as 0), so that they do not
// wait behind the map and texture loads of channel 0.
constexpr int32_t kMotionChannel = 1;
constexpr int32_t kMotionScope = -1;

class LoadedMotion final : public MotionResource {
public:
    explicit LoadedMotion(AXResourceHandle* handle) : m_handle(handle) {}

    bool isSettled() const override { return m_handle->isSettled(); }
    vxgl::CMotionData* getMotionData() override {
        if (!m_handle->isSettled())
            return nullptr;
        // A motion set answers its first motion; a single motion file the motion itself.
        if (!m_handle->children().empty())
            return dynamic_cast<vxgl::CMotionData*>(m_handle->getChildResource(0));
        return dynamic_cast<vxgl::CMotionData*>(m_handle->getResource());
    }
    // Gives the entry back and ends this view of it.
    void release() override {
        m_handle->release();
        delete this;
    }

private:
    AXResourceHandle* m_handle;
};

} // namespace

MotionResource* loadMotionResource(const char* name) {
    return wrapMotionHandle(loadMotion(name, kMotionChannel, kMotionScope));
}

MotionResource* wrapMotionHandle(AXResourceHandle* handle) {
    return handle != nullptr ? new LoadedMotion(handle) : nullptr;
}

} // namespace ambrix
