// The field's ambient sounds bound to places: point sounds (at a place or on named placed objects)
// and line sounds (heard from the point of a chain of segments nearest to the listener), read from
// the field sound maps for the current map. The update keeps the 3D listener on the field camera
// and starts every emitter's sound that is not playing; a sound that has ended is dropped and
// starts again on the next frame. Switching off stops everything the core started.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "vxgl/math/Vector.h"

struct FMSoundLine;

class FMSoundCore : public ambrix::AXSingleton<FMSoundCore> {
public:
    // A line group uses at most this many segments; groups 0..4 are looked at.
    static constexpr int32_t kMaxLineSegments = 10;
    static constexpr int32_t kLineGroupCount = 5;
    // A point sound at a place fades in over this time.
    static constexpr float kPointFadeInSeconds = 1.0f;
    // The field-map camera controller, the only one the listener follows.
    static constexpr int32_t kFieldMapController = 8;

    struct Handle {
        int32_t handle = -1;
        int32_t key = -1;  // point index, or sound id x kLineGroupCount + line group number
    };

    FMSoundCore();
    ~FMSoundCore() override;

    void initialize() {}
    void reset();
    // A different map stops the old map's sounds and looks at every emitter again; in every case
    // the core is on afterwards.
    void setMap(int32_t mapId);
    void setActive(bool active, bool force);
    // The job "animateSound": listener, point sounds, line sounds.
    bool update(float dt);
    bool draw() { return true; }

    bool isActive() const { return m_active != 0; }
    int32_t getMap() const { return m_map; }
    bool arePointsPending() const { return m_pointsPending != 0; }
    bool areLinesPending() const { return m_linesPending != 0; }
    const std::vector<Handle>& getPointSoundHandles() const { return m_pointSoundHandles; }
    const std::vector<int32_t>& getPlainSoundIds() const { return m_plainSoundIds; }
    const std::vector<Handle>& getLineSoundHandles() const { return m_lineSoundHandles; }

    // Where a line group is heard from the listener: the segments' blended nearest point; false
    // without segments. At most kMaxLineSegments lines are used.
    static bool getLinePosition(Vector4& out, const Vector4& listener, const Vector3& up,
                                const std::vector<FMSoundLine>& lines);

private:
    void updatePointSounds();
    void updateLineSounds(const Vector3& listener, const Vector3& up);
    // What the first entries of a point or group decide: true when nothing is to be started.
    // moveTo (lines only) is where a sound that keeps playing is moved.
    bool keepOrDrop(std::vector<Handle>& handles, int32_t key, const Vector4* moveTo);

    uint8_t m_active = 0;
    int32_t m_map = -1;
    uint8_t m_pointsPending = 0;
    uint8_t m_linesPending = 0;
    std::vector<Handle> m_pointSoundHandles;
    std::vector<int32_t> m_plainSoundIds;
    std::vector<Handle> m_lineSoundHandles;
};
