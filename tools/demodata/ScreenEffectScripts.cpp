// The menus' screen-effect scripts of the demo set: the main menu's, the field minimap's and the
// costume change's, each a few groups of effects from the demo effect package (numbers 10 and 11)
// with a sound on some.
#include <vector>

#include "DemoTables.h"
#include "ScreenEffectScriptWriter.h"

namespace demodata {

namespace {

using nerithscreeneffect::ScriptEffect;
using nerithscreeneffect::ScriptGroup;

constexpr size_t kMainMenuLevelUpGroup = 15;

ScriptEffect spark(float timing, int effect, float x, float y) {
    ScriptEffect e;
    e.set("timing", timing).set("eff_no", effect).set("pos_x", x).set("pos_y", y).set("emit_life", 0.5f);
    return e;
}

} // namespace

void writeScreenEffectScripts(DemoDataSet& set) {
    // Main menu: a cursor flash, and a burst that drifts up with a sound.
    ScriptGroup cursor;
    cursor.effects = {spark(0.0f, 10, 0.0f, 0.0f), spark(0.1f, 11, 0.0f, 0.0f).set("scale_x", 150).set("a", 192)};
    ScriptGroup burst;
    burst.posX = 640.0f;
    burst.posY = 360.0f;
    burst.effects = {spark(0.0f, 10, -40.0f, 0.0f).set("move_time", 0.4f).set("pos_end_x", 600.0f).set("pos_end_y", 300.0f),
                     spark(0.2f, 11, 40.0f, 0.0f).set("se_no", 0).set("vol", 0.8f)};
    // The growth screen's level-up is group 15; the groups between have no effects yet.
    std::vector<ScriptGroup> menuGroups = {cursor, burst};
    menuGroups.resize(kMainMenuLevelUpGroup);
    ScriptGroup levelUp;
    levelUp.posX = 640.0f;
    levelUp.posY = 300.0f;
    levelUp.effects = {spark(0.0f, 11, 0.0f, 0.0f).set("scale_x", 0).set("scale_y", 120),
                       spark(0.15f, 10, 0.0f, -40.0f).set("se_no", 1).set("r", 255).set("g", 230).set("b", 120)};
    menuGroups.push_back(levelUp);
    set.addTable("ez_eff_player/main_menu.xml", TableForm::Plain, nerithscreeneffect::writeScreenEffectScript(menuGroups));

    // Field minimap: a marker pulse that runs until stopped.
    ScriptGroup marker;
    marker.effects = {spark(0.0f, 10, 0.0f, 0.0f).set("emit_life", -1.0f).set("r", 255).set("g", 200).set("b", 64)};
    set.addTable("ez_eff_player/field.xml", TableForm::Plain, nerithscreeneffect::writeScreenEffectScript({marker}));

    // Costume change: a turn of light around the model.
    ScriptGroup change;
    change.posX = 640.0f;
    change.posY = 400.0f;
    change.effects = {spark(0.0f, 11, 0.0f, 0.0f).set("rot_z", 45.0f), spark(0.3f, 10, 0.0f, -80.0f),
                      spark(0.6f, 11, 0.0f, 0.0f).set("p_life", 1.0f)};
    set.addTable("ez_eff_player/costume_change.xml", TableForm::Plain,
                 nerithscreeneffect::writeScreenEffectScript({change}));
}

} // namespace demodata
