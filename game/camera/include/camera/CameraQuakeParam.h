// A parameter shake: up to 16 channels (sine, noise, random, circular) that event commands set up
// and address by id. Setting up an id in use replaces its channel; a seventeenth channel drops the
// oldest. A channel that has stopped still adds its last frame and is deleted by the next update,
// so the shake stays active until the update after its last channel ended.
//
// Floats arrive already divided by 100 from the command words; widths of axis type 9 (roll) and
// phases are given in degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "camera/CameraQuakeBase.h"
#include "camera/CameraQuakeBaseData.h"

class CameraQuakeParam : public CameraQuakeBase {
public:
    static constexpr size_t kMaxChannels = 16;

    CameraQuakeParam();
    ~CameraQuakeParam() override;

    // Keeps the channels of this frame: active ones are updated, stopped ones deleted.
    void update(float dt) override;
    void fillShakeBlock(CameraShakeBlock& block) override;
    // Stops every channel; they go at the next update.
    void stop() override;
    bool isActive() override { return !m_channels.empty(); }

    void setParam(int32_t id, int32_t type, float width, float duration, float interval, float phaseDegrees,
                  bool randomPhase);
    void setRandom(int32_t id, int32_t type, float lower, float upper, float duration);
    void setCircular(int32_t id, int32_t type, float width, float jitter, float duration, float interval,
                     float phaseDegrees, bool randomPhase);
    void setHandShake(int32_t id, int32_t type, float width, float duration, float interval);
    void setWidth(int32_t id, float width, float time, int32_t curveId);
    void setInterval(int32_t id, float interval, float time);
    // Stores the angle, in radians, in every component of the channel's target rotation.
    void setOffset(int32_t id, float angleDegrees);
    void setTarget(int32_t id, int32_t targetKind, int32_t targetId, int32_t targetPoint,
                   const Vector3& vector, float radius, int32_t curveId);
    void setTargetThreshold(int32_t id, float distance);
    void stopChannel(int32_t id);
    void setDuration(int32_t id, float seconds);

    // The first channel with the id, or null.
    CameraQuakeBaseData* findChannel(int32_t id);
    size_t getChannelCount() const { return m_channels.size(); }
    CameraQuakeBaseData* getChannel(size_t index) const { return m_channels[index]; }

    // Widths of the roll axis are given in degrees.
    static float toAxisUnits(int32_t type, float width);

private:
    // Replaces the channel of the same id (deleted) and appends, dropping the oldest at 16.
    void addChannel(CameraQuakeBaseData* channel);

    std::vector<CameraQuakeBaseData*> m_channels;
};
