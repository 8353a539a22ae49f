// A short queue of full-screen pictures (Ipu.h) so that a new picture can fade in over the
// previous one, which is retired once the new one is opaque; a screen shake that offsets every
// picture; and the picture commands of event scripts. Screens own one, update it every frame and
// render it last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/picture/Ipu.h"
#include "core/picture/IpuShake.h"
#include "event/EventCmdArgList.h"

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
    // Event commands.
    static constexpr uint32_t kCmdShow = 0x75300001;
    static constexpr uint32_t kCmdCrossFade = 0x75300002;
    static constexpr uint32_t kCmdWaitFade = 0x75300003;
    static constexpr uint32_t kCmdRateShader = 0x75300004;
    static constexpr uint32_t kCmdShake = 0x75300005;
    static constexpr uint32_t kCmdWaitShake = 0x75300006;
    static constexpr uint32_t kCmdMove = 0x75300007;
    static constexpr uint32_t kCmdWaitMove = 0x75300008;
    static constexpr uint32_t kCmdLogo = 0x75300009;
    static constexpr uint32_t kCmdWait = 0x75000017;

    // Whether a field world exists (the logo command shows the maker's logo only without one);
    // installed by the field.
    using FieldWorldQuery = bool (*)();
    static void setFieldWorldQuery(FieldWorldQuery query);
    // The installed query's answer; false without one.
    static bool hasFieldWorld();

    IpuManager();

    // The value given to the pictures this manager creates (the owning screen's type).
    void setOwnerValue(int32_t value) { m_ownerValue = value; }
    int32_t getOwnerValue() const { return m_ownerValue; }

    // Shows a picture on the newest entry (creating one when the queue is empty), at full alpha;
    // IPU_ERASE or an id without picture removes it. Answers the newest picture's id, -1 when it
    // was removed.
    int32_t show(int32_t id, bool force);
    // Keeps at most the newest picture, then fades a new one in over it; an id that shows nothing
    // (the eraser, no file) fades nothing, and the pictures retire at the next updates.
    void crossFade(int32_t id, float seconds);
    void fadeIn(float seconds);

    void update(float dt);
    // As update, but a single picture stays while it still fades.
    void updateAfterFade(float dt);
    // Draws every active picture, oldest first; true when any drew.
    bool render();
    // Hides the oldest picture; true when the queue is empty.
    bool hideFront();
    bool isAnyActive() const;
    bool isAnyFading() const;
    // Seconds of -1 or less shake for ever.
    void setShake(float amplitude, float seconds) { m_shake.set(amplitude, seconds); }
    float getShakeSecondsLeft() const { return m_shake.getSecondsLeft(); }
    const IpuShake& getShake() const { return m_shake; }
    void setShaderId(int32_t id) { m_shaderId = id; }
    int32_t getShaderId() const { return m_shaderId; }

    // ---- event commands ----
    bool isMyCommand(const EventCmdArgList& cmd) const;
    bool isMyWaitCommand(const EventCmdArgList& cmd) const { return cmd.getCode() == kCmdWait; }
    bool execCommand(const EventCmdArgList& cmd);
    // True once the command has finished.
    bool updateCommand(float dt, const EventCmdArgList& cmd);

    size_t getPictureCount() const { return m_pictures.size(); }
    // The id of the newest picture, -1 with none.
    int32_t getNewestId() const { return m_pictures.empty() ? -1 : m_pictures.back().getPictureId(); }
    // The oldest queued picture (the one in front); null when the queue is empty.
    Ipu* getFront() { return m_pictures.empty() ? nullptr : &m_pictures.front(); }
    // The newest queued picture; null when the queue is empty.
    Ipu* getBack() { return m_pictures.empty() ? nullptr : &m_pictures.back(); }
    const Ipu* getPicture(size_t index) const { return index < m_pictures.size() ? &m_pictures[index] : nullptr; }
    uint32_t getRenderCount() const { return m_renderCount; }

private:
    void step(float dt, bool keepFadingSingle);

    std::deque<Ipu> m_pictures;
    int32_t m_ownerValue = -1;
    int32_t m_shaderId = kIpuLogoShader;
    IpuShake m_shake;
    // The shake's own generator: the field steps the pictures in a frame job beside other jobs
    // that draw, so its offsets come from a sequence of its own, the same on every run with the
    // same seed.
    uint32_t m_randomState;
    uint32_t m_renderCount = 0;
};
