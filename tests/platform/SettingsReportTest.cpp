// Settings read from the environment: a value the program cannot use is replaced, and one line on
// standard error names the value and what the run uses instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/system/Environment.h"
#include "platform/gpu/Gpu.h"
#include "platform/display/GpuDisplay.h"

namespace {

// Sets one variable for a test and puts its previous value back afterwards.
class SavedVariable {
public:
    // The old state is captured in the initialiser list, before the body overwrites it. The name
    // is kept as a bare pointer, so the caller's string has to outlive this object; the string
    // literals of the test table do.
    SavedVariable(const char* name, const char* value)
        : m_name(name), m_wasSet(std::getenv(name) != nullptr), m_value(platform::GetEnvironmentVariableA(name)) {
        platform::SetEnvironmentVariableA(name, value);
    }
    // The flag tells an unset variable from one set to an empty text, which the saved string alone
    // could not.
    ~SavedVariable() { platform::SetEnvironmentVariableA(m_name, m_wasSet ? m_value.c_str() : nullptr); }

private:
    const char* m_name;
    bool m_wasSet;
    std::string m_value;
};

// The readers return text so that a refresh rate, a channel count, an output kind and a device
// result fit one table column.
std::string fpsInUse() {
    platform::gpu::Rational rate{};
    EXPECT_TRUE(platform::gpu::GetCompositionRefreshRate(&rate));
    return std::to_string(rate.Numerator);
}

std::string channelsInUse() { return std::to_string(platform::audioDeviceShape().channels); }

std::string outputInUse() {
    switch (platform::audioOutputKind(nullptr)) {
    case platform::AudioOutputKind::null:
        return "null";
    case platform::AudioOutputKind::off:
        return "off";
    case platform::AudioOutputKind::wav:
        return "wav";
    case platform::AudioOutputKind::sdl:
        return "sdl";
    }
    // Reached only by a value outside the four kinds; it matches no expected text, so the case
    // fails.
    return "?";
}

// A device that was made is released at once, so reading twice leaves none behind.
std::string deviceMade() {
    platform::gpu::Device* device = nullptr;
    const bool made = platform::gpu::CreateDevice(&device) == platform::gpu::kOk;
    if (device != nullptr)
        device->Release();
    return made ? "made" : "failed";
}

} // namespace

TEST(SettingsReportTest, AValueOutOfRangeIsReplacedWithALineNamingTheValueUsed) {
    const struct {
        const char* name;
        const char* value;
        std::function<std::string()> read;
        const char* used;
        const char* line; // empty: the value is taken, nothing is said
    } cases[] = {
        {"NERITH_AUDIO_CHANNELS", "3", channelsInUse, "2", "nerith: NERITH_AUDIO_CHANNELS=3 is not 2, 6 or 8; using 2\n"},
        {"NERITH_AUDIO_CHANNELS", "6", channelsInUse, "6", ""},
        {"NERITH_AUDIO", "speakers", outputInUse, "null",
         "nerith: NERITH_AUDIO=speakers is not null, off, sdl or wav:<file>; using null\n"},
        {"NERITH_AUDIO", "wav:", outputInUse, "null", "nerith: NERITH_AUDIO=wav: is not null, off, sdl or wav:<file>; using null\n"},
        {"NERITH_AUDIO", "off", outputInUse, "off", ""},
        {"NERITH_FPS", "abc", fpsInUse, "60", "nerith: NERITH_FPS=abc is not a whole number from 0 to 1000; using 60\n"},
        {"NERITH_FPS", "1001", fpsInUse, "60", "nerith: NERITH_FPS=1001 is not a whole number from 0 to 1000; using 60\n"},
        {"NERITH_FPS", "0", fpsInUse, "0", ""},
        {"NERITH_FAIL_DEVICE", "yes", deviceMade, "made",
         "nerith: NERITH_FAIL_DEVICE=yes is not 0 or 1; using 0 (the device is created)\n"},
        {"NERITH_FAIL_DEVICE", "1", deviceMade, "failed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Lives for one turn of the loop, so the old value is back before the next case, which may
        // use the same name.
        SavedVariable variable(c.name, c.value);
        // Forgets earlier reports. Several names come up more than once in the table, and each
        // case must be able to print its line anew.
        platform::resetReportedSettings();
        // The capture spans both reads, so a line printed twice would fail the comparison, as
        // would a line for an accepted value.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(), c.used);
        // Read again (each device or swap chain reads it): still one line.
        EXPECT_EQ(c.read(), c.used);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    platform::resetReportedSettings();
}
