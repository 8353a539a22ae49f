// The library's help and glossary-word pages: for the entry under the list cursor, its number and
// title and one of up to five pages, each a text and a picture of the library mode's picture
// manager. SQUARE turns the pages; the page panel slides in and out with the page animation and
// the picture slides and fades in step with it, following the picture frame pane, which the
// animation moves. Help has six tabs, words five. The two pages are twins over one body.
#pragma once

#include "menu/library/LibraryLayoutPage.h"
#include "vxgl/math/Vector.h"

class IpuManager;

class LibraryPagedWindow : public LibraryLayoutPage {
public:
    static constexpr int32_t kMaxPages = 5;

    // What tells the twins apart.
    struct Kind {
        int32_t page;  // the layout's page number (tab strip and names)
        const char* pageChange;
        const char* pageNumber;
        const char* pageTotal;
        const char* detail;
        const char* number;
        const char* title;
        const char* capture;
        const char* text;
        const char* pageIn;
        const char* pageTurn;
        int32_t (*entryNumber)(int32_t entry);
        const char* (*entryName)(int32_t entry);
        const char* (*pageText)(int32_t entry, int32_t page);
        int32_t (*pageImage)(int32_t entry, int32_t page);
        // The layout "21_database" is loaded into the handle's texture sources first.
        bool loadsLayout;
        // A page shown before the slide-in has begun removes the newest picture.
        bool clearsPictureBeforeSlide;
    };

    LibraryPagedWindow(ambrix::AXLayout* layout, IpuManager* pictures, const Kind& kind);

    // Makes the tab strip and measures where the page animation moves the picture frame.
    int32_t initialize() override;
    int32_t finalize() override;
    // Page turning, then the tab strip.
    void updateInput(float dt) override;
    // The tab strip, then the picture slide.
    bool update(float dt) override;
    void open() override;
    void close() override;
    void setVisible(bool visible) override;

    void showEntry(int32_t entry) override;
    void showPage(int32_t page);

    int32_t getEntry() const { return m_entry; }
    int32_t getPage() const { return m_page; }
    int32_t getPageCount() const { return m_pageCount; }
    bool isSlideInDone() const { return m_slideInDone; }
    bool isSlideOutDone() const { return m_slideOutDone; }
    // How far the picture is moved out while the page is away: the picture frame's travel scaled
    // from the layout's design size to the screen (zero for a layout without a design size).
    Vector3 getSlideOffset() const;
    IpuManager* getPictures() const { return m_pictures; }

private:
    Vector4 capturePosition() const;

    const Kind& m_kind;
    IpuManager* m_pictures;
    vxgl::scl::CPaneBase* m_pageChange = nullptr;
    vxgl::scl::CPaneBase* m_pageNumber = nullptr;
    vxgl::scl::CPaneBase* m_pageTotal = nullptr;
    vxgl::scl::CPaneBase* m_detail = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_title = nullptr;
    vxgl::scl::CPaneBase* m_capture = nullptr;
    vxgl::scl::CPaneBase* m_text = nullptr;
    vxgl::scl::CAnimatorBase* m_pageTurn = nullptr;
    int32_t m_entry = -1;
    int32_t m_page = 0;
    int32_t m_pageCount = 0;
    Vector3 m_captureStart{0.0f};
    Vector3 m_captureEnd{0.0f};
    float m_slideSeconds = 0.0f;
    bool m_slideInDone = false;
    bool m_slideOutDone = false;
};

class LibraryWinHelp final : public LibraryPagedWindow {
public:
    LibraryWinHelp(ambrix::AXLayout* layout, IpuManager* pictures);
};

class LibraryWinWord final : public LibraryPagedWindow {
public:
    LibraryWinWord(ambrix::AXLayout* layout, IpuManager* pictures);
};
