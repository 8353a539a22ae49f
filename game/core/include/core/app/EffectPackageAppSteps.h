// The effect package list's places in the application's start-up and shut-down.
#pragma once

// Installs the loading of "Saves/effect/eff_pack_list.xml" (with the resident packages) and the
// release of every package at shut-down.
void installEffectPackageAppSteps();
