// The three party tabs of the support equipment screen ("99_cmn_listchange"), placed at the
// formation panel's list-change position; the edited party member's tab lights up.
#pragma once

#include <cstdint>
#include <vector>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SupportEquipScreen;

class SupportEquipWinTab {
public:
    explicit SupportEquipWinTab(SupportEquipScreen* owner) : m_owner(owner) {}
    ~SupportEquipWinTab();
    SupportEquipWinTab(const SupportEquipWinTab&) = delete;
    SupportEquipWinTab& operator=(const SupportEquipWinTab&) = delete;

    void initialize();
    void open();
    // Lights tab i; the other tabs' animations are left as they are.
    void select(int32_t index);
    void close();
    bool isAnimating() const;
    void update(float dt);
    void draw();

    int32_t getSelected() const { return m_selected; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    enum : int32_t { kIdle = -1, kOpening = 0, kSelecting = 1, kClosing = 2 };

    ambrix::AXLayout* m_layout = nullptr;
    SupportEquipScreen* m_owner;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_tabs;
    mutable int32_t m_state = kIdle; // the poll forgets an ended animation
    int32_t m_selected = -1;
};
