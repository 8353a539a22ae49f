// The library's item page: for the item under the list cursor, its number, icon, type icon, name
// and description, and up to two sections of where it is gathered, which monsters drop it and
// what it is crafted from (four rows each, a more mark from the fifth line on). Its four tabs
// filter the list by item category. Its panes and animation live in the shared library layout
// "21_database".
#pragma once

#include <array>
#include <memory>

#include "menu/library/LibraryPageWindow.h"
#include "menu/library/LibraryTabStrip.h"

namespace ambrix {
class AXLayout;
}

class LibraryWinItem final : public LibraryPageWindow {
public:
    static constexpr int32_t kSectionCount = 2;
    static constexpr int32_t kRowCount = 4;

    explicit LibraryWinItem(ambrix::AXLayout* layout);
    ~LibraryWinItem() override;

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
    void showEntry(int32_t entry) override;

    ambrix::AXLayout* getLayout() const { return m_layout; }
    LibraryTabStrip* getTabStrip() const { return m_tabStrip.get(); }

private:
    struct Section {
        vxgl::scl::CPaneBase* body = nullptr;
        vxgl::scl::CPaneBase* heading = nullptr;
        vxgl::scl::CPaneBase* more = nullptr;
        std::array<vxgl::scl::CPaneBase*, kRowCount> rows{};
        std::array<vxgl::scl::CPaneBase*, kRowCount> rowTexts{};
    };

    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_body = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    std::array<Section, kSectionCount> m_sections{};
    vxgl::scl::CAnimatorBase* m_pageIn = nullptr;
    std::unique_ptr<LibraryTabStrip> m_tabStrip;
};
