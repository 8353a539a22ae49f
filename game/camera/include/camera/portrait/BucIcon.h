// The small icon a portrait could carry beside its picture: a UI scene with an empty root and a
// visible flag. Its position, update and parameter steps take no action, and nothing in the game
// attaches one to a portrait; a portrait hands it the value of its icon command when one is set.
#pragma once

#include <cstdint>

#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class BucIcon {
public:
    BucIcon() { m_scene.reset(true); }
    virtual ~BucIcon() = default;
    BucIcon(const BucIcon&) = delete;
    BucIcon& operator=(const BucIcon&) = delete;

    void setPosition(const Vector3&) {}
    void update(float) {}
    void setParam(int32_t) {}
    void render() { m_scene.render(0, 0); }
    bool isVisible() const { return m_visible; }

private:
    UIDataBase m_scene;
    bool m_visible = true;
};
