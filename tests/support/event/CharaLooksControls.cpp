// The looks commands' switch that only tests set: whether the weapon reload word runs.
#include "EventExecCharaLooksRecords.h"
#include "event/chara/EventExecChara.h"

using namespace looksrecords;

void EventExecChara::setWeaponReloadEnabled(bool on) {
    g_looksWeaponReload = on;
}
