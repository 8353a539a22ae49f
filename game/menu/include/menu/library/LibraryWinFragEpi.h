// The library's fragment-episode page: for the entry under the list cursor, the fragment's number,
// name, owner (picture and name), type icon and picture, and the episode text. Its four tabs
// filter the list by the fragment's type. Its panes and animation live in the shared library
// layout "21_database", which the background window loads, updates and draws.
#pragma once

#include <memory>

#include "menu/library/LibraryPageWindow.h"
#include "menu/library/LibraryTabStrip.h"

namespace ambrix {
class AXLayout;
}

class LibraryWinFragEpi final : public LibraryPageWindow {
public:
    explicit LibraryWinFragEpi(ambrix::AXLayout* layout);
    ~LibraryWinFragEpi() override;

    int32_t initialize() override;
    int32_t finalize() override;
    void updateInput(float dt) override;
    bool update(float dt) override;
    bool draw() override { return true; }
    void open() override { openWithAnimation(m_pageIn); }
    void close() override { closeWithAnimation(m_pageIn); }
    bool isAnimating() const override { return isPlaying(m_pageIn); }
    void setVisible(bool visible) override;
    void setActive(bool active) override;

    int32_t getTab() const override { return m_tabStrip != nullptr ? m_tabStrip->getTab() : 0; }
    // An entry without a fragment (-1, or whose fragment or base record is missing) hides the
    // detail and leaves the type icon and picture as they were.
    void showEntry(int32_t entry) override;

    ambrix::AXLayout* getLayout() const { return m_layout; }
    LibraryTabStrip* getTabStrip() const { return m_tabStrip.get(); }

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_detail = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_ownerName = nullptr;
    vxgl::scl::CPaneBase* m_ownerPicture = nullptr;
    vxgl::scl::CPaneBase* m_episode = nullptr;
    vxgl::scl::CAnimatorBase* m_pageIn = nullptr;
    std::unique_ptr<LibraryTabStrip> m_tabStrip;
};
