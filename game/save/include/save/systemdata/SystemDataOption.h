// The "option" section of the system file: the player's settings that belong to the installation
// (volumes in hundredths, screen adjustment, game level, movie volume, camera behaviour, pad
// vibration, two message settings) in one program-wide block of twenty 16-bit elements. An int32
// setting occupies two elements, the low 16 bits first.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class SystemDataOption : public UserDataBase {
public:
    static constexpr uint32_t kBlockBytes = 40;
    static constexpr int32_t kElementCount = 20;

    // The first construction in the process fills the block with the defaults.
    SystemDataOption();
    const char* getRecordName() const override { return "option"; }
    void write() override;
    bool read() override;

    static void resetToDefaults();
    static void applyVolumes();
    static void setBgmVolume(int32_t value);
    static void setSeVolume(int32_t value);
    static void setEnvVolume(int32_t value);
    static void setVoiceVolume(int32_t value);
    static void setVibration(int32_t value);

    static int32_t getBgmVolume();
    static int32_t getSeVolume();
    static int32_t getEnvVolume();
    static int32_t getVoiceVolume();
    static int32_t getMovieVolume();
    static void setMovieVolume(int32_t value);
    static float getCameraSpeed();
    static bool isVibrationOn();
    static int32_t getGameOptionLevel();
    static void setGameOptionLevel(int32_t value);
    static int32_t getCameraInvertX();
    static void setCameraInvertX(int32_t value);
    static int32_t getCameraInvertY();
    static void setCameraInvertY(int32_t value);
    static int32_t getEventSkipMode();
    static void setEventSkipMode(int32_t value);
    static int32_t getKeepAutoForward();
    static void setKeepAutoForward(int32_t value);
    static int32_t getScreenAreaX();
    static void setScreenAreaX(int32_t value);
    static int32_t getScreenAreaY();
    static void setScreenAreaY(int32_t value);
    static const uint8_t* getOptionBlock();
    static void setOptionBlock(const uint8_t* source);
};
