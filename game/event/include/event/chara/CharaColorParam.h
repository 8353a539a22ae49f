// The two material colours of a character ("ccrMCol" of material groups 20 and 21 of its first
// model entry): captured at each build, set by events and put back when the character is released.
#pragma once

#include <utility>

#include "event/chara/CharaMaterialTables.h"
#include "vxgl/math/Vector.h"

class CharaColorParam {
public:
    static constexpr int32_t kGroup1 = 20;
    static constexpr int32_t kGroup2 = 21;

    explicit CharaColorParam(MaterialTableReader tables) : m_tables(std::move(tables)) {}

    // The last material of each group that has the colour decides; a group without one keeps
    // the captured value.
    void captureColors();
    void restoreColors();
    void setColor1(const Vector3& color);
    void setColor2(const Vector3& color);
    const Vector3& getColor1() const { return m_color1; }
    const Vector3& getColor2() const { return m_color2; }

private:
    void readGroup(int32_t group, Vector3& color) const;
    void writeGroup(int32_t group, const Vector3& color);

    MaterialTableReader m_tables;
    Vector3 m_color1{0.0f, 0.0f, 0.0f};
    Vector3 m_color2{0.0f, 0.0f, 0.0f};
};
