// Screen size getters over the settings profile.
#include "ambrix/core/GraphicsSettings.h"

#include "ambrix/system/IAppProfile.h"
#include "ambrix/system/SettingChecks.h"

namespace ambrix {

namespace {

// Screen sizes come from the profile last given to setGraphicsSettingsProfile(), or from the
// built-in defaults while none is set.
IAppProfile* g_profile = nullptr;

} // namespace

int32_t readScreenDimensionSetting(IAppProfile& profile, const char* key, int32_t fallback) {
    IntSettingRule rule;
    rule.minimum = 1;
    rule.maximum = kMaxGraphicsScreenDimension;
    rule.expected = "a size from 1 to 16384";
    // The fallback is passed twice: as the read's default and, here, as the value the rule gives
    // for a refused entry.
    rule.refused = fallback;
    return readIntSetting(profile, "Graphics", key, fallback, rule);
}

// The pointer is kept, not owned, so the profile must outlive the getters' use of it; null brings
// the defaults back.
void setGraphicsSettingsProfile(IAppProfile* profile) { g_profile = profile; }

int32_t getScreenWidth() {
    return g_profile != nullptr ? readScreenDimensionSetting(*g_profile, "ScreenWidth", kDefaultGraphicsScreenWidth)
                                : kDefaultGraphicsScreenWidth;
}

int32_t getScreenHeight() {
    return g_profile != nullptr ? readScreenDimensionSetting(*g_profile, "ScreenHeight", kDefaultGraphicsScreenHeight)
                                : kDefaultGraphicsScreenHeight;
}

} // namespace ambrix
