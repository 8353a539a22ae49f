// The item information panel the item selections of the field, of events and of battle show: a UI
// scene with the item's name and picture in an upper area and, below it, one of up to three
// detail pages the player leafs through with the page button (SQUARE). Healing, field and
// material items have two pages (effect, label), accessories three (effect, parameter,
// equipment), important items one and no lower page.
//
// The owning screen passes the item under its cursor, switches the panel active when it is to be
// used, and each frame forwards input, update and render; while inactive the panel ignores all
// three, and it never draws without an item. Changing the item or the page only marks the panel
// dirty: the pages are rebuilt in the next update, and the page index, which survives item
// changes, is wrapped into the new item's page range then. Nodes the scene lacks are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ui/scene/UIDataBase.h"

class UIAnimCtrl;
class UIImage;
class UINode;
class UIText;

class ItemInfoI {
public:
    virtual ~ItemInfoI() = default;
    // Whether the panel holds the screen's input to itself; this panel never does.
    virtual bool isModal() const { return false; }
    virtual bool handleInput() = 0;
    virtual bool update(float dt) = 0;
    virtual void setItem(int32_t id) = 0;
    virtual void setInputMode(int32_t mode) = 0;
};

class ItemInfo final : public ItemInfoI {
public:
    static constexpr const char* kDefaultPath = "Saves/ui/q27_item_info/uil_q27_item_info.xml";
    // The page button and its caption in the button help.
    static constexpr int32_t kPageButton = 0;
    static constexpr int32_t kPageCaption = 0x400002;
    static constexpr int32_t kPageSound = 262;
    // Input is taken only in this input mode.
    static constexpr int32_t kInputModePaging = 1;

    class PageBase {
    public:
        explicit PageBase(ItemInfo& owner) : m_owner(owner) {}
        virtual ~PageBase() = default;
        PageBase(const PageBase&) = delete;
        PageBase& operator=(const PageBase&) = delete;
        virtual void bind(UINode* root) { m_root = root; }
        virtual void refresh(int32_t itemId) {}
        // Nothing while unbound.
        void setVisible(bool visible);
        bool isVisible() const;
        UINode* getRoot() const { return m_root; }

    protected:
        ItemInfo& m_owner;
        UINode* m_root = nullptr;
    };

    class PageCommon final : public PageBase {
    public:
        using PageBase::PageBase;
        void bind(UINode* root) override;
        void refresh(int32_t itemId) override;

    private:
        UIText* m_name = nullptr;
        UIImage* m_image = nullptr;
        UIText* m_level = nullptr;
        UIImage* m_rarity = nullptr;
        UINode* m_use = nullptr;
        UIImage* m_base = nullptr;
        UINode* m_color = nullptr;
        UIText* m_quality = nullptr;
        UINode* m_size = nullptr;
    };

    class PageEff final : public PageBase {
    public:
        using PageBase::PageBase;
        void bind(UINode* root) override;

    private:
        UINode* m_effects = nullptr;
        UINode* m_potentials = nullptr;
    };

    class PageLabel final : public PageBase {
    public:
        using PageBase::PageBase;
        void bind(UINode* root) override;

    private:
        struct Row {
            UIText* name = nullptr;
            UIText* value = nullptr;
        };
        struct Category {
            UIText* name = nullptr;
            UIImage* image = nullptr;
        };
        UIText* m_mixValue = nullptr;
        std::array<Row, 6> m_rows{};
        std::array<Category, 4> m_categories{};
    };

    class PageEquipChara final : public PageBase {
    public:
        static constexpr int32_t kEntries = 12;
        using PageBase::PageBase;
        void bind(UINode* root) override;
        void refresh(int32_t itemId) override;
        UINode* getEquipNode() const { return m_equip; }

    private:
        struct Entry {
            UIImage* on = nullptr;
            UIImage* off = nullptr;
        };
        UINode* m_equip = nullptr;
        std::array<Entry, kEntries> m_entries{};
    };

    class PageParam final : public PageBase {
    public:
        using PageBase::PageBase;
        void bind(UINode* root) override;

    private:
        std::array<UIText*, 8> m_params{};
        std::array<UIText*, 7> m_ups{};
        UINode* m_counts = nullptr;
    };

    enum Page : int32_t { kPageEffect = 0, kPageLabel, kPageEquip, kPageParam };

    // Loads the scene from path; with showNow the fade-in plays at once.
    ItemInfo(int32_t itemId, bool showNow, const char* path);
    ~ItemInfo() override;
    ItemInfo(const ItemInfo&) = delete;
    ItemInfo& operator=(const ItemInfo&) = delete;

    // False when the item has a single page (nothing to leaf through); true otherwise.
    bool handleInput() override;
    bool update(float dt) override;
    void setItem(int32_t id) override;
    void setInputMode(int32_t mode) override { m_inputMode = mode; }
    // Draws the scene while active and holding an item; always true.
    bool render();

    // The item, or -1 for none.
    int32_t getItemId() const { return m_itemId < 0 ? -1 : m_itemId; }
    int32_t getInputMode() const { return m_inputMode; }
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    void setPosition(int32_t x, int32_t y);
    int32_t getX() const { return m_x; }
    int32_t getY() const { return m_y; }
    void fadeIn();
    void fadeOut();
    bool isFading() const;
    bool isShown() const { return m_shown; }
    void playAnim(const char* name);
    bool isAnimPlaying(const char* name) const;
    UIAnimCtrl* findAnimCtrl(const char* name) const;
    void setPageMarkVisible(bool visible);

    int32_t getPage() const { return m_page; }
    int32_t getPageCount() const { return m_pageCount; }
    bool isDirty() const { return m_dirty; }
    const PageEquipChara& getEquipPage() const { return m_equip; }
    UIDataBase& getScene() { return *m_scene; }
    const UIDataBase& getScene() const { return *m_scene; }

    // lo when lo = hi; values below lo come in from hi, values above hi from lo.
    static int32_t wrapIndex(int32_t value, int32_t lo, int32_t hi);

private:
    // The tests' reader of the private state (tests/support/ui).
    friend struct UIToolkitProbe;
    void refresh();
    PageBase& lowerPage(Page page);

    int32_t m_itemId;
    std::unique_ptr<UIDataBase> m_scene;
    PageCommon m_common{*this};
    PageEff m_effect{*this};
    PageLabel m_label{*this};
    PageEquipChara m_equip{*this};
    PageParam m_param{*this};
    int32_t m_inputMode = 0;
    bool m_active = false;
    bool m_dirty = true;
    bool m_shown = false;
    int32_t m_page = 0;
    int32_t m_pageCount = 1;
    int32_t m_x = 0;
    int32_t m_y = 0;
    UINode* m_top = nullptr;
    UINode* m_pageMark = nullptr;
    UIText* m_pageText = nullptr;
    UIAnimCtrl* m_fade = nullptr;
};
