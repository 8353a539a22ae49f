// The looks commands' switch that EventExecCharaLooks.cpp keeps: whether the weapon reload word
// runs. Private to the event library: the command reads it, and the tests' control
// (tests/support/event) turns it on.
#pragma once


namespace looksrecords {

extern bool g_looksWeaponReload;

} // namespace looksrecords
