// Creating, loading and releasing the layout system, the text image's button pictures, the
// button-help bar, the UI bitmap fonts and the UI scene registry and shared styles at the
// application's fixed places; registering the small modes' creators and the shared dialog's
// system-message texts.
#include "core/app/SmallModeAppSteps.h"

#include <string>

#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/TextImage.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "core/app/AppSteps.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/smallmode/SmallModeCreators.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/TextTable.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/text/JFontManager.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/scene/UICommonStyleMgr.h"
#include "ui/scene/UIDataBaseMgr.h"

namespace {

// The loaded shader the screen-layout system draws with.
constexpr const char* kLayoutResourceName = "LAYOUT";

bool createButtonHelp() {
    if (ButtonHelp::getInstance() == nullptr)
        createGameObject<ButtonHelp>();
    return ButtonHelp::getInstance() != nullptr;
}

// The UI bitmap fonts: the manager and its two fonts now, their textures on the loading thread.
bool createFontManager() {
    if (JFontManager::getInstance() == nullptr)
        createGameObject<JFontManager>();
    JFontManager* fonts = JFontManager::getInstance();
    if (fonts == nullptr)
        return false;
    fonts->createFonts();
    return true;
}

bool loadFonts() {
    JFontManager* fonts = JFontManager::getInstance();
    return fonts != nullptr && fonts->loadFonts();
}

bool createUiStyles() {
    if (UICommonStyleMgr::getInstance() == nullptr)
        createGameObject<UICommonStyleMgr>();
    return UICommonStyleMgr::getInstance() != nullptr;
}

bool createUiDataBase() {
    if (UIDataBaseMgr::getInstance() == nullptr)
        createGameObject<UIDataBaseMgr>();
    return UIDataBaseMgr::getInstance() != nullptr;
}

// On the loading thread: the common style file and the shared style folders.
bool loadUiStyles() {
    UICommonStyleMgr* styles = UICommonStyleMgr::getInstance();
    if (styles == nullptr)
        return false;
    styles->loadAll();
    return true;
}

UiSceneCounts g_uiCounts;

// Scenes still alive unregister themselves only while the registry exists; the registry goes last.
bool releaseUiManagers() {
    if (UIDataBaseMgr* scenes = UIDataBaseMgr::getInstance()) {
        g_uiCounts.recorded = true;
        g_uiCounts.liveScenes = scenes->getLastWalkSceneCount();
        g_uiCounts.nodes = scenes->getLastWalkNodeCount();
        g_uiCounts.animations = scenes->getLastWalkAnimationCount();
    }
    if (UICommonStyleMgr* styles = UICommonStyleMgr::getInstance()) {
        g_uiCounts.styleFiles = styles->getLoadedFileCount();
        g_uiCounts.sharedStyles = styles->getStyleTable().getStyleCount();
    }
    destroyGameObject(UICommonStyleMgr::getInstance());
    destroyGameObject(UIDataBaseMgr::getInstance());
    destroyGameObject(JFontManager::getInstance());
    return true;
}

bool createLayoutSystem() { return ambrix::AXLayoutSystem::getInstance() != nullptr; }

// The layout system's root folder is the language's layout folder; the common sheet and the font
// set are read from it.

bool loadButtonHelp() {
    ButtonHelp* bar = ButtonHelp::getInstance();
    if (bar == nullptr)
        return false;
    bar->initialize();
    return true;
}

// The pad-button pictures of inline text come from the language's layout folder.
bool loadButtonIcons() {
    ambrix::createTextImage(ambrix::getLayoutFolder());
    ambrix::loadTextImage();
    return ambrix::getTextImage() != nullptr;
}

bool releaseButtonIcons() {
    ambrix::destroyTextImage();
    return true;
}

bool releaseButtonHelp() {
    destroyGameObject(ButtonHelp::getInstance());
    return true;
}

bool releaseCaption() {
    caption_object::release();
    return true;
}

bool releaseLayoutSystem() {
    ambrix::AXLayoutSystem::destroyInstance();
    return true;
}

// The shared dialog's system messages: the text of an entry's STRING_ID (0 and -1 hold none).
bool systemMessageText(int32_t message, std::string& text) {
    const SystemMessage::Entry* entry = SystemMessage::getInstance()->getEntry(message);
    if (entry == nullptr || entry->textId <= 0)
        return false;
    text = TextTable::getText(entry->textId);
    return true;
}

} // namespace

const UiSceneCounts& getUiSceneCountsAtRelease() { return g_uiCounts; }

// The layout system takes the loaded layout shader, the language's layout folder, the common
// sprite sheets and the default font set.
bool initLayoutSystem() {
    ambrix::AXLayoutSystem* system = ambrix::AXLayoutSystem::getInstance();
    if (system == nullptr)
        return false;
    system->initialize(ambrix::findResourceByName(kLayoutResourceName), ambrix::getLayoutFolder(),
                       ambrix::AXLayoutSystem::kCommonSheetName, ambrix::AXLayoutSystem::kFontSetName);
    return system->isInitialized();
}

void installSmallModeAppSteps() {
    registerSmallModeCreators();
    uiqueries::setSystemMessageQuery(systemMessageText);
    setAppStep(APP_STEP_CREATE_FONT_MANAGER, &createFontManager);
    setAppStep(APP_STEP_LOAD_FONTS, &loadFonts);
    setAppStep(APP_STEP_CREATE_UI_STYLES, &createUiStyles);
    setAppStep(APP_STEP_CREATE_UI_DATABASE, &createUiDataBase);
    setAppStep(APP_STEP_CREATE_BUTTON_HELP, &createButtonHelp);
    setAppStep(APP_STEP_CREATE_LAYOUT_SYSTEM, &createLayoutSystem);
    setAppStep(APP_STEP_INIT_LAYOUT_SYSTEM, &initLayoutSystem);
    setAppStep(APP_STEP_LOAD_BUTTON_ICONS, &loadButtonIcons);
    setAppStep(APP_STEP_LOAD_UI_STYLES, &loadUiStyles);
    setAppStep(APP_STEP_LOAD_BUTTON_HELP, &loadButtonHelp);
    setAppStep(APP_STEP_RELEASE_BUTTON_HELP, &releaseButtonHelp);
    setAppStep(APP_STEP_RELEASE_BUTTON_ICONS, &releaseButtonIcons);
    setAppStep(APP_STEP_RELEASE_LAYOUT_SYSTEM, &releaseLayoutSystem);
    setAppStep(APP_STEP_RELEASE_CAPTION, &releaseCaption);
    setAppStep(APP_STEP_RELEASE_UI_AND_FONTS, &releaseUiManagers);
}
