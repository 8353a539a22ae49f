// Singletons that field code makes on first use. Tests build them inside the test's heaps, so a
// fixture that lets one outlive its heaps leaves the next test freeing into a dead heap: every
// field fixture that runs the world releases them all in its TearDown.
#pragma once

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/dialog/SystemMessage.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/text/PadCaptions.h"
#include "data/text/TextDataXml.h"
#include "freespace/music/BgmListMgr.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "ui/overlays/CalendarHud.h"

namespace fieldtest {

inline void releaseFirstUseSingletons() {
    // The goals (told of talks and gimmicks), the system messages, the text table with the pad
    // captions that point into it, the layout system (balloons and dialogs), the calendar HUD and
    // the music list with the jukebox table it reads (the field's music choice).
    AchievementManager::release();
    AchievementXml::release();
    SystemMessage::releaseInstance();
    forgetPadCaptionTexts();
    TextDataXml::releaseInstance();
    ambrix::AXLayoutSystem::destroyInstance();
    CalendarHud::destroyInstance();
    BgmListMgr::release();
    JukeboxDataTable::releaseInstance();
}

} // namespace fieldtest
