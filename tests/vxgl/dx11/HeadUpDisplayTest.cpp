// The head-up display on its own: the singleton, the page list (registration on construction,
// removal of the current page), hot keys that toggle and step through pages, the title line's
// forms, what the ready page's callback receives, and the sources' references.
#include "ConsoleTestSupport.h"
#include "RecorderTestSupport.h"

#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/HeadUpDisplay.h"
#include "vxgl/input/InputSource.h"

#include <string>

namespace {

// Runs the head-up display against a command recorder with an open frame and a text console.
// drawnTitle is the driving step: drawing reads the input source, acts on hot keys and records the
// title, which is then decoded from the commands. Test pages are local objects that enter the
// display's list when constructed and leave it when destroyed, so their scope decides the page
// count. The display is a single global object and has to be gone at the end of each test.
class HudTestPage final : public vxgl::CHeadUpDisplayResource {
public:
    HudTestPage(const char* name, vxgl::HeadUpPageCallback callback) : CHeadUpDisplayResource(callback), m_name(name) {}
    const char* getName(uint32_t) override { return m_name; }
    bool wantsInput() override { return wantsInputAnswer; }
    bool wantsInputAnswer = false;

private:
    // Only the pointer is kept, so the string must outlive the page; the tests pass literals.
    const char* m_name;
};

// Draws nothing, but its address is not null, and that is enough for a page to count as having a
// callback.
void hudNoDraw(vxgl::CHeadUpDisplayResource*, vxgl::S_DEBUG_CONSOLE*, vxgl::CInputSource*, vxgl::CInputSource*,
               vxgl::CInputSource*) {}

class HeadUpDisplayTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        ASSERT_TRUE(m_recorder->beginFrame());
        // Text is drawn in 2D mode, as the overlay draws it.
        m_recorder->pushRenderState();
        ASSERT_TRUE(m_console.initFixedFont(m_recorder, 0, 0, 80, 16, nullptr, 0));
        m_display = vxgl::CHeadUpDisplay::create(&m_allocator);
        ASSERT_NE(m_display, nullptr);
        m_input = new vxgl::CInputSource();
        // This is the fixture's own reference: a count of 1 means the display holds none, 2 that
        // it holds one.
        m_input->addRef();
    }

    void TearDown() override {
        // A test may leave the source set on the display, whose own reference then keeps it alive
        // until the display is released.
        m_input->release();
        if (m_display != nullptr)
            m_display->release();
        EXPECT_EQ(vxgl::getHeadUpDisplay(), nullptr);
        m_recorder->popRenderState();
        m_recorder->endFrame();
        RecorderFixture::TearDown();
    }

    // Decodes only what was recorded after the mark, so text from earlier draws stays out. Some
    // tests call it just for the draw, since that is when hot keys take effect.
    std::string drawnTitle() {
        const uint32_t* mark = m_recorder->getCursor();
        m_display->draw(&m_console);
        return dx11test::consoleText(dx11test::commandsBetween(mark, m_recorder->getCursor()));
    }

    void pressWithHotKeys(int32_t key) {
        // Starts from an empty keyboard, so keys from an earlier step are up again. A negative key
        // presses the modifiers alone.
        m_input->keyboard = {};
        m_input->keyboard.valid = 1;
        m_input->keyboard.modifiers = vxgl::KEY_MODIFIER_CONTROL | vxgl::KEY_MODIFIER_ALT;
        if (key >= 0)
            m_input->keyboard.keys[key] = 1;
    }

    vxgl::S_DEBUG_CONSOLE m_console;
    vxgl::CHeadUpDisplay* m_display = nullptr;
    vxgl::CInputSource* m_input = nullptr;
};

TEST_F(HeadUpDisplayTest, CreateAnswersTheOneDisplay) {
    EXPECT_EQ(vxgl::CHeadUpDisplay::create(&m_allocator), m_display);
    EXPECT_EQ(vxgl::getHeadUpDisplay(), m_display);
    // Unlike a second createGraphicsDevice, asking again adds no reference, so the single release
    // in TearDown is enough.
    EXPECT_EQ(m_display->getRefCount(), 1);
}

TEST_F(HeadUpDisplayTest, TitleLineNamesTheStateOfTheCurrentPage) {
    // Being disabled hides every other state: the list is empty here too, but NO_ENTRY shows only
    // once the display is enabled.
    EXPECT_EQ(drawnTitle(), "-- VXGL HUD( 0)[DISABLE] --");
    m_display->setEnabled(true);
    EXPECT_EQ(drawnTitle(), "-- VXGL HUD( 0)[NO_ENTRY] --");
    HudTestPage first("ONE", &hudNoDraw);
    HudTestPage second("TWO", nullptr);
    // Construction lists a page without taking the current place from the first.
    EXPECT_EQ(m_display->getCurrentPage(), &first);
    // The page is already listed, so adding it again only makes it current and the count stays at
    // 2. Its missing callback gives INVALID.
    m_display->addPage(&second);
    EXPECT_EQ(drawnTitle(), "-- VXGL HUD( 2)[TWO(INVALID)] --");
    m_display->addPage(&first);
    EXPECT_EQ(m_display->getPageCount(), 2);
    // A callback but no device the page draws on.
    EXPECT_EQ(drawnTitle(), "-- VXGL HUD( 2)[ONE(OTHER)] --");
}

TEST_F(HeadUpDisplayTest, HotKeysToggleAndStepThroughPagesBothWays) {
    HudTestPage a("A", &hudNoDraw);
    HudTestPage b("B", &hudNoDraw);
    HudTestPage c("C", &hudNoDraw);
    m_display->setInput(m_input);
    EXPECT_EQ(m_input->getRefCount(), 2);

    m_input->keyboard.valid = 1;
    m_input->keyboard.keys[vxgl::HUD_KEY_TOGGLE] = 1;
    drawnTitle();
    EXPECT_FALSE(m_display->isEnabled()) << "without both modifiers the key does nothing";

    pressWithHotKeys(vxgl::HUD_KEY_TOGGLE);
    drawnTitle();
    EXPECT_TRUE(m_display->isEnabled());
    // A is current at the start, so stepping back wraps round to C and then reaches B; stepping
    // forward gives C and wraps to A.
    const struct {
        int32_t key;
        const char* page;
    } steps[] = {{vxgl::HUD_KEY_PREVIOUS_PAGE, "C"}, {vxgl::HUD_KEY_PREVIOUS_PAGE, "B"}, {vxgl::HUD_KEY_NEXT_PAGE, "C"},
                 {vxgl::HUD_KEY_NEXT_PAGE, "A"}};
    for (const auto& step : steps) {
        pressWithHotKeys(step.key);
        drawnTitle();
        EXPECT_STREQ(m_display->getCurrentPage()->getName(0), step.page);
    }
    m_display->setInput(nullptr);
    EXPECT_EQ(m_input->getRefCount(), 1);
}

TEST_F(HeadUpDisplayTest, RemovingTheCurrentPageDisablesAndMovesOn) {
    HudTestPage a("A", &hudNoDraw);
    {
        HudTestPage b("B", &hudNoDraw);
        // Makes b the current page, so the end of this block removes the current page and not just
        // a listed one.
        m_display->addPage(&b);
        m_display->setEnabled(true);
        EXPECT_TRUE(m_display->currentPageWantsInput() == false);
    }
    EXPECT_EQ(m_display->getCurrentPage(), &a);
    EXPECT_FALSE(m_display->isEnabled());
    EXPECT_EQ(m_display->getPageCount(), 1);
}

TEST_F(HeadUpDisplayTest, ReleasingTheDisplayUnlinksItsPages) {
    HudTestPage a("A", &hudNoDraw);
    m_display->setSourceA(m_input);
    m_display->release();
    m_display = nullptr;
    EXPECT_EQ(vxgl::getHeadUpDisplay(), nullptr);
    // The page outlives the display, so its link has to be cleared before its own destructor runs.
    EXPECT_EQ(a.getNext(), nullptr);
    // The display held a reference through setSourceA and must have given it back.
    EXPECT_EQ(m_input->getRefCount(), 1);
}

TEST_F(HeadUpDisplayTest, PageWishesCountOnlyForAnEnabledPageWithACallback) {
    HudTestPage page("P", nullptr);
    page.wantsInputAnswer = true;
    m_display->setEnabled(true);
    // The page answers yes and the display is enabled, but without a callback the wish does not
    // count.
    EXPECT_FALSE(m_display->currentPageWantsInput());
    HudTestPage drawn("Q", &hudNoDraw);
    drawn.wantsInputAnswer = true;
    m_display->addPage(&drawn);
    EXPECT_TRUE(m_display->currentPageWantsInput());
    // A wish for input must not be taken as a wish for source A.
    EXPECT_FALSE(m_display->currentPageWantsSourceA());
    m_display->setEnabled(false);
    EXPECT_FALSE(m_display->currentPageWantsInput());
}

} // namespace
