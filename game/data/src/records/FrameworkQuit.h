// The framework's quit request as the loading steps poll it; false while no framework exists.
#pragma once

#include "ambrix/core/Framework.h"

inline bool isFrameworkQuitting() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}
