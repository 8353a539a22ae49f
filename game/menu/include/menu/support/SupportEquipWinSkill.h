// The support skill of the member under the list cursor on the support equipment screen: its
// icon, name and type picture in one skill slot built from the growth screen's slot layout.
// Support member m's skill is skill 96 + m.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SupportEquipTeamView;

class SupportEquipWinSkill {
public:
    static constexpr int32_t kFirstSupportSkill = 96;

    explicit SupportEquipWinSkill(const SupportEquipTeamView* owner) : m_owner(owner) {}
    ~SupportEquipWinSkill();
    SupportEquipWinSkill(const SupportEquipWinSkill&) = delete;
    SupportEquipWinSkill& operator=(const SupportEquipWinSkill&) = delete;

    void initialize();
    void refresh();
    void open();
    void close();
    bool isAnimating() const;
    void update(float dt);
    void draw();

    // The skill the slot shows; -1 before a refresh or without an available member.
    int32_t getShownSkill() const { return m_shownSkill; }
    // The layout holding the slot's panes (the list's one item).
    ambrix::AXLayout* getItemLayout() const;

private:
    enum : int32_t { kIdle = -1, kOpening = 0, kClosing = 1 };

    ambrix::AXLayout* m_slotLayout = nullptr;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    const SupportEquipTeamView* m_owner;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_type = nullptr;
    vxgl::scl::CAnimatorBase* m_open = nullptr;
    vxgl::scl::CAnimatorBase* m_close = nullptr;
    mutable int32_t m_state = kIdle; // the poll forgets an ended animation
    int32_t m_shownSkill = -1;
};
