// The school map menu: the top list of the school's areas, a place window per area and, for the
// school building, a window per floor. Choosing a place with no window of its own ends the menu
// with that place; the changing room asks first; cancelling on the top list ends it with nothing.
// Its modes move only by explicit changes, one pass per update, so a mode chosen in one frame is
// entered and first updated in the next; it ends waiting in mode 9, 11 or 24 for its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/smallmode/SchoolMapMenu.h"
#include "core/gamemode/UtilMode.h"

class CommonDialogWindow;
class SchoolMapPlaceWindow;
class SchoolMapTopSelect;

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SchoolMapMenuController final : public SchoolMapMenu {
public:
    static constexpr const char* kLayoutName = "11_school_map";
    static constexpr const char* kMarkerLayoutName = "11_school_map_add";
    static constexpr int32_t kTextChangingRoomQuestion = 4194401;
    static constexpr int32_t kTextChangingRoomYes = 4194375;
    static constexpr int32_t kTextChangingRoomNo = 4194376;
    static constexpr int32_t kModeCount = 25;
    enum Animation : int32_t { kAnimationNone = -1, kAnimationIn = 0, kAnimationOut = 1 };

    // Installs this menu as the one the school map mode opens.
    static void registerFactory();

    SchoolMapMenuController();
    ~SchoolMapMenuController() override;

    void start() override;
    void update(float dt) override;
    void render() override;
    void animate(float) override {}
    bool isFinished() const override;
    bool isCostumeChosen() const override { return isConfirmed(); }
    bool isPlaceChosen() const override { return isDecided(); }
    int32_t getChosenEntry() const override { return m_chosenPlace != nullptr ? *m_chosenPlace : -1; }

    const int32_t* getChosenPlace() const { return m_chosenPlace; }
    bool isConfirmed() const { return m_confirmed != 0; }
    bool isDecided() const { return m_decided != 0; }
    int32_t getLastPlaceResult() const { return m_lastPlaceResult; }

    int32_t getMode() const { return m_modes.currentMode(); }
    SchoolMapTopSelect* getTopSelect() const { return m_topSelect.get(); }
    const std::vector<SchoolMapPlaceWindow*>& getPlaceWindows() const { return m_placeWindows; }
    SchoolMapPlaceWindow* getCurrentWindow() const { return m_current; }
    SchoolMapPlaceWindow* getParentWindow() const { return m_parent; }
    CommonDialogWindow* getDialog() const { return m_dialog; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    ambrix::AXLayout* getMarkerLayout() const { return m_markerLayout; }
    // The window listing the children of a place; null when it has none.
    SchoolMapPlaceWindow* findWindowOf(int32_t recordIndex) const;

private:
    void buildWindows();
    void build(const std::vector<int32_t>& list);
    void buildFloors(const std::vector<int32_t>& list, int32_t kind);
    void summaries(const std::vector<int32_t>& list, SchoolMapPlaceWindow* window);
    void showComment(const int32_t* record);
    void openScreen();
    void closeScreen(uint8_t finished);

    void enterOpen();
    int32_t updateOpen(float dt);
    int32_t updateWaitOpen(float dt);
    int32_t updateToMode3(float dt);
    int32_t updateToMode4(float dt);
    void enterTopList();
    int32_t updateTopList(float dt);
    void enterPlace();
    int32_t updatePlace(float dt);
    void enterCheckWindow();
    int32_t updateCheckWindow(float dt);
    int32_t updatePlaceList(float dt);
    void enterDecided();
    int32_t updateToMode9(float dt);
    int32_t updateWait(float dt);
    void enterConfirmed();
    int32_t updateToMode11(float dt);
    void enterChangeWindow();
    int32_t updateChangeWindow(float dt);
    int32_t updateToMode7(float dt);
    void enterAsk();
    int32_t updateAsk(float dt);
    int32_t updateAskOpening(float dt);
    int32_t updateAskInput(float dt);
    void enterAskClose();
    int32_t updateAskClose(float dt);
    int32_t updateAskClosing(float dt);
    void enterBackToTop();
    int32_t updateBackToTop(float dt);
    int32_t updateToMode2(float dt);
    void enterCancelled();
    int32_t updateToMode24(float dt);

    UtilMode<SchoolMapMenuController> m_modes{this};
    ambrix::AXLayout* m_layout = nullptr;
    ambrix::AXLayout* m_markerLayout = nullptr;
    vxgl::scl::CPaneBase* m_message = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    uint8_t m_open = 0;
    uint8_t m_finished = 0;
    std::unique_ptr<SchoolMapTopSelect> m_topSelect;
    std::vector<SchoolMapPlaceWindow*> m_placeWindows;
    SchoolMapPlaceWindow* m_current = nullptr;
    SchoolMapPlaceWindow* m_parent = nullptr;
    int32_t m_screenAnimation = kAnimationNone;
    int32_t m_lastPlaceResult = -1;
    int32_t m_chosenTopRow = -1;
    const int32_t* m_chosenPlace = nullptr;
    uint8_t m_confirmed = 0;
    uint8_t m_decided = 0;
    CommonDialogWindow* m_dialog = nullptr;
    const int32_t* m_chosenTopRecord = nullptr;
};
