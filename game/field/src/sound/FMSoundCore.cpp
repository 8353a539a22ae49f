// The field's point and line ambient sounds and the 3D listener on the field camera.
#include "field/sound/FMSoundCore.h"

#include <algorithm>
#include <cmath>

#include "ambrix/model/AXCharacterMatrix.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "data/sound/SoundUtil.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/sound/FMSoundMapData.h"
#include "field/world/FMStage.h"

namespace {

// Only a starting capacity; the lists grow past it when a map needs more.
constexpr size_t kReservedSoundHandles = 16;

// Null without a stage. The update methods then return with their pending flags still set and try
// again in the next frame.
ambrix::AXField* soundCoreField() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->getField() : nullptr;
}

Vector4 soundCoreObjectPosition(ambrix::AXFieldObject* object) {
    Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
    ambrix::getLayerWorldPosition(object->getLayers(), &position, object, 0);
    return position;
}

Se3dRequest soundCoreRequest(int32_t id, float volume, const Vector4& at, float maxDistance, float minDistance) {
    Se3dRequest request;
    request.id = id;
    request.volume = volume;
    // w is forced to 1 to mark a position, whatever the caller passed.
    request.position = Vector4(at.x(), at.y(), at.z(), 1.0f);
    // The larger distance goes into distanceA, in the same order as the parameters. Swapping the
    // two would still compile.
    request.distanceA = maxDistance;
    request.distanceB = minDistance;
    // Each emitter (and each object an emitter names) is a place of its own: the same effect
    // started elsewhere in this frame must not keep it silent.
    request.allowRepeat = true;
    return request;
}

} // namespace

FMSoundCore::FMSoundCore() {
    m_pointSoundHandles.reserve(kReservedSoundHandles);
    m_plainSoundIds.reserve(kReservedSoundHandles);
    m_lineSoundHandles.reserve(kReservedSoundHandles);
}

FMSoundCore::~FMSoundCore() { reset(); }

void FMSoundCore::reset() {
    // Forced, so that the stop calls and the clearing run even if the sounds were already marked
    // inactive.
    setActive(false, true);
    m_active = 0;
}

// Sounds of the old map are stopped before m_map changes, because their keys are indices and ids
// from that map's data. Asking for the same map again only marks the sounds active.
void FMSoundCore::setMap(int32_t mapId) {
    if (mapId != m_map) {
        m_pointsPending = 1;
        m_linesPending = 1;
        setActive(false, false);
    }
    // Set after setActive, which has just put it to 0.
    m_active = 1;
    m_map = mapId;
}

// Does nothing if the state would not change, unless forced. Switching off stops and forgets each
// recorded sound, so the next activation starts them anew.
void FMSoundCore::setActive(bool active, bool force) {
    if (!force && active == (m_active != 0))
        return;
    if (active) {
        // The updates lower these flags for a map without data, so they are raised again here to
        // have the map looked up once more.
        m_pointsPending = 1;
        m_linesPending = 1;
    } else {
        for (const Handle& entry : m_pointSoundHandles)
            SoundUtil::stop3dSe(entry.handle);
        for (const Handle& entry : m_lineSoundHandles)
            SoundUtil::stop3dSe(entry.handle);
        for (int32_t id : m_plainSoundIds)
            SoundUtil::stopSe(id);
        m_pointSoundHandles.clear();
        m_plainSoundIds.clear();
        m_lineSoundHandles.clear();
        // The voice groups are only reset while a sound device exists.
        if (ambrix::getSoundDevice() != nullptr)
            SoundUtil::getSePlayer()->resetVoiceGroups(0);
    }
    m_active = active ? 1 : 0;
}

bool FMSoundCore::update(float) {
    Vector3 position(0.0f, 0.0f, 0.0f);
    Vector3 up(0.0f, 0.0f, 0.0f);
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    // Under another controller the listener is not moved and stays where it was last set.
    if (camera != nullptr && camera->getController() != nullptr &&
        camera->getController()->getType() == kFieldMapController) {
        position = camera->getEyePosition();
        up = camera->getCamera().getUp();
        const Vector3& target = camera->getTarget();
        // The viewing direction, from the eye to the target. An eye at the origin and a target at
        // (0,0,5) give a length of 5 and the unit vector (0,0,1).
        float front[4] = {target.getX() - position.getX(), target.getY() - position.getY(),
                          target.getZ() - position.getZ(), 0.0f};
        const float length = std::sqrt(front[0] * front[0] + front[1] * front[1] + front[2] * front[2]);
        // With eye and target in the same place the length is 0; the direction then stays zero
        // instead of becoming NaN.
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i)
                front[i] /= length;
        const float at[4] = {position.getX(), position.getY(), position.getZ(), 1.0f};
        // Given as zero, so moving or cutting the camera adds no speed to the listener.
        const float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float top[4] = {up.getX(), up.getY(), up.getZ(), 0.0f};
        ambrix::setListener(at, velocity, front, top);
    }
    updatePointSounds();
    updateLineSounds(position, up);
    return true;
}

// Tells the caller whether a key is taken. True means that nothing may be started for it in this
// call, either because a sound is still playing or because a finished one was just dropped; false
// leaves the caller free to start one.
bool FMSoundCore::keepOrDrop(std::vector<Handle>& handles, int32_t key, const Vector4* moveTo) {
    ambrix::AXSoundEffectPool* player = SoundUtil::getSePlayer();
    for (size_t k = 0; k < handles.size(); ++k) {
        if (handles[k].key != key)
            continue;
        const ambrix::AXSoundBuffer3D* buffer = player->get3DBuffer(handles[k].handle);
        // A handle without a buffer counts as finished, just like an idle buffer.
        const bool stopped = buffer == nullptr || buffer->getState() == ambrix::AXSoundBuffer::kIdle;
        const bool fadingIn = buffer != nullptr && buffer->isFadingIn();
        const bool fadingOut = buffer != nullptr && buffer->isFadingOut();
        // A sound that is fading out does not hold its key. The search goes on, and if nothing
        // else is found a new sound may start while the old one dies away.
        if (!stopped && !fadingOut) {
            if (moveTo != nullptr) {
                const float at[4] = {moveTo->x(), moveTo->y(), moveTo->z(), 1.0f};
                player->get3DBuffer(handles[k].handle)->setPosition(at);
            }
            // One live entry is enough to keep the key, even if several objects share it.
            return true;
        }
        if (stopped && !fadingIn && !fadingOut) {
            SoundUtil::stop3dSe(handles[k].handle);
            // Erasing shifts the later entries, which does no harm as the loop is left at once.
            // The sound is started again by the next update at the earliest.
            handles.erase(handles.begin() + std::ptrdiff_t(k));
            return true;
        }
    }
    return false;
}

// The pending flag stays up as long as the map has points, so they are gone through on each update
// and finished sounds come back. It is lowered only when there is nothing to play, which spares
// the lookup from then on.
void FMSoundCore::updatePointSounds() {
    if (m_active == 0 || m_pointsPending == 0)
        return;
    const FMSoundMapData* data = FMSoundMapData::peekInstance();
    const std::vector<FMSoundPoint>* points = data != nullptr ? data->findPoints(m_map) : nullptr;
    if (points == nullptr || points->empty()) {
        m_pointsPending = 0;
        return;
    }
    ambrix::AXField* field = soundCoreField();
    if (field == nullptr)
        return;
    std::vector<ambrix::AXFieldObject*> objects;
    for (size_t i = 0; i < points->size(); ++i) {
        const FMSoundPoint& point = (*points)[i];
        const int32_t index = int32_t(i);
        // Equal distances leave no range over which to fall off, so the point is played as a plain
        // sound without a position.
        if (point.maxDistance == point.minDistance) {
            // Requested every frame; the player's buffers play until stopped, so an effect that
            // still plays is not started over it.
            if (!SoundUtil::isSePlaying(point.seNumber)) {
                SeRequest request;
                request.id = point.seNumber;
                request.volume = point.volume;
                request.play();
            }
            // Ids are noted once each, since setActive stops them by id and two points may use the
            // same effect.
            if (std::find(m_plainSoundIds.begin(), m_plainSoundIds.end(), point.seNumber) == m_plainSoundIds.end())
                m_plainSoundIds.push_back(point.seNumber);
            continue;
        }
        // The key is the point's index in this map's list. Null is passed because points do not
        // move.
        if (keepOrDrop(m_pointSoundHandles, index, nullptr))
            continue;
        // For a point without an object name this is the position in the world; otherwise it is
        // added to the position of each object found.
        const Vector4 offset(point.offset.getX(), point.offset.getY(), point.offset.getZ(), 1.0f);
        if (point.objectName.empty()) {
            const int32_t handle =
                soundCoreRequest(point.seNumber, point.volume, offset, point.maxDistance, point.minDistance).play();
            if (handle != -1) {
                m_pointSoundHandles.push_back({handle, index});
                // Only points without an object fade in; sounds on objects start at their full
                // volume.
                SoundUtil::getSePlayer()->get3DBuffer(handle)->startFadeIn(kPointFadeInSeconds, point.volume);
            }
            continue;
        }
        // The vector is shared by all points of the loop, so the objects of the one before have to
        // go first.
        objects.clear();
        field->findObjects(point.objectName.c_str(), objects);
        for (ambrix::AXFieldObject* object : objects) {
            const Vector4 base = soundCoreObjectPosition(object);
            const Vector4 at(base.x() + offset.x(), base.y() + offset.y(), base.z() + offset.z(), 1.0f);
            const int32_t handle =
                soundCoreRequest(point.seNumber, point.volume, at, point.maxDistance, point.minDistance).play();
            // Each object gets a handle of its own under the same index, and setActive stops them
            // all.
            if (handle != -1)
                m_pointSoundHandles.push_back({handle, index});
        }
    }
}

bool FMSoundCore::getLinePosition(Vector4& out, const Vector4& listener, const Vector3& up,
                                  const std::vector<FMSoundLine>& lines) {
    // The arrays below have a fixed size, so lines beyond kMaxLineSegments are left out.
    const size_t count = std::min(lines.size(), size_t(kMaxLineSegments));
    // With no lines out is not written, so the caller has to check the result before using it.
    if (count == 0)
        return false;
    Vector4 points[kMaxLineSegments * 2];
    SoundUtil::LineSegment segments[kMaxLineSegments];
    for (size_t s = 0; s < count; ++s) {
        const FMSoundLine& line = lines[s];
        points[s * 2] = Vector4(line.startPos.getX(), line.startPos.getY(), line.startPos.getZ(), 1.0f);
        points[s * 2 + 1] = Vector4(line.endPos.getX(), line.endPos.getY(), line.endPos.getZ(), 1.0f);
        // Segments refer to their ends by index: segment 2 uses points 4 and 5.
        segments[s][0] = int32_t(s * 2);
        segments[s][1] = int32_t(s * 2 + 1);
    }
    const Vector4 axis(up.getX(), up.getY(), up.getZ(), 0.0f);
    return SoundUtil::placeOnLines(out, listener, axis, points, segments, int32_t(count));
}

// Each group of lines acts as one sound whose position is worked out again from the listener on
// every call. As with the points, the pending flag goes down only if the map has no lines.
void FMSoundCore::updateLineSounds(const Vector3& listener, const Vector3& up) {
    if (m_active == 0 || m_linesPending == 0)
        return;
    const FMSoundMapData* data = FMSoundMapData::peekInstance();
    const FMSoundMapData::LineMap* table = data != nullptr ? data->getLineMap(m_map) : nullptr;
    if (table == nullptr || table->empty()) {
        m_linesPending = 0;
        return;
    }
    ambrix::AXField* field = soundCoreField();
    if (field == nullptr)
        return;
    const Vector4 from(listener.getX(), listener.getY(), listener.getZ(), 1.0f);
    std::vector<FMSoundLine> group;
    std::vector<ambrix::AXFieldObject*> objects;
    for (const auto& [id, records] : *table) {
        if (id == -1)
            continue;
        for (int32_t g = 0; g < kLineGroupCount; ++g) {
            data->collectLineGroup(m_map, id, g, group);
            // Groups are numbered without gaps: the first empty one ends the id's groups.
            if (group.empty())
                break;
            // The first line speaks for the whole group: its object name, volume and distances are
            // used, while the other lines add only their shape.
            const FMSoundLine& first = group.front();
            Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
            const bool placed = getLinePosition(position, from, up, group);
            // Entries are keyed by id and group, so that groups of the same number under two ids
            // keep sounds of their own.
            const int32_t key = id * kLineGroupCount + g;
            // Without a position null is passed, so a running sound stays where it is. The call
            // comes before the test of placed so that a finished entry is dropped even then.
            if (keepOrDrop(m_lineSoundHandles, key, placed ? &position : nullptr))
                continue;
            if (!placed)
                continue;
            if (first.objectName.empty()) {
                const int32_t handle =
                    soundCoreRequest(id, first.volume, position, first.maxDistance, first.minDistance).play();
                if (handle != -1)
                    m_lineSoundHandles.push_back({handle, key});
                continue;
            }
            objects.clear();
            field->findObjects(first.objectName.c_str(), objects);
            for (ambrix::AXFieldObject* object : objects) {
                const Vector4 base = soundCoreObjectPosition(object);
                // With an object named, the place found on the lines is an offset from that
                // object.
                const Vector4 at(position.x() + base.x(), position.y() + base.y(), position.z() + base.z(), 1.0f);
                const int32_t handle =
                    soundCoreRequest(id, first.volume, at, first.maxDistance, first.minDistance).play();
                // A failed start is not recorded, so the key stays free and the next update tries
                // again.
                if (handle != -1)
                    m_lineSoundHandles.push_back({handle, key});
            }
        }
    }
}
