// One marker of the school map: a clone of a marker template of the layout "11_school_map_add"
// with four small icons (0 the player is here, 1 closed, 2 someone to meet, 3 something happens),
// placed over a row of a list. Markers of the same place share one clone: the first marker makes
// it (with its pane group and animators), later ones find it by its prefixed names.
#pragma once

#include <cstdint>

#include "screenlayout/PaneBase.h"

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
class CPaneGroup;
} // namespace vxgl::scl

class SchoolMapIcon {
public:
    static constexpr int32_t kIconCount = 4;
    static constexpr int32_t kIconHere = 0, kIconClosed = 1, kIconPerson = 2, kIconEvent = 3;

    // A marker of the top list (the larger variant).
    SchoolMapIcon(ambrix::AXLayout* layout, int32_t recordIndex);
    // A marker of a place window of the given kind (the smaller variant).
    SchoolMapIcon(ambrix::AXLayout* layout, int32_t recordIndex, int32_t parentKind);
    SchoolMapIcon(const SchoolMapIcon&) = delete;
    SchoolMapIcon& operator=(const SchoolMapIcon&) = delete;

    void setIcon(int32_t n, bool visible);
    void setPosition(const vxgl::scl::S_FLOAT_VECTOR4& position);
    void show();
    void hide();
    // The in animation while shown, the out animation otherwise, still plays.
    bool isAnimating() const;

    bool isShown() const { return m_shown != 0; }
    bool madeClone() const { return m_madeClone != 0; }
    int32_t getRecordIndex() const { return m_recordIndex; }
    int32_t getParentKind() const { return m_parentKind; }
    vxgl::scl::CPaneBase* getRoot() const { return m_root; }
    vxgl::scl::CPaneBase* getIconPane(int32_t n) const { return n >= 0 && n < kIconCount ? m_icons[n] : nullptr; }

private:
    void build();

    ambrix::AXLayout* m_layout;
    uint8_t m_shown = 0;
    char m_prefix[24] = {};
    int32_t m_recordIndex;
    int32_t m_parentKind;
    vxgl::scl::CPaneBase* m_icons[kIconCount] = {};
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneGroup* m_group = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    uint8_t m_madeClone = 0;
};
