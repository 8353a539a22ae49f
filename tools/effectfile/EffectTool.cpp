// nerith-effect: effect files from particle effect records, and their listing.
//   nerith-effect pack <out.xfg> [--flags <n>] <record>... [--next <record>...]...
//     Each record is a particle record (nerith-particle asm) or its text form (a .txt file);
//     --next starts the next container.
//   nerith-effect info <file>
//   nerith-effect mesh <out> <quad|triangle>... [--entry <mesh>:<first>:<count>:<base>]...
//     An effect mesh file of the named built-in meshes; without --entry, one entry per mesh
//     drawing all of its indices.
#include "EffectFileWriter.h"
#include "EffectMeshWriter.h"
#include "ParticleWriter.h"
#include "ToolFiles.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Turns command-line arguments into an effect file or an effect mesh file, or lists an existing
// effect file. The first argument picks the command and the second is the file to write or, for a
// listing, to read. Packing collects records into the newest container, builds the image in memory
// and has the reader's own check accept it before anything is written. The mesh command gathers
// meshes and entries first and checks the entries against the meshes afterwards.
constexpr const char* kTool = "nerith-effect";
constexpr uint64_t kMaxInputBytes = 64u << 20;

// The status 2 marks a wrong command line, apart from the 1 that the info command returns for a
// refused file.
int usage() {
    std::cerr << "usage: nerith-effect pack <out> [--flags <n>] <record>... [--next <record>...]...\n"
                 "       nerith-effect info <file>\n"
                 "       nerith-effect mesh <out> <quad|triangle>... [--entry <mesh>:<first>:<count>:<base>]...\n";
    return 2;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool loadRecord(const std::string& path, std::vector<uint8_t>* record, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!toolfiles::readInputFile(path, kMaxInputBytes, bytes, error))
        return false;
    // The file name alone decides the form, and case counts: a name ending in .TXT is taken as a
    // binary record and its bytes are passed on as they are.
    if (!endsWith(path, ".txt")) {
        *record = std::move(bytes);
        return true;
    }
    particlefile::ParticleBlock block;
    if (!particlefile::assembleParticleBlock(std::string(bytes.begin(), bytes.end()), &block, error)) {
        *error = path + ": " + *error;
        return false;
    }
    *record = particlefile::buildParticleRecord(block);
    return true;
}

// The text order differs from the struct order: 0:3:6:1 means mesh 0, first index 3, 6 indices,
// base vertex 1. Base 0 in the conversion also accepts 0x10 for 16, and reads 010 as octal 8.
bool parseEntry(const std::string& text, effectfile::EffectMeshEntry* entry) {
    unsigned long fields[4];
    const char* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        fields[i] = std::strtoul(at, &end, 0);
        // An empty field stops where it began and is rejected; the first three must end at a colon
        // and the last at the end of the text.
        if (end == at || (i < 3 ? *end != ':' : *end != '\0'))
            return false;
        at = end + 1;
    }
    if (fields[2] > 0xFFFFFFFFul || fields[1] > 0xFFFF || fields[3] > 0xFFFF)
        return false;
    *entry = effectfile::EffectMeshEntry{uint32_t(fields[0]), uint32_t(fields[2]), {}, uint16_t(fields[1]),
                                         uint16_t(fields[3])};
    return true;
}

int writeMeshFile(int argc, char** argv) {
    effectfile::EffectMeshFile file;
    bool entriesGiven = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--entry") {
            effectfile::EffectMeshEntry entry;
            if (++i >= argc || !parseEntry(argv[i], &entry))
                return usage();
            file.entries.push_back(entry);
            entriesGiven = true;
        } else if (arg == "quad") {
            file.meshes.push_back(effectfile::makeQuadMesh());
        } else if (arg == "triangle") {
            file.meshes.push_back(effectfile::makeTriangleMesh(1));
        } else {
            return usage();
        }
    }
    // A single explicit entry turns the defaults off for all meshes, so a mesh that no entry names
    // is still written but has no entry.
    if (!entriesGiven) {
        for (uint32_t m = 0; m < file.meshes.size(); ++m)
            file.entries.push_back(effectfile::EffectMeshEntry{m, file.meshes[m].indexCount, {}, 0, 0});
    }
    std::string error;
    // This waits until all arguments are read, so an entry may come before the mesh it names.
    for (const effectfile::EffectMeshEntry& entry : file.entries) {
        // The mesh number is tested first because the other two tests index with it. The sum is
        // 64-bit so that a huge count cannot wrap past the limit. For a quad with 6 indices,
        // 0:3:3:0 passes, while 0:3:6:0 reaches 9 and fails.
        if (entry.mesh >= file.meshes.size() ||
            uint64_t(entry.firstIndex) + entry.indexCount > file.meshes[entry.mesh].indexCount ||
            entry.baseVertex >= file.meshes[entry.mesh].vertexCount)
            return toolfiles::fail(kTool, "an entry lies outside its mesh: the file would be refused");
    }
    std::vector<uint8_t> image;
    if (!effectfile::writeEffectMeshFile(file, image))
        return toolfiles::fail(kTool, "too many meshes or entries");
    if (!toolfiles::writeOutputFile(argv[2], image, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::string error;
    if (command == "info") {
        if (argc != 3)
            return usage();
        std::vector<uint8_t> bytes;
        if (!toolfiles::readInputFile(argv[2], kMaxInputBytes, bytes, &error))
            return toolfiles::fail(kTool, error);
        // The listing is printed for a refused file too; the exit status then tells scripts
        // whether the file verified.
        std::cout << effectfile::describeEffectFile(bytes) << std::flush;
        uint32_t effects = 0;
        return vxgl::verifyEffectFile(bytes.data(), bytes.size(), &effects, &error) ? 0 : 1;
    }
    if (command == "mesh")
        return writeMeshFile(argc, argv);
    if (command != "pack")
        return usage();
    effectfile::EffectFile file;
    // One container is open from the start, so records given before the first --next have a place
    // to go and back() is valid.
    file.containers.emplace_back();
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--next") {
            file.containers.emplace_back();
        } else if (arg == "--flags") {
            if (++i >= argc)
                return usage();
            file.flags = uint16_t(std::strtoul(argv[i], nullptr, 0));
        } else {
            std::vector<uint8_t> record;
            if (!loadRecord(arg, &record, &error))
                return toolfiles::fail(kTool, error);
            file.containers.back().records.push_back(std::move(record));
        }
    }
    const std::vector<uint8_t> image = effectfile::buildEffectFile(file);
    uint32_t effects = 0;
    // Checking the image before the write keeps a refused file from replacing an existing output.
    if (!vxgl::verifyEffectFile(image.data(), image.size(), &effects, &error))
        return toolfiles::fail(kTool, "the file would be refused: " + error);
    if (!toolfiles::writeOutputFile(argv[2], image, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}
