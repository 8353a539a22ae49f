// The game executable. The application object is made before main runs; main reads the platform
// layer's options from the environment (the game itself reads no command line), hands over to
// WinMain and prints what ran.
//
//   NERITH_FRAMES       frames before the stand-in application quits (default 300; 0: until closed)
//   NERITH_HEADLESS     1 (default): no window output; 0: window events are written to stderr
//   NERITH_SCREEN       size of the screen the window is centred on, WIDTHxHEIGHT (default 1920x1080)
//   NERITH_FPS          refresh rate presents wait for (default 60; 0: no waiting)
//   NERITH_LOAD_MS      length of the stand-in resource load in milliseconds (default 500)
//   NERITH_FAIL_DEVICE  1: the graphics device refuses every level, so start-up fails (exit 1)
// The platform layer also reads NERITH_DOCUMENTS_DIR (settings and saves), NERITH_LOCK_DIR (the
// single-instance lock) and NERITH_STEAM (the store-client stand-in). SIGINT and SIGTERM close the
// main window, so the run shuts down in order.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NerithApp.h"
#include "ambrix/Subsystems.h"
#include "ambrix/WinMain.h"
#include "platform/Environment.h"
#include "platform/Folders.h"
#include "platform/Signals.h"
#include "platform/Window.h"

namespace {

constexpr long kDefaultFrames = 300;
constexpr long kDefaultFramesPerSecond = 60;
constexpr long kDefaultLoadMilliseconds = 500;
constexpr long kMaxOptionValue = 1000000000;

// The application object: constructed before main, destroyed after it returns.
NerithApp g_app;

// A whole number from the environment; the fallback when unset, malformed or out of range.
long numberOption(const char* name, long fallback) {
    const std::string text = platform::GetEnvironmentVariableA(name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 0 || value > kMaxOptionValue) {
        std::fprintf(stderr, "nerith: ignoring %s=%s (expected a whole number)\n", name, text.c_str());
        return fallback;
    }
    return value;
}

void applyScreenOption() {
    const std::string text = platform::GetEnvironmentVariableA("NERITH_SCREEN");
    if (text.empty())
        return;
    int width = 0;
    int height = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0)
        platform::setScreenSize(width, height);
    else
        std::fprintf(stderr, "nerith: ignoring NERITH_SCREEN=%s (expected WIDTHxHEIGHT)\n", text.c_str());
}

// The file system makes the save folder at start-up; until it exists, the executable makes the
// settings file's folder so that the settings can be written back.
void makeSettingsFolder(const char* settingsPath) {
    std::string folder = platform::toHostPath(settingsPath);
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return;
    folder.resize(slash);
    if (!folder.empty() && !platform::CreateDirectoryTree(folder))
        std::fprintf(stderr, "nerith: the settings folder %s could not be made\n", folder.c_str());
}

} // namespace

int main() {
    platform::setWindowTrace(numberOption("NERITH_HEADLESS", 1) == 0);
    applyScreenOption();
    ambrix::HeadlessDeviceConfig device;
    const long framesPerSecond = numberOption("NERITH_FPS", kDefaultFramesPerSecond);
    device.frameIntervalMicroseconds = framesPerSecond > 0 ? uint32_t(1000000 / framesPerSecond) : 0;
    if (numberOption("NERITH_FAIL_DEVICE", 0) != 0)
        device.refusedLevels = ambrix::AXHeadlessGraphicsDevice::kRefuseAllLevels;
    ambrix::getSubsystems()->setHeadlessDeviceConfig(device);
    g_app.setFrameLimit(int32_t(numberOption("NERITH_FRAMES", kDefaultFrames)));
    g_app.setLoadMilliseconds(uint32_t(numberOption("NERITH_LOAD_MS", kDefaultLoadMilliseconds)));
    makeSettingsFolder(g_app.getProfile().path());

    platform::installCloseRequestHandlers();
    const int result =
        ambrix::WinMain(platform::GetModuleHandleA(nullptr), nullptr, "", platform::kSwShowNormal);
    platform::removeCloseRequestHandlers();

    if (result != 0)
        std::printf("nerith: start-up failed (no graphics device level could be created)\n");
    else if (!g_app.summary().initialized)
        std::printf("nerith: another instance is running\n");
    else
        g_app.printSummary(platform::toHostPath(g_app.getProfile().path()).c_str());
    std::fflush(stdout);
    return result;
}
