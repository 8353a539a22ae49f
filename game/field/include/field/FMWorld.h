// The field world as the field's characters and effects see it so far: its job manager with the
// world's sections, the current field-map number and the distances beyond which characters fade
// out and effects pause. The
// world publishes itself in the field-object registry while it lives.
#pragma once

#include <cstdint>

namespace ambrix {
class IJobManager;
class IJobSection;
}

class FMWorld {
public:
    static constexpr int32_t kWorkerCount = 7;

    // Adds the world's sections "Physics" (0), "Chara" (16), "PostChara" (32), "Animate" (48)
    // and "PostAnimate" (64) to jobs (not owned; may be null) and publishes the world.
    explicit FMWorld(ambrix::IJobManager* jobs = nullptr);
    // Takes its sections out of the manager again and unpublishes the world.
    ~FMWorld();
    FMWorld(const FMWorld&) = delete;
    FMWorld& operator=(const FMWorld&) = delete;

    // The published world, or null.
    static FMWorld* getInstance();

    ambrix::IJobManager* getJobManager() const { return m_jobs; }
    int32_t getMapNo() const { return m_mapNo; }
    void setMapNo(int32_t mapNo) { m_mapNo = mapNo; }
    // Negative: no far fade.
    float getCharacterFadeDistance() const { return m_fadeDistance; }
    void setCharacterFadeDistance(float distance) { m_fadeDistance = distance; }
    // The distance beyond which effects are paused. Negative: no culling.
    float getEffectViewDistance() const { return m_effectViewDistance; }
    void setEffectViewDistance(float distance) { m_effectViewDistance = distance; }

private:
    static constexpr int kSectionCount = 5;

    ambrix::IJobManager* m_jobs;
    ambrix::IJobSection* m_sections[kSectionCount] = {};
    int32_t m_mapNo = -1;
    float m_fadeDistance = -1.0f;
    float m_effectViewDistance = -1.0f;
};

// The world's current field-map number; -1 without a world.
int32_t getCurrentFieldMapId();
