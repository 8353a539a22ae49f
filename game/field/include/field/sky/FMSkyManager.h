// The field map's sky: which of the 20 presets (a time zone crossed with a weather, see FMSkyIds.h)
// is in force. Setting a preset moves the render manager's live environment towards the preset's
// environment record over five seconds, shows the map's field objects and point lights that belong
// to the sky and hides the others, starts or stops the rain (a grid of rain effects around the
// player with splashes in the cells open to the sky) and the map's placed rain effects, and tells
// the goal tracker. The field world owns one, sets it up and loads it at every map change and steps
// it each frame; event commands, the calendar and the end of an event change the sky through it.
//
// While a manager exists it is published: the event commands' sky seam, the calendar's day change
// and the sky-id rule for dungeon maps reach it through getInstance.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "field/sky/SkyEffectSet.h"

namespace ambrix {
class AXField;
class AXFieldObject;
class AXLightSet;
class RenderManager;
} // namespace ambrix

class FMEffectCore;
class FMGroundGrid;

// One preset of "Saves/FieldMap/sky/sky_default.xml"; missing integers read -1.
struct FMSkyPreset {
    int32_t weather = -1;  // row of the environment table
    int32_t time = -1;     // column of the environment table
    int32_t effectNo = -1; // kept, not used
    std::string tag;
};

// Field objects and point lights that are shown only under some skies: those whose names contain
// the pattern.
struct FMSkyObjectGroup {
    const char* pattern = "";
    std::vector<ambrix::AXFieldObject*> objects;
    ambrix::AXLightSet* lights = nullptr;
};

class FMSkyManager {
public:
    static constexpr const char* kPresetFile = "Saves/FieldMap/sky/sky_default.xml";
    static constexpr int32_t kPresetCount = 20;
    static constexpr int32_t kGroupCount = 23;
    static constexpr float kBlendSeconds = 5.0f;
    // The blend setSkyImmediate leaves, so that the next update completes it.
    static constexpr float kImmediateBlend = 0.999f;
    static constexpr int32_t kSpecialWeather = 4;
    // The rain grid: 5 x 5 cells around the player's cell, indexed (row + 2) x 5 + (column + 2).
    static constexpr int32_t kRainRadius = 2;
    static constexpr int32_t kRainSpan = 2 * kRainRadius + 1;
    static constexpr int32_t kRainCells = kRainSpan * kRainSpan;
    static constexpr int32_t kRainEffectGroup = 22;
    static constexpr float kSplashSeconds = 0.5f;
    static constexpr float kSplashLife = 0.2f;
    // The rain effects run until they are stopped.
    static constexpr float kRainLife = -1.0f;
    // The first splash of a cell comes after a random wait in this range.
    static constexpr float kSplashFirstMin = 0.1f;
    static constexpr float kSplashFirstMax = 0.5f;

    // Rain and splash effects, scale and splash interval factor of the two rains (light, heavy).
    struct RainKind {
        int32_t rainEffect;
        int32_t splashEffect;
        float scale;
        float splashFactor;
    };
    static constexpr RainKind kLightRain{3156, 3157, 1.0f, 1.0f};
    static constexpr RainKind kHeavyRain{3158, 3159, 1.0f, 0.6f};

    FMSkyManager();
    ~FMSkyManager();
    FMSkyManager(const FMSkyManager&) = delete;
    FMSkyManager& operator=(const FMSkyManager&) = delete;

    // The published manager, or null.
    static FMSkyManager* getInstance();

    // The collaborators (any may be null): the framework field whose objects and night lighting
    // follow the sky, the area grid the rain follows, the field effect core and the render manager
    // whose environment and light set follow the sky.
    void setup(ambrix::AXField* field, FMGroundGrid* grid, FMEffectCore* effects,
               ambrix::RenderManager* render);
    // Finds the sky groups' objects, reads the presets and, when they could be read, chooses the
    // sky at once, loads the map's rain effects and resets the rain grid. Without the preset file
    // the sky stays as it was.
    void loadForMap(int32_t map);
    void reload() { loadForMap(m_map); }
    // The map's scene is about to go: forgets its field, objects, lights and render manager and
    // stops the rain effects.
    void releaseMap();
    // The frame's environment blend, on the game thread before the field world's jobs run: the
    // stage's job beside the sky's reads the lights and shader values the blend writes, so the
    // blend is in place before either job starts.
    void beginFrame(float dt);
    // The frame job: while it rains, the rain grid.
    void update(float dt);

    // The sky the weather rules and the calendar ask for; immediate: without the blend.
    void selectSky(bool immediate);
    // On a dungeon map the sky is always preset 0. A preset that was read becomes the environment
    // target (the blend starts over) and sets the night lighting for the calendar's time zone.
    // The flag is accepted and has no effect.
    void setSky(int32_t skyId, bool flag = false);
    void setSkyImmediate(int32_t skyId);
    void setSkyByTimeZone(int32_t timeZone);
    // Told after every sky change, once the sky's own groups are shown: the preset and whether a
    // map load is under way (the load chooses the environment sound itself right after). The
    // owner answers with what follows the sky outside it: the map parts that show only under some
    // weathers and times, and the environment sound.
    using SkyChangedListener = std::function<void(int32_t skyId, bool loading)>;
    void setSkyChangedListener(SkyChangedListener listener) { m_onSkyChanged = std::move(listener); }
    // The current preset set again (the world's scene was reset by a battle).
    void reapplySky() { setSky(m_skyId); }
    // After an event: the sky the weather rules and the calendar ask for, at once; when that is the
    // sky in force, its environment record is put back whole (an event may have changed the live
    // environment).
    void restoreAfterEvent();
    // The weather the event command last forced: the weather of skyId.
    void setOverrideWeather(int32_t skyId);
    int32_t getOverrideWeather() const { return m_overrideWeather; }
    void clearRequests() { m_requests.clear(); }
    int32_t getSkyId() const { return m_skyId; }
    int32_t getMap() const { return m_map; }

    // The environment sound of the map's area record for the current weather; -1 (and 1.0) for
    // the special weather, no preset or no record.
    int32_t getEnvSeId() const;
    float getEnvSeVolume() const;
    // The map information's rain-sound flag; false without a record.
    bool getMapWeatherFlag() const;
    bool isPlayerCellOpen() const { return m_playerCellOpen; }

    void resetBlend() { m_blend = 1.0f; }
    float getBlend() const { return m_blend; }
    bool isRainActive() const { return m_rainActive; }
    // Stops the rain and the placed rain effects.
    void stopEffects();
    // Shows and hides the groups for the current sky, and spawns or stops the placed rain effects.
    void applySkyGroups();

    // One step of the rain grid for weather 2 or 3 (other weathers do nothing).
    void updateRain(float dt, int32_t weather);
    // Kills the rain effects; the next step rebuilds the grid.
    void stopRain();

    const std::vector<FMSkyPreset>& getPresets() const { return m_presets; }
    const FMSkyObjectGroup& getGroup(int32_t index) const { return m_groups[size_t(index)]; }
    const std::array<int32_t, kRainCells>& getRainHandles() const { return m_rainHandles; }
    SkyEffectSet& getEffectSet() { return m_effectSet; }

    // Whether group g is shown under sky id s (0 .. 19); false for anything else.
    static bool isGroupVisible(int32_t group, int32_t skyId);

private:
    bool readPresets();
    void findGroupObjects();
    void resetRainGrid();
    const RainKind* rainKind(int32_t weather) const;
    FMEffectCore* effectCore() const;

    int32_t m_map = -1;
    int32_t m_skyId = -1;
    std::vector<FMSkyPreset> m_presets;
    float m_blend = 1.0f;
    // The rain's own generator: the rain steps in a frame job beside other jobs that draw, so its
    // splashes come from a sequence of their own, the same on every run with the same seed.
    uint32_t m_randomState = 0;
    // A preset gave the render manager a target to blend towards.
    bool m_blendTarget = false;
    std::array<float, kRainCells> m_splashTimers{};
    std::array<int32_t, kRainCells> m_rainHandles{};
    bool m_rainActive = false;
    bool m_playerCellOpen = false;
    // The rain grid's centre cell at its last step (column, row, third word); -1 before any.
    int32_t m_lastCell[3] = {-1, -1, 0};
    std::array<FMSkyObjectGroup, kGroupCount> m_groups;
    int32_t m_overrideWeather = 0;
    std::deque<int32_t> m_requests;
    SkyEffectSet m_effectSet;
    // Set while a map loads: the world chooses the environment sound itself right after.
    bool m_loading = false;
    SkyChangedListener m_onSkyChanged;

    ambrix::AXField* m_field = nullptr;
    FMGroundGrid* m_grid = nullptr;
    FMEffectCore* m_effects = nullptr;
    ambrix::RenderManager* m_render = nullptr;
};
