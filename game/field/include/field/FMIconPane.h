// The layout panes of one field icon: the icon pane "fld_gim_%02d" and its anchor "Null_gim_%02d"
// of an icon kind, cloned under a pane name, with their in, loop and out animations
// ("Tag_fld_gim_%02d_in", "_loop", "_out"). Shown, started, stepped, placed and closed by the icon
// that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "field/FMTimedHudElement.h"
#include "vxgl/math/Vector.h"

class FMIconPane : public FMTimedHudElement {
public:
    FMIconPane(int32_t kind, std::string name) : FMTimedHudElement(true), m_kind(kind), m_name(std::move(name)) {}

    int32_t getKind() const { return m_kind; }
    // The clone name the panes were made under.
    const std::string& getName() const { return m_name; }
    // The layout names of the kind's panes and animations.
    static std::string paneName(int32_t kind);
    static std::string anchorName(int32_t kind);
    static std::string animationName(int32_t kind, const char* phase);

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // The in animation, then the loop.
    void start() { show(); }
    // Stops the loop and plays the out animation when shown; keeps the close request.
    void close(int32_t request);
    int32_t getCloseRequest() const { return m_closeRequest; }
    void step(float dt) { update(dt); }
    void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getPosition() const { return m_position; }

private:
    int32_t m_kind;
    std::string m_name;
    bool m_visible = false;
    int32_t m_closeRequest = 0;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
};
