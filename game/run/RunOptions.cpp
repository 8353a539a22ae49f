/*
 * Turns environment variables into checked run options and prepares the settings file's place on
 * disk. The option readers share one rule: an unset variable passes silently, while a refused
 * value is reported together with the default that stands in for it. The settings helpers both
 * take the settings path, one to make its folder and one to check the file.
 */
#include "RunOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/files/Folders.h"
#include "platform/files/Profile.h"
#include "platform/system/Environment.h"
#include "platform/window/Window.h"

long numberOption(const char* name, long fallback, long low, long high, const char* fallbackText) {
    const std::string text = platform::GetEnvironmentVariableA(name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    // strtol signals overflow only through errno, so it is cleared first; the end pointer then
    // catches text without digits and trailing text such as "60x".
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < low || value > high) {
        platform::reportReplacedSetting(name, text,
                                        high - low == 1 ? std::to_string(low) + " or " + std::to_string(high)
                                                        : "a whole number from " + std::to_string(low) + " to " +
                                                              std::to_string(high),
                                        fallbackText);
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
    // Exactly two conversions must succeed: "1280x720" gives 2, while "1280x720p" also fills the
    // extra character, gives 3 and is refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0)
        platform::setScreenSize(width, height);
    else
        platform::reportReplacedSetting("NERITH_SCREEN", text, "WIDTHxHEIGHT", "1920x1080");
}

std::string makeSettingsFolder(const char* settingsPath) {
    std::string folder = platform::toHostPath(settingsPath);
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    folder.resize(slash);
    // A file directly under the root leaves an empty name, which needs no folder.
    if (folder.empty() || platform::CreateDirectoryTree(folder))
        return {};
    // Read at once, before building the message can change errno.
    const int error = errno;
    return "the folder " + folder + " could not be made (" + std::generic_category().message(error) + ")";
}

// A settings file that is there but cannot be read (a folder, too large) is said once at the
// start; the run uses the default settings.
void checkSettingsFile(const char* settingsPath) {
    std::string problem;
    if (settingsPath[0] != '\0' && !platform::checkProfileFile(settingsPath, &problem))
        std::fprintf(stderr, "nerith: warning: the settings file %s is not read (%s); the default settings are used\n",
                     platform::toHostPath(settingsPath).c_str(), problem.c_str());
}
