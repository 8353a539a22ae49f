// Small value helpers the render passes share: an oriented box from a centre, a rotation and half
// extents, a named list record, and an affine matrix from three rows with an in-place inverse of
// its upper 3x3.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

// The box's rotation rows are those of the rotation; centre and half extents keep x, y, z with w 0.
OrientedBox makeOrientedBox(const Vector4& centre, const Quaternion& rotation, const Vector4& halfExtents);

// An id, a name of at most 23 characters, a list of values and a word.
struct NamedValueList {
    int32_t id = 0;
    char name[24] = {};
    std::vector<int32_t> values;
    int32_t word = 0;

    // Copies the name (cut to 23 characters; null gives ""), empties the list, appends value unless
    // it is -1 and zeroes the word.
    void init(int32_t id, const char* name, int32_t value);
};

// Rows 0 to 2 copied, row 3 = (0, 0, 0, 1).
Matrix4 affineFromRows(const Vector4& r0, const Vector4& r1, const Vector4& r2);
// m's upper 3x3 inverted in place (translation 0, w 1); m unchanged when it is singular.
void invertUpper3x3(Matrix4& m);

} // namespace ambrix
