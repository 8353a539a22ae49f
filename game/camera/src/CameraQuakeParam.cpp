// The parameter shake: channel set-up by id, the per-frame channel pass and the block it fills.
#include "camera/CameraQuakeParam.h"

#include <algorithm>

#include "CameraObjectHeap.h"
#include "camera/CameraQuakeCircularData.h"
#include "camera/CameraQuakeNoiseData.h"
#include "camera/CameraQuakeParamData.h"
#include "camera/CameraQuakeRandomData.h"
#include "vxgl/math/ScalarMath.h"

CameraQuakeParam::CameraQuakeParam() : CameraQuakeBase(CAMERA_QUAKE_KIND_PARAM) {
    // addChannel keeps the list within kMaxChannels, so its push_back never has to reallocate.
    m_channels.reserve(kMaxChannels);
}

// The shake owns its channels, so those still listed are destroyed with it.
CameraQuakeParam::~CameraQuakeParam() {
    for (CameraQuakeBaseData* channel : m_channels)
        destroyCameraObject(channel);
}

// Roll widths arrive in degrees and are kept in radians: 180 becomes pi for roll and stays 180 for
// other types.
float CameraQuakeParam::toAxisUnits(int32_t type, float width) {
    return type == kQuakeAxisRoll ? degToRad(width) : width;
}

CameraQuakeBaseData* CameraQuakeParam::findChannel(int32_t id) {
    for (CameraQuakeBaseData* channel : m_channels)
        if (channel->getId() == id)
            return channel;
    return nullptr;
}

// Takes ownership of channel and keeps ids unique, with the newest at the back. Adding id 2 to the
// list 1, 2, 3 gives 1, 3, 2.
void CameraQuakeParam::addChannel(CameraQuakeBaseData* channel) {
    auto same = std::find_if(m_channels.begin(), m_channels.end(),
                             [&](CameraQuakeBaseData* c) { return c->getId() == channel->getId(); });
    // The channel with the same id goes first, so setting an id again in a full list does not also
    // push out an unrelated channel.
    if (same != m_channels.end()) {
        destroyCameraObject(*same);
        m_channels.erase(same);
    }
    // With no free place left, the front channel, the one set longest ago, makes room.
    if (m_channels.size() >= kMaxChannels) {
        destroyCameraObject(m_channels.front());
        m_channels.erase(m_channels.begin());
    }
    m_channels.push_back(channel);
}

// A channel the heap has no room for is not set up; the channel of the id, if any, stays.
void CameraQuakeParam::setParam(int32_t id, int32_t type, float width, float duration, float interval,
                                float phaseDegrees, bool randomPhase) {
    auto* channel = createCameraObject<CameraQuakeParamData>(id);
    if (channel == nullptr)
        return;
    channel->setParam(type, toAxisUnits(type, width), duration, interval, degToRad(phaseDegrees),
                      randomPhase);
    addChannel(channel);
}

void CameraQuakeParam::setRandom(int32_t id, int32_t type, float lower, float upper, float duration) {
    auto* channel = createCameraObject<CameraQuakeRandomData>(id);
    if (channel == nullptr)
        return;
    // Both bounds are converted, so they stay comparable in the same unit.
    channel->setRandom(type, toAxisUnits(type, lower), toAxisUnits(type, upper), duration);
    addChannel(channel);
}

void CameraQuakeParam::setCircular(int32_t id, int32_t type, float width, float jitter, float duration,
                                   float interval, float phaseDegrees, bool randomPhase) {
    auto* channel = createCameraObject<CameraQuakeCircularData>(id);
    if (channel == nullptr)
        return;
    // Only width goes through the axis conversion; jitter is handed on as it came.
    channel->setCircular(type, toAxisUnits(type, width), jitter, duration, interval, degToRad(phaseDegrees),
                         randomPhase);
    addChannel(channel);
}

void CameraQuakeParam::setHandShake(int32_t id, int32_t type, float width, float duration, float interval) {
    auto* channel = createCameraObject<CameraQuakeNoiseData>(id);
    if (channel == nullptr)
        return;
    channel->setNoise(type, toAxisUnits(type, width), duration, interval);
    addChannel(channel);
}

// The command names no type, so the units follow the type the channel was set up with. An id
// without a channel is ignored, as in the other setters that look a channel up.
void CameraQuakeParam::setWidth(int32_t id, float width, float time, int32_t curveId) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->setWidth(toAxisUnits(channel->getType(), width), time, curveId);
}

void CameraQuakeParam::setInterval(int32_t id, float interval, float time) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->setInterval(interval, time);
}

void CameraQuakeParam::setOffset(int32_t id, float angleDegrees) {
    if (CameraQuakeBaseData* channel = findChannel(id)) {
        // The one angle is used for all three axes.
        const float angle = degToRad(angleDegrees);
        channel->setTargetRotation(Vector3(angle, angle, angle));
    }
}

void CameraQuakeParam::setTarget(int32_t id, int32_t targetKind, int32_t targetId, int32_t targetPoint,
                                 const Vector3& vector, float radius, int32_t curveId) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->setTarget(targetKind, targetId, targetPoint, vector, radius, curveId);
}

void CameraQuakeParam::setTargetThreshold(int32_t id, float distance) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->setThreshold(distance);
}

// The channel object stays in the list here; update is what removes inactive channels.
void CameraQuakeParam::stopChannel(int32_t id) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->stop();
}

void CameraQuakeParam::setDuration(int32_t id, float seconds) {
    if (CameraQuakeBaseData* channel = findChannel(id))
        channel->setDuration(seconds);
}

// Updates the active channels and destroys those found inactive. A channel that ends during its
// own update is kept until the next pass, so fillShakeBlock can still apply its last value.
void CameraQuakeParam::update(float dt) {
    // Taken before the pass: when this pass removes the last channel, the shake still counts as
    // active until the following update.
    m_active = !m_channels.empty();
    if (!m_active)
        return;
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if ((*it)->isActive()) {
            (*it)->update(dt);
            ++it;
        } else {
            destroyCameraObject(*it);
            // erase returns the next element, so the iterator is advanced by hand only in the
            // other branch.
            it = m_channels.erase(it);
        }
    }
}

// The channels work on a local block that then overwrites the caller's, so nothing left from an
// earlier frame survives, even with no channels.
void CameraQuakeParam::fillShakeBlock(CameraShakeBlock& block) {
    CameraShakeBlock frame;
    for (CameraQuakeBaseData* channel : m_channels)
        channel->apply(frame);
    block = frame;
}

void CameraQuakeParam::stop() {
    for (CameraQuakeBaseData* channel : m_channels)
        channel->stop();
}
