// The library's content windows of the help and glossary-word categories, over the shared layout
// "21_database", with the library mode's picture manager for the pages' pictures.
// PENDING: the pages themselves are filled in with the library pages; until then each window only
// keeps the entry it was asked to show and opens and closes at once.
#pragma once

#include "menu/library/LibraryPageWindow.h"

class IpuManager;
namespace ambrix {
class AXLayout;
}

class LibraryWinHelp final : public LibraryPageWindow {
public:
    LibraryWinHelp(ambrix::AXLayout* layout, IpuManager* pictures) : m_layout(layout), m_pictures(pictures) {}

    int32_t initialize() override { return 0; }
    int32_t finalize() override { return 0; }
    bool update(float) override { return true; }
    bool draw() override { return true; }
    void open() override { openWithAnimation(nullptr); }
    void close() override { closeWithAnimation(nullptr); }

    void showEntry(int32_t entry) override { m_entry = entry; }
    int32_t getShownEntry() const { return m_entry; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    IpuManager* getPictures() const { return m_pictures; }

private:
    ambrix::AXLayout* m_layout;
    IpuManager* m_pictures;
    int32_t m_entry = -1;
};

class LibraryWinWord final : public LibraryPageWindow {
public:
    LibraryWinWord(ambrix::AXLayout* layout, IpuManager* pictures) : m_layout(layout), m_pictures(pictures) {}

    int32_t initialize() override { return 0; }
    int32_t finalize() override { return 0; }
    bool update(float) override { return true; }
    bool draw() override { return true; }
    void open() override { openWithAnimation(nullptr); }
    void close() override { closeWithAnimation(nullptr); }

    void showEntry(int32_t entry) override { m_entry = entry; }
    int32_t getShownEntry() const { return m_entry; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    IpuManager* getPictures() const { return m_pictures; }

private:
    ambrix::AXLayout* m_layout;
    IpuManager* m_pictures;
    int32_t m_entry = -1;
};
