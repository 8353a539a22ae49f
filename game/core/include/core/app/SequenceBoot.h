// The first top-level sequence: waits until the loading thread has the data ready, reads the
// system data file, waits for the shader table and shows the two start-up logos (each faded in
// over 0.5 s, held 2 s or until decide or START, faded out over 0.5 s). It ends in state 13, where
// the application replaces it by the title sequence.
//
// Everything the boot waits on comes through IBootServices, which the application implements
// over the loading thread's flags, the save data and the input; each state change is published
// through it so the loading thread can follow the boot without touching this object.
#pragma once

#include <cstdint>

#include "ambrix/task/AXSequenceBase.h"

class Ipu;

// Boot states; 1, 4, 5 and 6 are not used.
enum BootState : int32_t {
    BOOT_STATE_WAIT_DATA = 0,
    BOOT_STATE_READ_SYSTEM_DATA = 2,
    BOOT_STATE_WAIT_SHADERS = 3,
    BOOT_STATE_LOGO1_IN = 7,
    BOOT_STATE_LOGO1_HOLD = 8,
    BOOT_STATE_LOGO1_OUT = 9,
    BOOT_STATE_LOGO2_IN = 10,
    BOOT_STATE_LOGO2_HOLD = 11,
    BOOT_STATE_LOGO2_OUT = 12,
    BOOT_STATE_DONE = 13,
};

class IBootServices {
public:
    virtual ~IBootServices() = default;
    // The install utility's data-ready flag (the pack archives are mounted).
    virtual bool isDataReady() = 0;
    // Starts reading the system data file; false when the save-data manager cannot be made this
    // frame.
    virtual bool startSystemDataRead() = 0;
    // The save-data manager's poll: 3 applied, 4 abandoned, -1 no valid file, 999 still reading.
    virtual int32_t pollSystemDataRead() = 0;
    virtual void endSystemDataRead() = 0;
    // True once the shader table has loaded, or once loading has given up on it.
    virtual bool isShaderTableReady() = 0;
    // Newly pressed this frame.
    virtual bool isDecidePressed() = 0;
    virtual bool isStartPressed() = 0;
    virtual void publishBootState(int32_t state) = 0;
};

class SequenceBoot : public ambrix::AXSequenceBase {
public:
    static constexpr int32_t kPictureSlots = 3;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kHoldSeconds = 2.0f;

    // Sets the framework's clear colour to opaque black and publishes state 0.
    explicit SequenceBoot(IBootServices& services);
    ~SequenceBoot() override;

    bool update(float dt) override { return false; }
    bool animate(float dt) override;
    bool render() override;

    int32_t getState() const { return m_state; }
    float getTimer() const { return m_timer; }
    const Ipu* getPicture(int32_t slot) const;
    bool isReadingSystemData() const { return m_isReadingSystemData; }

private:
    void setState(int32_t state, bool resetTimer);
    bool showLogo(int32_t slot, int32_t pictureId);
    void holdLogo(int32_t slot, int32_t next);
    bool isPictureFading(int32_t slot) const;

    IBootServices& m_services;
    Ipu* m_pictures[kPictureSlots] = {};
    int32_t m_state = BOOT_STATE_WAIT_DATA;
    float m_timer = 0.0f;
    bool m_isReadingSystemData = false;
};
