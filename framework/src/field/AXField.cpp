// The framework field's map load: the main container's collision meshes.
#include "ambrix/field/AXField.h"

#include <cstdio>
#include <iterator>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/resource/ContainerFiles.h"

namespace ambrix {

namespace {

constexpr size_t kFieldPathBytes = 256;
const std::vector<uint8_t> kNoFieldMesh;

} // namespace

bool AXField::load(const char* name) {
    for (std::vector<uint8_t>& mesh : m_collisionMeshes)
        mesh.clear();
    m_loaded = false;
    if (name == nullptr || name[0] == '\0')
        return false;
    char path[kFieldPathBytes];
    const int length = std::snprintf(path, sizeof path, "RES:Field/%s/%s.ambrix.gz", name, name);
    if (length < 0 || size_t(length) >= sizeof path)
        return false;
    // Most maps of a data set may lack a container: a missing one is not worth a message.
    AXBufferedFileInputStreamMemory file;
    if (!file.open(path))
        return false;
    std::vector<UnpackedSection> sections;
    const bool unpacked = unpackContainer(file.getData(), file.getSize(), true, sections);
    file.close();
    if (!unpacked)
        return false;
    for (UnpackedSection& section : sections)
        for (size_t slot = 0; slot < std::size(kCollisionMeshSections); ++slot)
            if (section.index == kCollisionMeshSections[slot])
                m_collisionMeshes[slot] = std::move(section.data);
    m_loaded = true;
    return true;
}

const std::vector<uint8_t>& AXField::getCollisionMesh(uint32_t slot) const {
    return slot < std::size(m_collisionMeshes) ? m_collisionMeshes[slot] : kNoFieldMesh;
}

} // namespace ambrix
