// The reinforcement screen's detail panel ("15_memories"): for the fragment under the list cursor
// its name, type, owner, the character that has it equipped, the current effect and, when the
// effect has a successor, the next effect with the materials it costs, the held counts and a
// check per material. showFragment also answers whether the fragment can be reinforced now.
// During the confirmation it shows the next effect in the making box.
#pragma once

#include <cstdint>
#include <string>

#include "menu/reinforce/window/ReinforceFragmentWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class ReinforceFragmentWinInfo final : public ReinforceFragmentWinBase {
public:
    static constexpr const char* kLayoutName = "15_memories";

    ReinforceFragmentWinInfo();
    ~ReinforceFragmentWinInfo() override;

    // Loads "15_memories" with the item icons and the fragment screen's pictures, finds the panes
    // and starts the detail arrow's loop; 0.
    int32_t initialize(ReinforceFragmentWinSet& manager) override;
    bool update(float dt) override;
    bool draw() override;
    void open() override;
    void close() override;

    // Shows fragment f and answers whether it can be reinforced now: its effect has a successor
    // and every material is held in the needed count. Outside 0..131 the panel is hidden (true).
    bool showFragment(int32_t fragment);
    void setListArrows(bool up, bool down);
    // The next effect's name and note in the making box, which comes in.
    void showConfirmDetails();
    // The making box goes out backwards; the detail loop runs again.
    void hideConfirmDetails();
    // The crafting screen's creation-type picture of kind 0..2 on the type pane.
    void setCreationTypeIcon(int32_t kind);

    const std::string& getNextEffectName() const { return m_nextName; }
    const std::string& getNextEffectNote() const { return m_nextNote; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    void showMaterials(int32_t effect, bool& decidable);

    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_makingIn = nullptr;
    vxgl::scl::CAnimatorBase* m_detailArrowLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_detailLoop = nullptr;
    vxgl::scl::CPaneBase* m_arrowUp = nullptr;
    vxgl::scl::CPaneBase* m_arrowDown = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_type = nullptr;
    vxgl::scl::CPaneBase* m_effect = nullptr;
    vxgl::scl::CPaneBase* m_nextEffect = nullptr;
    vxgl::scl::CPaneBase* m_detail = nullptr;
    vxgl::scl::CPaneBase* m_ownerPicture = nullptr;
    vxgl::scl::CPaneBase* m_equipBox = nullptr;
    vxgl::scl::CPaneBase* m_equipCaption = nullptr;
    vxgl::scl::CPaneBase* m_makingNo = nullptr;
    vxgl::scl::CPaneBase* m_recipeNo = nullptr;
    std::string m_nextName;
    std::string m_nextNote;
};
