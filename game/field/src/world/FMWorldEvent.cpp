// The field world's event-command executor.
#include "field/world/FMWorldEvent.h"

#include <cmath>

#include "field/battle/EncountTable.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/world/FMWorldEventHost.h"

namespace {

// Executes the field world's event commands and answers its queries, turning script argument lists
// into calls on the FMWorldEventHost that owns the actual state. isMyCommand and isMyQueryCommand
// claim codes, execCommand and execQuery carry them out, and updateCommand passes running commands
// on to the host's effect side. Lighting commands come largely in pairs: one overrides a value
// from the script, its partner copies it back from the sky record or the loaded stage. Environment
// edits are made in the host's live record and take effect through applyEnvironment.
constexpr float kWorldEventColorScale = 128.0f;

// Serves two purposes: isMyCommand claims these codes, and the default branch of execCommand uses
// the same set to tell a code that is deliberately swallowed from one meant for the effects.
// 0x7100000a, for example, is listed here but has no case, so it is consumed without action. A new
// case in execCommand needs its code here too, or isMyCommand will not claim it.
bool isWorldEventCode(uint32_t code) {
    switch (code) {
    case 0x71000002: case 0x71000006: case 0x7100000a: case 0x7100000b: case 0x7100000c:
    case 0x71000010: case 0x71000011: case 0x7100001f: case 0x71000020: case 0x71000022:
    case 0x71000023: case 0x71000025: case 0x71000027: case 0x71000040: case 0x74300003:
    case 0x77160002: case 0x77160014: case 0x7800000d:
        return true;
    default:
        return (code >= 0x71000015 && code <= 0x7100001b) || (code >= 0x71000029 && code <= 0x7100003e);
    }
}

// Rodrigues' rotation of v about the unit axis k by a radians.
Vector3 rotateAboutAxis(const Vector3& v, const Vector3& k, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    // The formula holds only for a k of length one; a longer axis would scale the result as well
    // as turn it.
    return v * c + Vector3::cross(k, v) * s + k * (Vector3::dot(k, v) * (1.0f - c));
}

// Script colours treat 128 as full intensity, so 64 becomes 0.5 and 255 becomes about 1.99.
// Nothing is clamped, which lets a script ask for values brighter than 1.
Vector4 worldEventColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    return Vector4(float(r) / kWorldEventColorScale, float(g) / kWorldEventColorScale, float(b) / kWorldEventColorScale,
                   float(a) / kWorldEventColorScale);
}

// For commands that carry no alpha: w is set to exactly 1 instead of being scaled from an
// argument.
Vector4 worldEventColor(int32_t r, int32_t g, int32_t b) {
    Vector4 color = worldEventColor(r, g, b, 0);
    color.setW(1.0f);
    return color;
}

} // namespace

// Starts from +Z and turns about X first, then Y; swapping the two gives a different direction.
// Angles (0, 0) give +Z, (90, 0) gives -Y and (0, 90) gives +X.
Vector3 fieldEventLightDirection(float angleXDegrees, float angleYDegrees) {
    Vector3 direction(0.0f, 0.0f, 1.0f);
    direction = rotateAboutAxis(direction, Vector3(1.0f, 0.0f, 0.0f), angleXDegrees * kDegToRad);
    direction = rotateAboutAxis(direction, Vector3(0.0f, 1.0f, 0.0f), angleYDegrees * kDegToRad);
    return direction.normalize();
}

bool FMWorldEvent::isMyCommand(const EventCmdArgList& cmd) { return isWorldEventCode(cmd.getCode()); }

// Keep this set in step with the cases of execQuery, which returns false for any other code.
bool FMWorldEvent::isMyQueryCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return code == 0x76000001 || (code >= 0x76000009 && code <= 0x7600000c) || code == 0x76000013 ||
           code == 0x76000017;
}

// Arguments are fetched in two ways: the read helpers walk the list through the shared cursor,
// starting at argument 1, while the get helpers address a fixed index. Both hand back the fallback
// when the list does not supply a value. The result is true for every code, including those
// forwarded to the effects, and each call is counted.
bool FMWorldEvent::execCommand(const EventCmdArgList& cmd) {
    ++m_commandsTaken;
    FMWorldEventHost& host = *m_host;
    int32_t cursor = 1;
    const auto readInt = [&](int32_t fallback) {
        int32_t value = fallback;
        cmd.readInt(cursor, value);
        return value;
    };
    const auto readFloat = [&](float fallback) {
        float value = fallback;
        cmd.readFloat(cursor, value);
        return value;
    };
    const auto readVector3 = [&] {
        Vector3 value(0.0f);
        cmd.readVector3(cursor, value);
        return value;
    };
    const auto getInt = [&](size_t i, int32_t fallback) {
        int32_t value = fallback;
        cmd.getInt(i, value);
        return value;
    };
    const auto getBool = [&](size_t i, bool fallback) {
        bool value = fallback;
        cmd.getBool(i, value);
        return value;
    };
    const auto getFloat = [&](size_t i, float fallback) {
        float value = fallback;
        cmd.getFloat(i, value);
        return value;
    };

    switch (cmd.getCode()) {
    case 0x71000002:  // map change
        host.changeFieldMap(cmd.getInt(1));
        break;
    case 0x71000006:
        host.deleteAllCharacters();
        m_charactersDeleted = true;
        break;
    case 0x7100000b:
        host.resetNpcsAndEnemies(false);
        break;
    case 0x7100003c:
        host.resetNpcsAndEnemies(true);
        break;
    case 0x7100000c:  // map change keeping the music
        host.clearMapChangeFlags();
        host.changeFieldMap(cmd.getInt(1));
        break;
    case 0x71000010:
        host.setMapVisible(getInt(1, -1), getBool(2, false), getBool(3, true));
        break;
    case 0x71000011: {
        const int32_t group = getMapAnimationId(getInt(1, -1), host.getFieldMapNumber());
        // An id of -1 means there is no group to start, so the command is then consumed with no
        // effect.
        if (group != -1)
            host.startGroupAnimation(group, getFloat(2, 0.0f), getFloat(3, 0.0f), getFloat(4, 1.0f), getBool(5, false),
                                     getBool(6, false));
        break;
    }
    case 0x71000015: {  // enter a dungeon; the seven words are read as they stand
        // Arguments 3 and 5 are switches for the values that follow them: with argument 3 at 0,
        // argument 4 is ignored and the mission is -1.
        const int32_t mission = cmd.getInt(3) != 0 ? cmd.getInt(4) : -1;
        // The current map number has to be taken before changeFieldMap is called below, since it
        // is the place to return to when the script names none. If either source yields -1, the
        // default return map steps in.
        int32_t returnMap = cmd.getInt(5) != 0 ? cmd.getInt(6) : host.getFieldMapNumber();
        if (returnMap == -1)
            returnMap = kDefaultReturnMap;
        host.setCurrentMission(mission);
        host.enterDungeonRecord(cmd.getInt(2), mission);
        host.clearMapChangeFlags();
        host.setReturnMap(returnMap);
        host.setInDungeon(true);
        host.changeFieldMap(cmd.getInt(1));
        break;
    }
    case 0x71000016:  // leave the dungeon
        // Undoes what entering set up: mission and return map go back to -1 and the dungeon mark
        // is cleared before the map change is asked for.
        host.setCurrentMission(-1);
        host.resetPartyModifiers();
        host.clearMapChangeFlags();
        host.setReturnMap(-1);
        host.setInDungeon(false);
        host.changeFieldMap(cmd.getInt(1));
        host.setDungeonStateFlag();
        break;
    case 0x71000017: {
        const int32_t set = readInt(0);
        FMEnvironmentRecord& live = host.getLiveEnvironment();
        live.shadow = EventShadowParamTable::getInstance()->apply(set, live.shadow);
        host.applyEnvironment();
        break;
    }
    case 0x71000018:
        // Without a sky record there is nothing to restore from, and the live shadow stays as it
        // is.
        if (const FMEnvironmentRecord* sky = host.getSkyEnvironment()) {
            host.getLiveEnvironment().shadow = sky->shadow;
            host.applyEnvironment();
        }
        break;
    case 0x71000019:
        host.setCharacterShadow(getInt(1, 0), getBool(2, true));
        break;
    case 0x7100001f: {  // key light: light 1 keeps its offsets from light 0
        const float horizontal = readFloat(0.0f);
        const float elevation = readFloat(0.0f);
        FMEnvironmentRecord& live = host.getLiveEnvironment();
        FMEnvironmentLight& key = live.lights[0];
        FMEnvironmentLight& fill = live.lights[1];
        // The fill light must be moved while the key light still holds its old angles. With key
        // 30, fill 75 and a new horizontal of 100, fill becomes 145 and keeps its 45 degree lead;
        // if key were overwritten first, the sum would give back 75 and the fill would not move.
        fill.horizontal = horizontal + (fill.horizontal - key.horizontal);
        fill.elevation = elevation + (fill.elevation - key.elevation);
        key.horizontal = horizontal;
        key.elevation = elevation;
        host.applyEnvironment();
        break;
    }
    case 0x71000020:
        if (const FMEnvironmentRecord* sky = host.getSkyEnvironment()) {
            host.getLiveEnvironment().lights[0] = sky->lights[0];
            host.applyEnvironment();
        }
        break;
    case 0x71000022: {
        // Each component is read in its own declarator because those are evaluated left to right.
        // Moving the reads into the argument list of worldEventColor would leave their order open
        // and could swap channels.
        const int32_t r = readInt(0), g = readInt(0), b = readInt(0), a = readInt(0);
        host.setFieldColor(worldEventColor(r, g, b, a));
        break;
    }
    case 0x71000023: {
        const int32_t r = readInt(0), g = readInt(0), b = readInt(0), a = readInt(0);
        const float seconds = readFloat(1.0f);
        const int32_t curve = readInt(0);
        // The fade starts from whatever colour the field has now, so a command issued during an
        // earlier fade continues from the colour reached.
        host.getFieldColorCurve().setCurveData(curve, host.getFieldColor(), worldEventColor(r, g, b, a), seconds);
        break;
    }
    case 0x71000029: {
        FMScatteringBlock block;
        block.kind = 4;
        block.start = readFloat(0.0f);
        block.end = readFloat(1.0f);
        block.mieG = readFloat(1.0f);
        block.rayleighPow = readFloat(0.0f);
        block.ambient = readFloat(1.0f);
        // The script stores the Mie colour ahead of the Rayleigh colour, and the cursor depends on
        // that order.
        const int32_t mr = readInt(0), mg = readInt(0), mb = readInt(0);
        const int32_t rr = readInt(0), rg = readInt(0), rb = readInt(0);
        block.mieRGB = worldEventColor(mr, mg, mb);
        block.rayleighRGB = worldEventColor(rr, rg, rb);
        block.third = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        host.setScattering(block);
        break;
    }
    case 0x7100002a:
        host.setScattering(host.getLoadedStage().scattering);
        break;
    case 0x7100002b: {
        const int32_t index = readInt(0);
        const int32_t r = readInt(0), g = readInt(0), b = readInt(0);
        const float angleX = readFloat(0.0f);
        const float angleY = readFloat(0.0f);
        host.setDirectionalLight(index, fieldEventLightDirection(angleX, angleY), worldEventColor(r, g, b));
        break;
    }
    case 0x7100002c: {
        // A negative index would append a light; only the loaded lights are restored.
        const int32_t index = readInt(0);
        const auto& loaded = host.getLoadedStage().directionalLights;
        // Valid indices run from 0 to the loaded count minus one: with three loaded lights, 2 is
        // restored while 3 and -1 are ignored.
        if (index >= 0 && size_t(index) < loaded.size())
            host.setDirectionalLight(index, loaded[size_t(index)].direction, loaded[size_t(index)].color);
        break;
    }
    case 0x7100002d: {
        const int32_t r = readInt(0), g = readInt(0), b = readInt(0);
        host.setAmbientColor(worldEventColor(r, g, b));
        break;
    }
    case 0x7100002e:
        host.setAmbientColor(host.getLoadedStage().ambientColor);
        break;
    case 0x7100002f:
        host.setCharaLightDir(readVector3());
        break;
    case 0x71000030:
        host.setCharaLightDir(host.getLoadedStage().charaLightDir);
        break;
    case 0x71000031:
        host.setRimLightDir(readVector3());
        break;
    case 0x71000032:
        host.setRimLightDir(host.getLoadedStage().rimLightDir);
        break;
    case 0x71000037: {
        // The value is dropped, but the read is needed to move the cursor on to the position.
        readInt(0);
        FMEventPointLight light;
        light.position = readVector3() * 100.0f;
        const int32_t r = readInt(0), g = readInt(0), b = readInt(0);
        // Steps over six arguments that are not used here so that the next read lands on the
        // range.
        for (int i = 0; i < 6; ++i)
            readInt(0);
        // Position and range are both scaled by 100, so a scripted range of 2.5 becomes 250. The
        // fallback is scaled too, giving 10000 when the range is absent.
        light.range = readFloat(100.0f) * 100.0f;
        light.color = Vector3(float(r) / kWorldEventColorScale, float(g) / kWorldEventColorScale,
                              float(b) / kWorldEventColorScale);
        host.setOnlyPointLight(light);
        break;
    }
    case 0x7100003b:
        host.stopEnemies(readInt(0) != 0);
        break;
    case 0x7100003d:
        host.showFeeling(getInt(1, 0));
        break;
    case 0x7100003e:
        host.addFeeling(getInt(1, 0));
        break;
    case 0x71000040:
        host.hideFeeling();
        break;
    case 0x77160002:
        host.requestEncounter(pickEncountRecord(getInt(1, -1)));
        break;
    case 0x7800000d:
        host.setModeEventFlag();
        break;
    default:
        // Codes taken only so that no later executor runs them, and anything else for the effects.
        if (!isWorldEventCode(cmd.getCode()))
            host.execEffectCommand(cmd);
        break;
    }
    return true;
}

// The elapsed time is not used; the host's answer is returned unchanged.
bool FMWorldEvent::updateCommand(float, const EventCmdArgList& cmd) { return m_host->updateEffectCommand(cmd); }

// Argument 1 is the character for the queries that need one, and 0 stands in when it is absent.
// Vector answers all travel in result.position, even when they are a rotation.
bool FMWorldEvent::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    const FMWorldEventHost& host = *m_host;
    int32_t character = 0;
    cmd.getInt(1, character);
    switch (cmd.getCode()) {
    case 0x76000001:
        // The pointer is carried as an integer in result.data, so whoever reads it has to cast it
        // back to the effect manager's type.
        result.data = int64_t(reinterpret_cast<intptr_t>(m_host->getEffectManager()));
        return true;
    case 0x76000009:
    case 0x76000013: {
        int32_t joint = 0;
        cmd.getInt(2, joint);
        Vector3 offset(0.0f);
        // Only 0x76000013 carries an offset in arguments 3 to 5; 0x76000009 projects the joint
        // itself with a zero offset.
        if (cmd.getCode() == 0x76000013) {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            cmd.getFloat(3, x);
            cmd.getFloat(4, y);
            cmd.getFloat(5, z);
            offset = Vector3(x, y, z);
        }
        Vector3 projected(0.0f);
        // When the projection fails the query fails too, and result is left as the caller passed
        // it.
        if (!host.projectCharacterJoint(character, joint, offset, projected))
            return false;
        // Maps projected coordinates from -1..1 to pixels, flipping y so that it grows downwards.
        // On a 1280 by 720 screen, (0.5, 0.5) lands at (960, 180). Depth is passed on with its
        // sign reversed.
        result.position = Vector3((1.0f + projected.getX()) * host.getScreenWidth() * 0.5f,
                                  (1.0f - projected.getY()) * host.getScreenHeight() * 0.5f, -projected.getZ());
        return true;
    }
    case 0x7600000a:
        host.getCharacterPosition(character, result.position);
        return true;
    case 0x7600000b:
        host.getCharacterRotation(character, result.position);
        return true;
    case 0x7600000c:
        host.getCharacterMovePosition(character, result.position);
        return true;
    // Reported as answered without writing anything to result.
    case 0x76000017:
        return true;
    default:
        return false;
    }
}
