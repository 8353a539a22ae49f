// The field-map camera data read from the map's parameter file.
#include "field/FMCameraData.h"

#include <tinyxml2.h>

#include "field/FMFieldParamFile.h"
#include "field/FMGlobal.h"
#include "field/FMStage.h"
#include "vxgl/shader/ShaderManager.h"

FMCameraData::FMCameraData(int32_t fieldMapId) : m_fieldMapId(fieldMapId) {
    m_data.setMapNumber(fieldMapId);
}

bool FMCameraData::load() {
    // With the map's stage loaded the whole file applies: its other sections go to the stage and
    // the clustered lights to the shader manager's list (nowhere without a shader manager).
    FMStage* stage = FMGlobal::getStage();
    if (stage != nullptr && stage->getMapId() == m_fieldMapId) {
        ShaderManager* shaders = ShaderManager::getInstance();
        PointLightList unused;
        return FMFieldParamFile::load(m_fieldMapId, m_data, *stage,
                                      shaders != nullptr ? shaders->getClusteredLights() : unused);
    }
    m_data.reset();
    tinyxml2::XMLDocument document;
    if (!FMFieldParamFile::readDocument(m_fieldMapId, document))
        return false;
    m_data.readCameraSection(document.RootElement()->FirstChildElement("camera"));
    m_data.readUserZoomSection(document.RootElement()->FirstChildElement("user_zoom"));
    return true;
}

FieldCameraSetting FMCameraData::getSetting(const Vector3& position) const {
    const FMCameraPoint p = m_data.getCameraPoint(position);
    FieldCameraSetting s;
    s.distance = p.length;
    s.yaw = p.radian;
    s.heightLowerLimit = p.heigiht_lower_limit;
    s.pitch = p.lookRad;
    s.pitchOffsetMin = p.lookRadOffsetMin;
    s.pitchOffsetMax = p.lookRadOffsetMax;
    s.pitchMax = p.pitchMax;
    s.pitchMin = p.pitchMin;
    s.fov = p.fov;
    s.targetOffset = p.diffPosition;
    s.position = p.position;
    s.bumperFollowSpeed = p.bumper_follow_speed;
    s.bumperMaxDistance = p.bumper_max_distance;
    s.zoomTime = p.zoom_time;
    s.zoomDistance = p.zoom_distance;
    s.flag = p.blended;
    return s;
}
