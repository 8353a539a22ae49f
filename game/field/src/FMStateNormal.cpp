// The free-movement state.
#include "field/FMStateNormal.h"

#include "field/FMStateCore.h"
#include "field/FMWorld.h"

// Runs the world during free movement. animate() also clears the returned mark in FMStateCore, so
// the mark lasts until the first animate() call after it is set; update() and render() tolerate a
// missing world.
void FMStateNormal::initialize() { setStateId(FM_STATE_NORMAL); }

bool FMStateNormal::animate(float) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states != nullptr && states->isReturned())
        states->setReturned(false);
    return true;
}

bool FMStateNormal::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateNormal::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    return true;
}
