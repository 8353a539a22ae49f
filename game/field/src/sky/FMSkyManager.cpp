// The field's sky: presets, the environment blend, the sky's object groups and the rain grid.
#include "field/sky/FMSkyManager.h"

#include <algorithm>
#include <string>

#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/render/RenderManager.h"
#include "core/event/EventStateSeams.h"
#include "platform/system/Crt.h"
#include "data/records/FileXmlLoader.h"
#include "field/data/FMDataInformation.h"
#include "field/effect/FMEffectCore.h"
#include "field/sky/FMSkyIds.h"
#include "field/world/FMWorldFacts.h"
#include "field/grid/FMGroundGrid.h"
#include "save/achievement/AchievementManager.h"
#include "save/archive/SaveSectionServices.h"
#include "ui/overlays/CalendarHud.h"
#include "vxgl/math/Random.h"

namespace {

// The published manager. The constructor sets it and the destructor clears it; the installed
// callbacks read it anew on each call.
FMSkyManager* g_skyManager = nullptr;

// Sets one bit per id: {1, 6, 11, 16} gives 2 + 64 + 2048 + 65536 = 0x10842. Ids must lie between
// 0 and 31 to fit the mask.
constexpr uint32_t skyMask(std::initializer_list<int32_t> ids) {
    uint32_t mask = 0;
    for (int32_t id : ids)
        mask |= 1u << id;
    return mask;
}

struct SkyGroupRow {
    const char* pattern;
    uint32_t visible; // bit s: shown under sky id s
};

// Row g belongs to m_groups[g], whose pattern the constructor copies from here. The ids 4, 9, 14
// and 19, the special weather of each time of day, are in no mask, so under them every group is
// hidden.
constexpr SkyGroupRow kSkyGroups[FMSkyManager::kGroupCount] = {
    {"xOP_", skyMask({0, 1, 5, 6, 10, 11})},
    {"xCL_", skyMask({2, 3, 7, 8, 12, 13, 15, 16, 17, 18})},
    {"xRC_", skyMask({1, 6, 11, 16})},
    {"xRE_", skyMask({10, 11, 12, 13})},
    {"xOP_TW14", skyMask({0, 5})},
    {"xCL_TW14", skyMask({15})},
    {"xRC_TW14", 0},
    {"xRE_TW14", skyMask({10})},
    {"xOP_NL_TW14", skyMask({1, 2, 3, 6, 7, 8})},
    {"xCL_NL_TW14", skyMask({16, 17, 18})},
    {"xRE_NL_TW14", skyMask({11, 12, 13})},
    {"xSO_", skyMask({0, 1, 5, 6, 10, 11})},
    {"xSC_", skyMask({2, 3, 7, 8, 12, 13, 15, 16, 17, 18})},
    {"xOP_TW01", skyMask({1, 2, 7})},
    {"xOP2_TW01", skyMask({5})},
    {"xOP3_TW01", skyMask({0, 6})},
    {"xOP4_TW01", skyMask({3, 8})},
    {"xRE_TW01", skyMask({10})},
    {"xRE2_TW01", skyMask({11, 12})},
    {"xRE3_TW01", skyMask({13})},
    {"xCL_TW01", skyMask({15})},
    {"xCL2_TW01", skyMask({16, 17})},
    {"xCL3_TW01", skyMask({18})},
};

constexpr int32_t kLightRainWeather = 2;
constexpr int32_t kHeavyRainWeather = 3;
// Time zones from which the field is lit for the night (evening and night).
constexpr int32_t kFirstNightZone = 2;

int32_t weatherOfSky(int32_t skyId) {
    // A negative id means no sky and gives weather -1, which is neither rain nor a sound slot.
    return skyId >= 0 ? skyIdToWeather(skyId) : -1;
}
bool isRainWeather(int32_t weather) {
    return weather == kLightRainWeather || weather == kHeavyRainWeather;
}

const FMAreaRecord* skyAreaRecord(int32_t map) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    return info != nullptr ? info->getAreaInfo(map) : nullptr;
}

// The environment sound slot of a weather: 0 .. 3, or -1 for the special weather and none.
int32_t envSeSlot(int32_t skyId) {
    const int32_t weather = weatherOfSky(skyId);
    return weather >= 0 && weather < FMSkyManager::kSpecialWeather ? weather : -1;
}

int32_t rainCellIndex(int32_t row, int32_t column) {
    // Row and column are offsets from the player's cell, from -kRainRadius to kRainRadius. The
    // corner with both at -kRainRadius is index 0, and offsets of 0, 0 give the player's own cell.
    return (row + FMSkyManager::kRainRadius) * FMSkyManager::kRainSpan + column + FMSkyManager::kRainRadius;
}

// The event commands, the calendar and the sky-id rule reach the published manager through these.
void installSkyServices() {
    // The callbacks look at g_skyManager instead of capturing this, so they may outlive the
    // manager: without one the sky id reads -1 and the setters do nothing.
    EventSkyControl control;
    control.exists = [] { return g_skyManager != nullptr; };
    control.currentSkyId = [] { return g_skyManager != nullptr ? g_skyManager->getSkyId() : -1; };
    control.setSky = [](int32_t skyId, int32_t mode) {
        if (g_skyManager != nullptr)
            g_skyManager->setSky(skyId, mode != 0);
    };
    control.setSkyImmediate = [](int32_t skyId) {
        if (g_skyManager != nullptr)
            g_skyManager->setSkyImmediate(skyId);
    };
    control.setOverrideWeather = [](int32_t skyId) {
        if (g_skyManager != nullptr)
            g_skyManager->setOverrideWeather(skyId);
    };
    control.clearRequests = [] {
        if (g_skyManager != nullptr)
            g_skyManager->clearRequests();
    };
    setEventSkyControl(control);
    setSkyAreaKindSource(&getCurrentFieldMapKind);
    // The calendar HUD shows the calendar's time of day and the sky's weather.
    CalendarHudSources calendar;
    calendar.timeOfDayImage = &calendarTimeZone;
    calendar.skyPresetId = [] { return g_skyManager != nullptr ? g_skyManager->getSkyId() : -1; };
    CalendarHud::setSources(calendar);
    // A new day may bring another weather: the sky follows over the blend.
    saveServices().applyCurrentSky = [] {
        if (g_skyManager != nullptr)
            g_skyManager->selectSky(false);
    };
}

} // namespace

// The rain's generator starts from the run's seed; the salt keeps its sequence apart from other
// generators of the seed.
FMSkyManager::FMSkyManager() : m_randomState(platform::getSeed() * 2654435761u ^ 0x5c1u) {
    // A handle of -1 stands for a cell without a rain effect.
    m_rainHandles.fill(-1);
    for (int32_t g = 0; g < kGroupCount; ++g)
        m_groups[size_t(g)].pattern = kSkyGroups[g].pattern;
    g_skyManager = this;
    installSkyServices();
}

FMSkyManager::~FMSkyManager() {
    stopRain();
    m_effectSet.stopIfCore();
    // A newer manager may already have published itself; its entry must not be cleared by the old
    // one.
    if (g_skyManager == this)
        g_skyManager = nullptr;
}

FMSkyManager* FMSkyManager::getInstance() {
    return g_skyManager;
}

// The stored pointer is only compared with the current instance, never followed, before it is
// handed out. Callers ask again for each use and do not keep the result.
FMEffectCore* FMSkyManager::effectCore() const {
    // The core is remade at map changes and may go before the manager does.
    return m_effects != nullptr && m_effects == FMEffectCore::getInstance() ? m_effects : nullptr;
}

bool FMSkyManager::isGroupVisible(int32_t group, int32_t skyId) {
    // The range test also keeps the shift below within the bits of the mask.
    if (group < 0 || group >= kGroupCount || skyId < 0 || skyId >= kPresetCount)
        return false;
    return (kSkyGroups[group].visible & (1u << skyId)) != 0;
}

// Must come before loadForMap(), which searches the field for the group objects and takes the
// light set from the render manager. The pointers are only borrowed; the destructor does not
// delete them.
void FMSkyManager::setup(ambrix::AXField* field, FMGroundGrid* grid, FMEffectCore* effects,
                         ambrix::RenderManager* render) {
    m_field = field;
    m_grid = grid;
    m_effects = effects;
    m_render = render;
}

void FMSkyManager::findGroupObjects() {
    for (FMSkyObjectGroup& group : m_groups) {
        // The lists hold objects of one map, so the old ones are dropped before the search, even
        // when there is no field to search.
        group.objects.clear();
        if (m_field != nullptr)
            m_field->findObjects((std::string("*") + group.pattern + "*").c_str(), group.objects);
        group.lights = m_render != nullptr ? &m_render->getLightSet() : nullptr;
    }
}

// Fills m_presets in file order, and setSky() uses the sky id as the index: the first child
// element is id 0, the sixth is id 5. Any failure returns false and leaves the list empty.
bool FMSkyManager::readPresets() {
    m_presets.clear();
    FileXmlLoader loader;
    if (!loader.load(kPresetFile) || loader.textBuffer() == nullptr)
        return false;
    const ByteBuffer* text = loader.textBuffer();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text->data(), text->size()) != ambrix::AX_XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        FMSkyPreset preset;
        // A missing attribute reads as -1, and the element is still added, so the positions of the
        // later presets do not shift.
        preset.weather = element->IntAttribute("weather", -1);
        preset.time = element->IntAttribute("time", -1);
        preset.effectNo = element->IntAttribute("effect_no", -1);
        if (const char* tag = element->Attribute("tag"))
            preset.tag = tag;
        m_presets.push_back(preset);
    }
    return true;
}

void FMSkyManager::resetRainGrid() {
    // Forgets the handles without ending their effects, so rain that still runs has to be stopped
    // beforehand.
    m_rainHandles.fill(-1);
    // Each cell gets its own random start, which keeps the splashes from falling in step.
    for (float& timer : m_splashTimers)
        timer = randRangeFloat(kSplashFirstMin, kSplashFirstMax);
}

void FMSkyManager::loadForMap(int32_t map) {
    m_map = map;
    // Objects and presets must be ready before selectSky(), because setSky() reads the preset and
    // shows or hides the groups. If the presets cannot be read, the rest of the loading is skipped
    // and no new sky is chosen.
    findGroupObjects();
    if (!readPresets())
        return;
    // The world chooses the environment sound itself once the map stands.
    m_loading = true;
    selectSky(true);
    m_loading = false;
    m_effectSet.load(map);
    // setSky() has already applied the groups once, but before this map's effect set was loaded.
    // The second pass lets the rain effects of the new set spawn.
    applySkyGroups();
    resetRainGrid();
}

void FMSkyManager::releaseMap() {
    // The objects and light sets belong to the scene that is going away, so no pointer to them may
    // stay behind.
    for (FMSkyObjectGroup& group : m_groups) {
        group.objects.clear();
        group.lights = nullptr;
    }
    stopEffects();
    // The scene's field and render manager go with it; the next map's setup brings the new ones.
    m_field = nullptr;
    m_render = nullptr;
    // Keeps beginFrame() from going on with a blend toward the old map's environment.
    m_blendTarget = false;
}

void FMSkyManager::selectSky(bool immediate) {
    if (immediate)
        setSkyImmediate(pickSkyId());
    else
        setSky(pickSkyId());
}

void FMSkyManager::setSky(int32_t skyId, bool) {
    // A dungeon map uses sky 0 whatever was asked for. The change is made before anything is
    // stored, so groups, rain and listeners all see 0.
    if (isDungeonMap(m_map))
        skyId = 0;
    m_skyId = skyId;
    // An id of -1 or one without a loaded preset starts no new blend. It is still stored, and the
    // groups, rain and listeners below are still brought up to date.
    if (skyId >= 0 && skyId < kPresetCount && size_t(skyId) < m_presets.size()) {
        const FMSkyPreset& preset = m_presets[size_t(skyId)];
        // m_blendTarget remembers whether the render manager took the target; without it
        // beginFrame() counts the blend up but applies nothing.
        m_blendTarget = m_render != nullptr && m_render->setEnvironmentTarget(preset.weather, preset.time);
        // Night lighting follows the calendar's time, not the time part of the sky id, so a night
        // sky set during the day does not turn it on.
        if (m_field != nullptr)
            m_field->setNightLightingTarget(calendarTimeZone() >= kFirstNightZone ? 1.0f : 0.0f);
        m_blend = 0.0f;
    }
    applySkyGroups();
    if (effectCore() != nullptr) {
        // Running rain is stopped even when the new sky is rainy too. That empties the grid, and
        // updateRain() then fills it with the effect of the new kind, as in a change from light to
        // heavy rain.
        if (m_rainActive) {
            stopRain();
            m_rainActive = false;
        }
        m_rainActive = isRainWeather(weatherOfSky(skyId));
    }
    // m_loading tells the listener whether the sky was chosen while a map loads or during play.
    if (m_onSkyChanged)
        m_onSkyChanged(skyId, m_loading);
    if (AchievementManager* goals = AchievementManager::getInstance())
        goals->notifySkyChanged(skyId);
}

void FMSkyManager::setSkyImmediate(int32_t skyId) {
    setSky(skyId);
    // Has to follow setSky(), which puts m_blend back to 0 when it finds a preset.
    m_blend = kImmediateBlend;
}

void FMSkyManager::restoreAfterEvent() {
    const int32_t requested = pickSkyId();
    // On a dungeon map the stored sky is 0, so any other pick takes this branch, and setSky()
    // turns it into 0 again.
    if (requested != m_skyId) {
        setSkyImmediate(requested);
        return;
    }
    // The sky is unchanged, so its environment record is put back at once without a blend.
    // Clearing m_blendTarget stops an unfinished blend from writing over it in the next frame.
    if (m_render != nullptr && m_skyId >= 0 &&
        m_render->setEnvironmentRecord(weatherOfSky(m_skyId), skyIdToTimePart(m_skyId))) {
        m_blendTarget = false;
        ambrix::applyEnvironment(m_render->getEnvironmentResource(), m_render);
    }
}

void FMSkyManager::setSkyByTimeZone(int32_t timeZone) {
    // Joins the given time of day with the weather kept by setOverrideWeather(), which therefore
    // has to be called first to have a say.
    setSky(skyIdFor(timeZone, m_overrideWeather));
}

void FMSkyManager::setOverrideWeather(int32_t skyId) {
    // Takes a whole sky id but keeps only its weather; a negative id stores -1.
    m_overrideWeather = weatherOfSky(skyId);
}

void FMSkyManager::applySkyGroups() {
    // Without a preset the objects stay as the map placed them.
    if (m_skyId >= 0 && m_skyId < kPresetCount) {
        // The order of the table matters because its patterns overlap. An object with "xOP_TW14"
        // in its name also fits "xOP_": under sky 1 the first group shows it and the later,
        // narrower group hides it again.
        for (int32_t g = 0; g < kGroupCount; ++g) {
            FMSkyObjectGroup& group = m_groups[size_t(g)];
            const bool visible = isGroupVisible(g, m_skyId);
            for (ambrix::AXFieldObject* object : group.objects)
                object->setShown(visible);
            if (group.lights != nullptr)
                group.lights->setPointLightsEnabled(group.pattern, visible);
        }
    }
    // Stands outside the id check, so a sky of -1 stops the rain effects of the map as any dry sky
    // does.
    if (isRainWeather(weatherOfSky(m_skyId)))
        m_effectSet.spawnIfCore();
    else
        m_effectSet.stopIfCore();
}

void FMSkyManager::beginFrame(float dt) {
    // A finished blend costs nothing more until setSky() puts m_blend back to 0.
    if (m_blend >= 1.0f)
        return;
    // The limit makes the last step land on 1 exactly: 0.9 plus a step of 0.3 becomes 1.0. That
    // step is still applied below, and the next frame returns early.
    m_blend = std::min(1.0f, m_blend + dt / kBlendSeconds);
    if (m_render != nullptr && m_blendTarget) {
        m_render->blendEnvironment(m_blend);
        ambrix::applyEnvironment(m_render->getEnvironmentResource(), m_render);
    }
}

void FMSkyManager::update(float dt) {
    const int32_t weather = weatherOfSky(m_skyId);
    // Both tests are needed: setSky() updates m_rainActive only while an effect core exists, so
    // the flag can still be set under a dry sky.
    if (m_rainActive && isRainWeather(weather)) {
        // Must live until updateRain() returns, so that its random draws use and advance the
        // rain's own state.
        const platform::ThreadRandScope draws(m_randomState);
        updateRain(dt, weather);
    }
}

int32_t FMSkyManager::getEnvSeId() const {
    const int32_t slot = envSeSlot(m_skyId);
    const FMAreaRecord* area = skyAreaRecord(m_map);
    // The weather is the index into the area's values. The special weather, no sky and a map
    // without an area record all give -1.
    return area != nullptr && slot >= 0 ? area->skyValue[size_t(slot)] : -1;
}

float FMSkyManager::getEnvSeVolume() const {
    const int32_t slot = envSeSlot(m_skyId);
    const FMAreaRecord* area = skyAreaRecord(m_map);
    // Uses the same slot as getEnvSeId(), but falls back to full volume, 1.0, where there is no
    // slot or area.
    return area != nullptr && slot >= 0 ? area->slotValue[size_t(slot)] : 1.0f;
}

bool FMSkyManager::getMapWeatherFlag() const {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMMapRecord* record = info != nullptr ? info->getMapInfo(m_map) : nullptr;
    return record != nullptr && record->skyFlag != 0;
}

void FMSkyManager::stopEffects() {
    stopRain();
    m_effectSet.stopIfCore();
}

// ---- the rain grid ----

const FMSkyManager::RainKind* FMSkyManager::rainKind(int32_t weather) const {
    if (weather == kLightRainWeather)
        return &kLightRain;
    if (weather == kHeavyRainWeather)
        return &kHeavyRain;
    return nullptr;
}

void FMSkyManager::stopRain() {
    if (effectCore() != nullptr)
        for (int32_t& handle : m_rainHandles) {
            if (handle != -1)
                effectCore()->killGrouped(handle);
            handle = -1;
        }
    // No grid cell has column or row -1, so the next updateRain() takes the player as moved and
    // fills the grid afresh.
    m_lastCell[0] = -1;
    m_lastCell[1] = -1;
    m_lastCell[2] = 0;
}

// While the player stays in one cell, only the splash timers run. After a move, the handles are
// shifted with the grid, the effects that fell off its edge are ended, and empty open cells get
// new rain.
void FMSkyManager::updateRain(float dt, int32_t weather) {
    const RainKind* kind = rainKind(weather);
    if (kind == nullptr || m_grid == nullptr || !m_grid->isBuilt())
        return;
    const FMGroundCellIndex current = m_grid->getCurrentCell();
    const int32_t cx = current.column;
    const int32_t cy = current.row;
    const int32_t maxX = int32_t(m_grid->getColumnCount()) - 1;
    const int32_t maxY = int32_t(m_grid->getRowCount()) - 1;
    const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x <= maxX && y >= 0 && y <= maxY; };
    // No tint: the effects keep their own colours.
    const Vector4 untinted(0.0f, 0.0f, 0.0f, 0.0f);

    // All three parts of the index must agree; a change in the third alone also sends the call
    // down the refill path.
    if (cx == m_lastCell[0] && cy == m_lastCell[1] && current.reserved == m_lastCell[2]) {
        for (int32_t i = -kRainRadius; i <= kRainRadius; ++i) {
            for (int32_t j = -kRainRadius; j <= kRainRadius; ++j) {
                const int32_t x = cx + j;
                const int32_t y = cy + i;
                if (!inside(x, y))
                    continue;
                // The timer belongs to the place relative to the player, not to the ground cell,
                // and so is not shifted when the player moves.
                float& timer = m_splashTimers[size_t(rainCellIndex(i, j))];
                timer += dt;
                // A larger factor means rarer splashes: a factor of 2 waits twice kSplashSeconds.
                if (timer <= kSplashSeconds * kind->splashFactor)
                    continue;
                // Reset before the cell is checked, so a closed cell waits a full interval again
                // instead of being looked up in every frame.
                timer = 0.0f;
                const float half = m_grid->getCellSize() * 0.5f;
                const FMGroundCell* cell = m_grid->getCell(FMGroundCellIndex{x, y, 0});
                if (cell == nullptr || cell->isOpen == 0 || effectCore() == nullptr)
                    continue;
                // Spreads the splash over the square of the cell, up to half its size from the
                // centre on both ground axes; the height is the cell's own.
                const Vector3 at(cell->position[0] + randRangeFloat(-half, half), cell->position[1],
                                 cell->position[2] + randRangeFloat(-half, half));
                effectCore()->create(kind->splashEffect, at, Vector3(1.0f, 1.0f, 1.0f), kSplashLife, 0.0f,
                                     untinted, 0, true, false, 0.0f);
            }
        }
        return;
    }

    // The player has moved: the grid shifts by one cell per axis, the effects leaving it go.
    std::vector<int32_t> leaving;
    // Counts row and column from 0 at the corner, unlike rainCellIndex(), which counts from the
    // centre. It returns a reference so that the shifts below can write through it.
    const auto h = [this](int32_t row, int32_t column) -> int32_t& {
        return m_rainHandles[size_t(row * kRainSpan + column)];
    };
    // Old minus new, so a step from column 5 to 6 gives -1: column 0 of the grid leaves, the rest
    // move one place down and the last column is free.
    const int32_t dx = m_lastCell[0] - cx;
    const int32_t dy = m_lastCell[1] - cy;
    constexpr int32_t last = kRainSpan - 1;
    for (int32_t r = 0; r < kRainSpan && dx != 0; ++r) {
        if (dx < 0) {
            leaving.push_back(h(r, 0));
            // Copies upward from the low end so that each handle is read before it is overwritten;
            // the opposite direction below starts from the high end for the same reason.
            for (int32_t c = 0; c < last; ++c)
                h(r, c) = h(r, c + 1);
            h(r, last) = -1;
        } else {
            leaving.push_back(h(r, last));
            for (int32_t c = last; c > 0; --c)
                h(r, c) = h(r, c - 1);
            h(r, 0) = -1;
        }
    }
    // Works on the result of the column shift, so a diagonal step is handled as two straight ones.
    for (int32_t c = 0; c < kRainSpan && dy != 0; ++c) {
        if (dy < 0) {
            leaving.push_back(h(0, c));
            for (int32_t r = 0; r < last; ++r)
                h(r, c) = h(r + 1, c);
            h(last, c) = -1;
        } else {
            leaving.push_back(h(last, c));
            for (int32_t r = last; r > 0; --r)
                h(r, c) = h(r - 1, c);
            h(0, c) = -1;
        }
    }
    // Cells without an effect have put -1 into the list, and those entries are passed over.
    if (effectCore() != nullptr)
        for (int32_t handle : leaving)
            if (handle != -1)
                effectCore()->killGrouped(handle);

    for (int32_t i = -kRainRadius; i <= kRainRadius; ++i) {
        for (int32_t j = -kRainRadius; j <= kRainRadius; ++j) {
            int32_t& handle = m_rainHandles[size_t(rainCellIndex(i, j))];
            const bool centre = i == 0 && j == 0;
            const int32_t x = cx + j;
            const int32_t y = cy + i;
            if (!inside(x, y)) {
                // After a jump of several cells a handle can stand over a cell outside the grid:
                // its effect goes with it rather than raining on for ever unowned.
                if (handle != -1 && effectCore() != nullptr)
                    effectCore()->killGrouped(handle);
                handle = -1;
                continue;
            }
            // An effect carried over by the shift goes on without a restart. Rain is created only
            // over open cells, so a handle at the centre means the player's cell is open.
            if (handle != -1) {
                if (centre)
                    m_playerCellOpen = true;
                continue;
            }
            const FMGroundCell* cell = m_grid->getCell(FMGroundCellIndex{x, y, 0});
            // A closed or missing cell gets no rain. Its handle stays -1, and it is looked at
            // again after the next move.
            const bool open = cell != nullptr && cell->isOpen != 0;
            if (centre)
                m_playerCellOpen = open;
            if (open && effectCore() != nullptr)
                handle = effectCore()->createInGroup(
                    kRainEffectGroup, kind->rainEffect,
                    Vector3(cell->position[0], cell->position[1], cell->position[2]),
                    Vector3(kind->scale, kind->scale, kind->scale), kRainLife, 0.0f, untinted, 0, true,
                    false);
        }
    }
    // Stored last, because the shift above still needs the old cell.
    m_lastCell[0] = cx;
    m_lastCell[1] = cy;
    m_lastCell[2] = current.reserved;
}
