// Registry of the current field objects: eleven process-wide pointers, each with a setter, an
// unsetter and a getter. The object that creates a field object publishes it right after making
// it and clears the slot when it releases it, so every getter answers null outside the field map.
// The registry owns nothing and checks nothing: setting a slot twice keeps the last pointer.
#pragma once

class FMAdvertiseCore;
class FMCameraHelper;
class FMCharacterCore;
class FMColorFadeCore;
class FMElementCore;
class FMElementHelper;
class FMFieldCamera;
class FMGimmickManager;
class FMICharacter;
class FMStage;
class FMWorld;

class FMGlobal {
public:
    static FMWorld* getWorld() { return s_world; }
    static FMStage* getStage() { return s_stage; }
    static FMElementCore* getElementCore() { return s_elementCore; }
    static FMFieldCamera* getFieldCamera() { return s_fieldCamera; }
    static FMCameraHelper* getCameraHelper() { return s_cameraHelper; }
    static FMColorFadeCore* getColorFadeCore() { return s_colorFadeCore; }
    static FMAdvertiseCore* getAdvertiseCore() { return s_advertiseCore; }
    static FMCharacterCore* getCharacterCore() { return s_characterCore; }
    static FMElementHelper* getElementHelper() { return s_elementHelper; }
    static FMGimmickManager* getGimmickManager() { return s_gimmickManager; }
    // Null while a new player initialises: the character core publishes it only afterwards.
    static FMICharacter* getPlayer() { return s_player; }

    static void setWorld(FMWorld* world) { s_world = world; }
    static void setStage(FMStage* stage) { s_stage = stage; }
    static void setElementCore(FMElementCore* core) { s_elementCore = core; }
    static void setFieldCamera(FMFieldCamera* camera) { s_fieldCamera = camera; }
    static void setCameraHelper(FMCameraHelper* helper) { s_cameraHelper = helper; }
    static void setColorFadeCore(FMColorFadeCore* core) { s_colorFadeCore = core; }
    static void setAdvertiseCore(FMAdvertiseCore* core) { s_advertiseCore = core; }
    static void setCharacterCore(FMCharacterCore* core) { s_characterCore = core; }
    static void setElementHelper(FMElementHelper* helper) { s_elementHelper = helper; }
    static void setGimmickManager(FMGimmickManager* manager) { s_gimmickManager = manager; }
    static void setPlayer(FMICharacter* player) { s_player = player; }

    static void unsetWorld() { s_world = nullptr; }
    static void unsetStage() { s_stage = nullptr; }
    static void unsetElementCore() { s_elementCore = nullptr; }
    static void unsetFieldCamera() { s_fieldCamera = nullptr; }
    static void unsetCameraHelper() { s_cameraHelper = nullptr; }
    static void unsetColorFadeCore() { s_colorFadeCore = nullptr; }
    static void unsetAdvertiseCore() { s_advertiseCore = nullptr; }
    static void unsetCharacterCore() { s_characterCore = nullptr; }
    static void unsetElementHelper() { s_elementHelper = nullptr; }
    static void unsetGimmickManager() { s_gimmickManager = nullptr; }
    static void unsetPlayer() { s_player = nullptr; }

    // Forgets every registered object.
    static void clear();

private:
    static inline FMWorld* s_world = nullptr;
    static inline FMStage* s_stage = nullptr;
    static inline FMElementCore* s_elementCore = nullptr;
    static inline FMFieldCamera* s_fieldCamera = nullptr;
    static inline FMCameraHelper* s_cameraHelper = nullptr;
    static inline FMColorFadeCore* s_colorFadeCore = nullptr;
    static inline FMAdvertiseCore* s_advertiseCore = nullptr;
    static inline FMCharacterCore* s_characterCore = nullptr;
    static inline FMElementHelper* s_elementHelper = nullptr;
    static inline FMGimmickManager* s_gimmickManager = nullptr;
    static inline FMICharacter* s_player = nullptr;
};
