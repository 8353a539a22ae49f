// What an icon over a field character reads of that character: where it stands, who it is, the
// encounter it leads (for an enemy's icon offsets) and whether its model can carry an icon now.
// The field's characters answer it; the notices know no more of them than this.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class FMIconTarget {
public:
    virtual Vector3 getIconTargetPosition() const = 0;
    virtual int32_t getIconTargetCharaId() const = 0;
    // The encounter index of an enemy; -1 for the others.
    virtual int32_t getIconTargetEncount() const = 0;
    // Enemies show their icon from nearer than the others.
    virtual bool isIconTargetEnemy() const = 0;
    // The model is ready and was drawn in the last frame.
    virtual bool isIconTargetInSight() const = 0;

protected:
    ~FMIconTarget() = default;
};
