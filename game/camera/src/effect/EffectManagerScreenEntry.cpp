// Emitting one entry of a screen-effect script: the effect placed in the script's screen space
// (y turned upwards), moved when the entry asks, and its sound.
#include "camera/effect/EffectManager.h"

#include "camera/Movers.h"
#include "camera/effect/ScreenEffectScript.h"
#include "data/sound/SeRequest.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Turns one script entry into a running effect and a sound, each skipped when its number is
// negative. The effect is created first, then scaled and placed or given a mover, and refreshed
// last so that its matrix holds all of this at once. The returned handle is the effect's, or -1
// for an entry with sound only.
constexpr float kScreenEntryHeight = 720.0f;
constexpr float kScreenEntryColourScale = 255.0f;
constexpr int32_t kScreenEntryEasePercent = 100;

} // namespace

int32_t EffectManager::emitScreenEffectEntry(const ScreenEffectEntry& entry, const Vector3& base, float scale,
                                             const Vector3& endOffset) {
    int32_t handle = -1;
    if (entry.eff_no >= 0) {
        EffectCreateParam param;
        param.colour = Vector4(float(entry.r) / kScreenEntryColourScale, float(entry.g) / kScreenEntryColourScale,
                               float(entry.b) / kScreenEntryColourScale, float(entry.a) / kScreenEntryColourScale);
        param.lifeTime = entry.emit_life * scale;
        // A negative value keeps the default parameter.
        if (entry.p_life >= 0.0f)
            param.effectParam = entry.p_life;
        param.baseRotation = Vector4(degToRad(entry.rotation.getX()), degToRad(entry.rotation.getY()),
                                     degToRad(entry.rotation.getZ()), 0.0f);
        handle = createEffect(entry.eff_no, param);
        setEffectScale(handle, Vector3(float(entry.scale_x) / 100.0f, float(entry.scale_y) / 100.0f,
                                       float(entry.scale_z) / 100.0f));
        Vector3 start(entry.pos_x + base.getX(), entry.pos_y + base.getY(), base.getZ());
        // Script y runs downwards from the top: 100 plus a base of 20 becomes 600.
        start.y() = kScreenEntryHeight - start.getY();
        if (entry.move_time > 0.0f) {
            Vector3 end = entry.endPosition;
            // The end point gets its own offset and not the base, so a caller that shifts the
            // start must shift the end as well.
            end += endOffset;
            end.y() = kScreenEntryHeight - end.getY();
            // Checked first so that no mover is built for an effect that does not exist.
            if (getEffectObject(handle) != nullptr)
                setEffectPositionMove(handle, new MdFixAccel(start, end, entry.move_time, kScreenEntryEasePercent));
        } else {
            setEffectPosition(handle, start);
        }
        refreshEffect(handle);
    }
    if (entry.se_no >= 0) {
        SeRequest sound;
        sound.id = entry.se_no;
        sound.volume = entry.vol;
        sound.pitch = entry.pitch;
        sound.play();
    }
    return handle;
}
