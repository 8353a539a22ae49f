// A pane of a screen layout: its name, its kind and its visibility. Layouts are trees of panes
// that the layout draws and animators drive; the game reaches a pane by name through the layout
// and mostly shows or hides it. Placement, alpha and the curves bound to a pane's properties come
// with the layout renderer; this base keeps what game screens ask of a pane today.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl::scl {

class CPaneBase {
public:
    enum Kind : uint8_t {
        KIND_NULL = 0,
        KIND_PICTURE = 1,
        KIND_TEXT_BOX = 2,
        KIND_WINDOW = 3,
    };
    // Flag bit 6: the pane is hidden.
    static constexpr uint32_t kFlagHidden = 0x40;

    CPaneBase(const char* name, uint8_t kind) : m_name(name != nullptr ? name : ""), m_kind(kind) {}
    virtual ~CPaneBase() = default;
    CPaneBase(const CPaneBase&) = delete;
    CPaneBase& operator=(const CPaneBase&) = delete;

    const char* getName() const { return m_name.c_str(); }
    uint8_t getKind() const { return m_kind; }
    uint32_t getFlags() const { return m_flags; }

    // Shows (clears bit 0x40) or hides (sets it).
    void setVisible(bool visible) {
        if (visible)
            m_flags &= ~kFlagHidden;
        else
            m_flags |= kFlagHidden;
    }
    bool isVisible() const { return (m_flags & kFlagHidden) == 0; }

    // The text of a text-box pane: count 16-bit units, stored up to the first zero unit. Other
    // kinds of pane have no text and ignore it.
    virtual void setText(const char16_t* text, uint32_t count) {}
    virtual const char16_t* getText() const { return u""; }

private:
    std::string m_name;
    uint8_t m_kind;
    uint32_t m_flags = 0;
};

} // namespace vxgl::scl
