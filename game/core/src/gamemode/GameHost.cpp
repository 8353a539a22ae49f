// The default game host: the framework's quit flag, frame clock, loading indicator, input state
// clear colour and the button-help bar.
#include "core/gamemode/GameHost.h"

#include "ambrix/core/Framework.h"
#include "ambrix/input/Input.h"
#include "ambrix/core/NowLoading.h"
#include "event/chara/CharaRegistry.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

IGameHost g_defaultHost;
IGameHost* g_host = nullptr;

} // namespace

bool IGameHost::isQuitRequested() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

void IGameHost::requestQuit() {
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->requestQuit();
}

void IGameHost::resetFrameClock() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (framework != nullptr)
        framework->setFirstFrame();
}

void IGameHost::flushInput() { ambrix::flushInput(); }

void IGameHost::restartNowLoading() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (framework != nullptr && framework->getNowLoading() != nullptr)
        framework->getNowLoading()->restart();
}

void IGameHost::showNowLoading() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (framework != nullptr && framework->getNowLoading() != nullptr)
        framework->getNowLoading()->setVisible(true, false);
}

uint32_t IGameHost::getClearColor() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getClearColor() : ambrix::AXFramework::kDefaultClearColor;
}

void IGameHost::updateButtonHelp(float dt) {
    // The bar's frame begins at the start of the application's render.
    if (ButtonHelp* bar = ButtonHelp::getInstance())
        bar->update(dt);
}

void IGameHost::drawButtonHelp() {
    if (ButtonHelp* bar = ButtonHelp::getInstance())
        bar->draw();
}

void IGameHost::setClearColor(uint32_t color) {
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->setClearColor(color);
}

void IGameHost::clearCharaList(int32_t list) { ::clearCharaList(list); }

void IGameHost::setCharaListActive(int32_t list, bool defer, int32_t onlyIfEmpty, int32_t base) {
    if (list >= 0)
        ::setCharaListActive(uint32_t(list), defer, onlyIfEmpty != 0, base);
}

void IGameHost::resetCharaLists() { ::resetCharaLists(); }

IGameHost& getGameHost() { return g_host != nullptr ? *g_host : g_defaultHost; }

void setGameHost(IGameHost* host) { g_host = host; }
