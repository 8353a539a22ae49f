// The event brain.
#include "field/brain/FMBrainEvent.h"

void FMBrainEvent::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused) {
    (void)unused;
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
}

bool FMBrainEvent::update(float dt) {
    // The step is also the frame's move: a character whose collision body carries it moves its body
    // by it, and its position is then taken back from the body. Without it the body stands still and
    // the walk never arrives.
    setMoveDelta(stepMover(dt));
    return true;
}
