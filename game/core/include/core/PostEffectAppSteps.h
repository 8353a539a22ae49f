// The post-effect pack's places in the application's start-up.
#pragma once

// Installs the loading of the post-effect pack, its second load once the title is ready and its
// release at shut-down.
void installPostEffectAppSteps();
