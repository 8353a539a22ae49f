// The hosts the field mode hands its world: the conversation camera's view of the running field
// and the event executor's reach into it (states, characters, notices, the mode).
#pragma once

#include "field/world/FMWorldHosts.h"

FMWorldHosts makeFieldWorldHosts(FMWorld& world);
