// The event brain.
#include "field/brain/FMBrainEvent.h"

void FMBrainEvent::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused) {
    (void)unused;
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
}

bool FMBrainEvent::update(float dt) {
    stepMover(dt);
    return true;
}
