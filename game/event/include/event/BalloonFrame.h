// The visible frame of one speech balloon: the window with the speaker's name and the message
// text, its opening and closing, the page arrow and the skip icon. The balloon tells it, per
// message, which frame style to use, where the message points and how large its text is; the frame
// picks its scene file or window layout, sizes itself to the text and keeps itself inside the safe
// area of the screen.
//
// Two kinds of frame: a UI scene (the balloon that points at a character, drawn on the 1280 x 720
// canvas), or a framework window layout (the field message window "05_field_window", or the
// bust-up portrait window borrowed while it is shown). The geometry is kept in pure functions so
// each placement rule can be checked on its own.
#pragma once

#include <cstdint>
#include <string>

#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class UINode;
class UIText;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CPaneBase;
class CAnimatorBase;
} // namespace vxgl::scl

// The six values the balloon hands its frame per message, all -1 when cleared.
struct BalloonFrameSetup {
    int32_t frameType = -1;
    // Where the frame sits relative to its point (placement mode 1 computes it).
    int32_t option1 = -1;
    // Placement mode: -1 the point as given, 0 clamped, 1 anchored and clamped, 2 bottom centre,
    // 3 screen centre.
    int32_t option2 = -1;
    int32_t reserved1 = -1;
    int32_t nameEntry = -1;
    int32_t reserved2 = -1;
};

// An edge box in pixels.
struct BalloonSafeArea {
    float left, top, right, bottom;
};

// The window sizes that fit a text (all in layout units of a 1920 x 1080 layout at scale 0.5).
struct BalloonWindowFit {
    int32_t columns, rows;
    int32_t textWidth, textHeight;
    int32_t windowWidth, windowHeight;
};

class BalloonFrame {
public:
    static constexpr const char* kSceneNpcTalk = "Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_npc_talk.xml";
    static constexpr const char* kSceneCompellation =
        "Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_npc_compellation.xml";
    static constexpr const char* kSceneWindow = "Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_20x03.xml";
    static constexpr const char* kSceneEventWindow = "Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_25x02.xml";
    static constexpr const char* kFieldWindow = "05_field_window";
    // The scene canvas and its safe area (2.5 % on each side).
    static constexpr float kCanvasWidth = 1280.0f;
    static constexpr float kCanvasHeight = 720.0f;
    static constexpr BalloonSafeArea kCanvasSafeArea = {32.0f, 18.0f, 1248.0f, 702.0f};
    static constexpr float kLayoutScale = 0.5f;

    explicit BalloonFrame(UINode* ownerNode);
    ~BalloonFrame();
    BalloonFrame(const BalloonFrame&) = delete;
    BalloonFrame& operator=(const BalloonFrame&) = delete;

    // Takes a message: the scene or window for the setup, the speaker's name, size and place.
    // centred is taken only by a new frame (reused frames pass keepCentred).
    void setMessage(const BalloonFrameSetup& setup, const Vector3& point, const Vector3& textExtent,
                    const std::string& text, bool centred, bool frameOption);
    void setMessageKeepCentred(const BalloonFrameSetup& setup, const Vector3& point, const Vector3& textExtent,
                               const std::string& text, bool frameOption);
    void resize(const Vector3& textExtent, const std::string& text);
    void update(float dt);
    void render();
    // The balloon passes its fade time; the frame's own animation sets the pace (a frame without
    // one opens and closes at once).
    void open(float seconds = 0.25f);
    void close(float seconds = 0.25f);
    void showOpened();
    bool isAnimating() const;
    void setSkipIcon(bool shown);
    bool isSkipIconShown() const { return m_skipIconShown; }
    // A window's page arrow, hidden while its balloon takes no press to go on; shown again (unless
    // the window's kind has none) once it does.
    void setPageArrowShown(bool shown);
    void setPosition(const Vector3& point);
    void place(const Vector3& point);

    Vector3 getSize() const { return m_size; }
    Vector3 getPosition() const { return m_position; }
    const BalloonFrameSetup& getSetup() const { return m_setup; }
    bool isWindowFrame() const { return m_window != nullptr || !m_windowName.empty(); }
    bool isCentred() const { return m_centred; }
    bool isEntered() const { return m_entered; }
    const std::string& getSceneFile() const { return m_sceneFile; }
    const std::string& getWindowName() const { return m_windowName; }
    // The window's layout (own or borrowed); null for scene frames or before a window was made.
    ambrix::AXLayout* getWindow() const { return m_window; }
    int32_t getFontHeight() const { return m_fontHeight; }
    int32_t getLineSpacing() const { return m_lineSpacing; }
    int32_t getCharSpacing() const { return m_charSpacing; }
    const std::string& getShownName() const { return m_name; }
    UIDataBase& getScene() { return m_scene; }
    UIText* getMessageTextNode();
    vxgl::scl::CPaneBase* getMessagePane() const { return m_messagePane; }
    vxgl::scl::CPaneBase* getNamePane() const { return m_namePane; }

    // Whether an event runs, as the frame asks it to choose the event variant of its window;
    // installed by the event manager's owner (none: no event).
    using EventRunningQuery = bool (*)();
    static void setEventRunningQuery(EventRunningQuery query);

    // The geometry.
    static int32_t measureLineWidth(const std::string& text, int32_t minimum, int32_t maximum);
    static int32_t countLines(const std::string& text, int32_t minimum, int32_t maximum, int32_t wrap);
    // Frame types 2 to 5 (5 is the wider, taller centre window); font metrics in layout units.
    static BalloonWindowFit fitWindowToText(const std::string& text, int32_t frameType, int32_t fontHeight,
                                            int32_t lineSpacing, int32_t charSpacing);
    static int32_t computeAnchorCode(const Vector3& point, float width, float height, bool windowFrame);
    static BalloonSafeArea screenSafeArea(float width, float height);
    // A window frame's area with its name plate of the given layout height (1080 lines): the
    // bottom edge moves up by it, and the top edge too while no name is shown.
    static BalloonSafeArea withNameBase(BalloonSafeArea area, float nameBaseHeight, float screenHeight,
                                        bool nameShown);
    static Vector3 clampToSafeArea(const Vector3& point, const Vector3& size, const BalloonSafeArea& area);
    static Vector3 computePosition(int32_t placement, int32_t anchorCode, const Vector3& point, const Vector3& size,
                                   const BalloonSafeArea& area);

private:
    void applySetup(const BalloonFrameSetup& setup, const Vector3& point, const Vector3& textExtent,
                    const std::string& text, bool frameOption);
    void selectLayout(const Vector3& point, bool frameOption);
    void createWindowLayout();
    void bindWindowParts();
    void updateName();
    void sizePanel(const Vector3& textExtent);
    void fitWindow(const std::string& text);
    void releaseWindow();
    UINode* findSceneNode(const char* name) const;
    float screenWidth() const;
    float screenHeight() const;

    UIDataBase m_scene;
    std::string m_sceneFile;
    UINode* m_ownerNode;
    BalloonFrameSetup m_setup;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_size{0.0f, 0.0f, 0.0f};
    Vector3 m_minimumSize{300.0f, 50.0f, 0.0f};
    bool m_skipIconShown = false;
    ambrix::AXLayout* m_window = nullptr;
    std::string m_windowName;
    bool m_borrowed = false;
    // The window was made by this frame (a borrowed one belongs to the portrait frame).
    bool m_ownsWindow = false;
    bool m_entered = false;
    bool m_arrowLooping = false;
    bool m_arrowSuppressed = false;
    bool m_arrowHiddenByKind = false;
    vxgl::scl::CAnimatorBase* m_openAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_closeAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowLoopAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowOffAnim = nullptr;
    vxgl::scl::CPaneBase* m_namePane = nullptr;
    vxgl::scl::CPaneBase* m_messagePane = nullptr;
    vxgl::scl::CPaneBase* m_arrowPane = nullptr;
    vxgl::scl::CPaneBase* m_bodyPane = nullptr;
    vxgl::scl::CPaneBase* m_nameBasePane = nullptr;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    int32_t m_fontHeight = 24;
    int32_t m_lineSpacing = 0;
    int32_t m_charSpacing = 0;
    bool m_centred = false;
    bool m_nameShown = false;
    std::string m_name;
};
