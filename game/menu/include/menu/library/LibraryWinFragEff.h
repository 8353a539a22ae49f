// The library's fragment-effect page: for the entry under the list cursor, the effect's number,
// type icon, fragment picture, name and description. Its four tabs (all, attack, recovery, common)
// filter the list. Its panes and animation live in the shared library layout "21_database".
#pragma once

#include <memory>

#include "menu/library/LibraryPageWindow.h"
#include "menu/library/LibraryTabStrip.h"

namespace ambrix {
class AXLayout;
}

class LibraryWinFragEff final : public LibraryPageWindow {
public:
    explicit LibraryWinFragEff(ambrix::AXLayout* layout);
    ~LibraryWinFragEff() override;

    int32_t initialize() override;
    int32_t finalize() override;
    void updateInput(float dt) override;
    bool update(float dt) override;
    bool draw() override { return true; }
    void open() override { openWithAnimation(m_pageIn); }
    void close() override { closeWithAnimation(m_pageIn); }
    bool isAnimating() const override { return isPlaying(m_pageIn); }
    void setVisible(bool visible) override;
    // Stores the flag; the tab change keeps its caption with the option off whatever the flag, as
    // no library state switches this page's tabs off and on.
    void setActive(bool active) override;

    int32_t getTab() const override { return m_tabStrip != nullptr ? m_tabStrip->getTab() : 0; }
    // An entry without an effect (-1, or whose effect record is missing) hides the body, number,
    // name and description and leaves the type icon and picture as they were.
    void showEntry(int32_t entry) override;

    ambrix::AXLayout* getLayout() const { return m_layout; }
    LibraryTabStrip* getTabStrip() const { return m_tabStrip.get(); }

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_body = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    vxgl::scl::CAnimatorBase* m_pageIn = nullptr;
    std::unique_ptr<LibraryTabStrip> m_tabStrip;
};
