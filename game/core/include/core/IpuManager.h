// A short queue of full-screen pictures ("IPU" pictures: a black or white cover, the closing
// wall, chapter cards, logos) so that a new picture can fade in over the previous one, which is
// retired once the new one is opaque. Screens own one, update it every frame and render it last.
//
// The textures, the quad and the camera of each picture come with the graphics device; here a
// picture is its id and its fade, and render reports whether any picture would draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/Ipu.h"

enum IpuPictureId : int32_t {
    IPU_CAPTURE = 0,
    IPU_ERASE = 1,
    IPU_BLACK_BG = 2,
    IPU_WHITE_BG = 3,
    IPU_ZOZ_WALL = 10,
};

inline constexpr int32_t kIpuPictureCount = 376;

class IpuManager {
public:
    IpuManager() = default;

    // The value given to the pictures this manager creates (the owning screen's type).
    void setOwnerValue(int32_t value) { m_ownerValue = value; }
    int32_t getOwnerValue() const { return m_ownerValue; }

    // Shows a picture on the newest entry (creating one when the queue is empty), at full alpha;
    // IPU_ERASE or an id without picture removes it. Answers the newest picture's id, -1 when it
    // was removed.
    int32_t show(int32_t id, bool force);
    // Keeps at most the newest picture, then fades a new one in over it.
    void crossFade(int32_t id, float seconds);
    void fadeIn(float seconds);

    void update(float dt);
    // Draws every active picture, oldest first; true when any drew.
    bool render();
    // Hides the oldest picture; true when the queue is empty.
    bool hideFront();
    bool isAnyActive() const;
    bool isAnyFading() const;
    void setShake(float amplitude, float seconds);
    float getShakeSecondsLeft() const { return m_shakeSecondsLeft; }

    size_t getPictureCount() const { return m_pictures.size(); }
    // The id of the newest picture, -1 with none.
    int32_t getNewestId() const { return m_pictures.empty() ? -1 : m_pictures.back().getPictureId(); }
    uint32_t getRenderCount() const { return m_renderCount; }

private:
    // Shows a picture on an entry: a picture id at full opacity, or none (-1).
    static void showOn(Ipu& picture, int32_t id, bool force);

    std::deque<Ipu> m_pictures;
    int32_t m_ownerValue = -1;
    float m_shakeAmplitude = 0.0f;
    float m_shakeSecondsLeft = 0.0f;
    uint32_t m_renderCount = 0;
};
