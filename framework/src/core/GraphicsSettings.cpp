// Screen size getters over the settings profile.
#include "ambrix/core/GraphicsSettings.h"

#include "ambrix/system/IAppProfile.h"

namespace ambrix {

namespace {

IAppProfile* g_profile = nullptr;

int32_t readPositive(const char* key, int32_t fallback) {
    if (g_profile == nullptr)
        return fallback;
    const int32_t value = g_profile->getInt("Graphics", key, fallback);
    return value > 0 ? value : fallback;
}

} // namespace

void setGraphicsSettingsProfile(IAppProfile* profile) { g_profile = profile; }
int32_t getScreenWidth() { return readPositive("ScreenWidth", kDefaultGraphicsScreenWidth); }
int32_t getScreenHeight() { return readPositive("ScreenHeight", kDefaultGraphicsScreenHeight); }

} // namespace ambrix
