// Motion entries loaded through the resource loader: a motion set queued with loadMotion, seen
// through the motion entry's resource interface.
#include "ambrix/model/MotionEntry.h"

#include "ambrix/resource/TypedLoaders.h"

namespace ambrix {

namespace {

constexpr int32_t kMotionChannel = 0;
constexpr int32_t kMotionScope = 0;

class LoadedMotion final : public MotionResource {
public:
    explicit LoadedMotion(AXResourceHandle* handle) : m_handle(handle) {}

    bool isSettled() const override { return m_handle->isSettled(); }
    vxgl::CMotionData* getMotionData() override {
        if (!m_handle->isSettled())
            return nullptr;
        if (auto* motion = dynamic_cast<vxgl::CMotionData*>(m_handle->getResource()))
            return motion;
        return dynamic_cast<vxgl::CMotionData*>(m_handle->getChildResource(0));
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
