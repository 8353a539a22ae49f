#include "ambrix/render/RenderUtilities.h"

#include <cstring>

namespace ambrix {

OrientedBox makeOrientedBox(const Vector4& centre, const Quaternion& rotation, const Vector4& halfExtents) {
    OrientedBox box;
    box.centre = Vector4(centre[0], centre[1], centre[2], 0.0f);
    Matrix4 m;
    Matrix4::composeRotationTranslation(&m, rotation, Vector3(0.0f, 0.0f, 0.0f));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            box.axes[r][c] = m.row(r)[c];
        box.axes[r][3] = 0.0f;
    }
    box.halfExtents = Vector4(halfExtents[0], halfExtents[1], halfExtents[2], 0.0f);
    return box;
}

void NamedValueList::init(int32_t id_, const char* name_, int32_t value) {
    id = id_;
    std::memset(name, 0, sizeof name);
    if (name_ != nullptr)
        std::strncpy(name, name_, sizeof name - 1);
    values.clear();
    if (value != -1)
        values.push_back(value);
    word = 0;
}

Matrix4 affineFromRows(const Vector4& r0, const Vector4& r1, const Vector4& r2) {
    Matrix4 m;
    m.row(0) = r0;
    m.row(1) = r1;
    m.row(2) = r2;
    m.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

void invertUpper3x3(Matrix4& m) {
    Matrix4 out = m;
    Matrix4::inverse3x3(&out, m);
    m = out;
}

} // namespace ambrix
