// The detail side of the craft screen over the layout "15_creating": the made item of the recipe
// under the list cursor (name, description, icon, kind badge, held stock) and up to three material
// rows with the held and needed amounts, with warnings when a material falls short. The layout
// also carries the list's arrows and tab anchor and the count controls, so the list and count
// windows work on the same handle, which this window owns.
#pragma once

#include <array>
#include <cstdint>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class CraftRecipeWindow {
public:
    static constexpr const char* kLayoutName = "15_creating";
    static constexpr int32_t kMaterialRows = 3;

    CraftRecipeWindow();
    ~CraftRecipeWindow();
    CraftRecipeWindow(const CraftRecipeWindow&) = delete;
    CraftRecipeWindow& operator=(const CraftRecipeWindow&) = delete;

    void animate(float dt);
    void draw();
    void open();
    void close(uint8_t result);
    bool isAnimating() const;
    uint8_t getResult() const { return isAnimating() ? 0 : m_result; }
    bool isOpen() const { return m_open; }

    // The next setRecipe multiplies the needed amounts by the count.
    void setCount(int32_t count) { m_count = count; }
    int32_t getCount() const { return m_count; }
    // Fills the detail for recipe 0..32; any recipe without a made item hides it.
    void setRecipe(int32_t recipe);

    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    struct MaterialRow {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* icon = nullptr;
        vxgl::scl::CPaneBase* name = nullptr;
        vxgl::scl::CPaneBase* held = nullptr;
        vxgl::scl::CPaneBase* needed = nullptr;
        vxgl::scl::CPaneBase* check = nullptr;
    };

    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_detail = nullptr;
    vxgl::scl::CPaneBase* m_itemName = nullptr;
    vxgl::scl::CPaneBase* m_itemText = nullptr;
    vxgl::scl::CPaneBase* m_stock = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_badge = nullptr;
    vxgl::scl::CPaneBase* m_ones = nullptr;
    vxgl::scl::CPaneBase* m_tens = nullptr;
    std::array<MaterialRow, kMaterialRows> m_rows{};
    vxgl::scl::CPaneBase* m_recipeShort = nullptr;
    vxgl::scl::CPaneBase* m_makeShort = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    int32_t m_count = 1;
    bool m_open = false;
    uint8_t m_result = 0;
};
