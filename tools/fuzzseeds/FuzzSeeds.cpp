// nerith-fuzzseeds: writes a seed corpus for the libFuzzer targets in fuzz/, one folder per target
// named after it, every seed a valid input made by the project's own writers: the demo data set's
// tables (plain and encoded), environment table sections, pack archives, zlib block streams, containers, save
// archives written by the save sections, collision and height-field images, the event, choice, path,
// camera-shake, effect-list and character files of the demo set, small model and motion images, model files
// of every chunk kind, shape files and face sequences, input scripts and regular expressions, and the project's scripts as source and
// compiled. Each seed carries the leading bytes its target reads to pick an entry point. Usage:
// nerith-fuzzseeds <folder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChannelTables.h"
#include "CloudAtlasWriter.h"
#include "CollisionImageWriter.h"
#include "ContainerWriter.h"
#include "DemoDataSet.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "EffectFileWriter.h"
#include "EffectMeshWriter.h"
#include "EnvironmentTableWriter.h"
#include "FieldSceneWriter.h"
#include "FontsetFileWriter.h"
#include "GzBlockWriter.h"
#include "HeightFieldImageWriter.h"
#include "LayoutFileWriter.h"
#include "MenuDataTables.h"
#include "MenuTables.h"
#include "ModelFileWriter.h"
#include "MotionFileWriter.h"
#include "OccluderFileWriter.h"
#include "PackWriter.h"
#include "ParticleWriter.h"
#include "PeripheralTables.h"
#include "PostEffectWriter.h"
#include "ShaderFileWriter.h"
#include "ShapeFileWriter.h"
#include "SpriteSheetWriter.h"
#include "StarFileWriter.h"
#include "StreamWriters.h"
#include "TableFiles.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"
#include "TgaWriter.h"
#include "ToolFiles.h"
#include "VideoStreamsetWriter.h"
#include "WaveBankWriter.h"
#include "data/codec/DataFileCodec.h"
#include "data/codec/SystemDataScrambler.h"
#include "data/codec/TokenCompression.h"
#include "data/files/ByteBuffer.h"
#include "data/files/EncodedDataFile.h"
#include "platform/gpu/GpuProgram.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/GameSaveSections.h"
#include "save/saveload/SaveDataManager.h"
#include "shaderprograms/ShaderPrograms.h"
#include "squirrel.h"
#include "vxgl/effect/ParticleCurves.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleField.h"
#include "vxgl/model/MotionData.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes prefixed(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The seeds of every target, written out at the end.
class Corpus {
public:
    void add(const std::string& target, Bytes seed) { m_seeds[target].push_back(std::move(seed)); }

    bool write(const std::filesystem::path& root) const {
        for (const auto& [target, seeds] : m_seeds) {
            const std::filesystem::path folder = root / target;
            std::error_code failure;
            std::filesystem::create_directories(folder, failure);
            if (failure) {
                std::fprintf(stderr, "nerith-fuzzseeds: cannot make %s: %s\n", folder.c_str(),
                             failure.message().c_str());
                return false;
            }
            for (size_t i = 0; i < seeds.size(); ++i) {
                const std::filesystem::path path = folder / ("seed" + std::to_string(i));
                std::ofstream file(path, std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
                if (!file) {
                    std::fprintf(stderr, "nerith-fuzzseeds: cannot write %s\n", path.c_str());
                    return false;
                }
            }
        }
        return true;
    }

    size_t count() const {
        size_t total = 0;
        for (const auto& entry : m_seeds)
            total += entry.second.size();
        return total;
    }

private:
    std::map<std::string, std::vector<Bytes>> m_seeds;
};

// Keeps the table texts a writer hands over.
class CapturingSink final : public TableSink {
public:
    std::vector<std::string> texts;
    bool addTable(const std::string&, const std::string& text, bool) override {
        texts.push_back(text);
        return true;
    }
};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The game's data tables, each text read by the data tables target as every table file.
bool addCoreTables(Corpus& corpus) {
    CapturingSink sink;
    const bool written =
        writeDemoEnemyTables(sink) && writeDemoSkillTable(sink) && writeDemoPartyTables(sink) &&
        writeDemoFragmentTables(sink) && writeDemoBattleVoiceTables(sink) && writeDemoResidentEffects(sink) &&
        writeDemoActionList(sink) && writeDemoDungeonTables(sink) && writeDemoSchoolMap(sink);
    for (const std::string& text : sink.texts) {
        corpus.add("data_tables_fuzz", bytesOf(text));
        corpus.add("xml_records_fuzz", bytesOf(text));
    }
    // The main menu's tables: the item, mission and rank tables for the data tables target, the
    // growth skill files for the growth skill target.
    CapturingSink menu;
    const bool menuWritten = writeDemoMenuDataTables(menu);
    for (const std::string& text : menu.texts)
        corpus.add(contains(text, "learn_chara") ? "growth_skill_fuzz" : "data_tables_fuzz", bytesOf(text));
    return written && menuWritten;
}

// A battle stage's settings file with every element it reads.
void addBattleStageSettings(Corpus& corpus) {
    corpus.add("battle_tables_fuzz",
               bytesOf("<field><camera dir=\"0,30,0\" offset=\"0,1,2\"/><terrain offset=\"1,0,2\" rotateY=\"45\"/>"
                       "<pattern_map speed_u=\"0.1\" area_width=\"20\"/><hdr threshold=\"0.4\"/>"
                       "<fog start=\"5\" end=\"50\"/><light ambient=\"0.5,0.5,0.5,1\">"
                       "<param type=\"PARALLEL\" color=\"1,1,1,1\" rot=\"45,30,0\"/>"
                       "<param type=\"POINT\" pos=\"1,2,3\" range=\"4\" name=\"lamp\"/>"
                       "<param type=\"SPOT\" pos=\"1,1,1\" inner=\"5\"/></light></field>"));
}

// The chat channel's two files in one text, since the target serves one text as both: the demo
// channels followed by the demo articles, so that the articles find their channels and are read.
// Keeps each table once, though a writer may add it as more than one file (its encoded and its
// plain copy).
class FirstCopySink final : public TableSink {
public:
    std::vector<std::string> texts;
    bool addTable(const std::string& name, const std::string& text, bool) override {
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
            m_names.push_back(name);
            texts.push_back(text);
        }
        return true;
    }

private:
    std::vector<std::string> m_names;
};

bool addChannelTables(Corpus& corpus) {
    FirstCopySink sink;
    if (!writeDemoChannelTables(sink) || sink.texts.size() != 2)
        return false;
    const std::string& channels = sink.texts[0];
    const std::string& articles = sink.texts[1];
    const size_t channelsEnd = channels.rfind("</root>");
    const size_t articlesStart = articles.find("<root>");
    const size_t articlesEnd = articles.rfind("</root>");
    if (channelsEnd == std::string::npos || articlesStart == std::string::npos || articlesEnd == std::string::npos)
        return false;
    const size_t rowsStart = articlesStart + std::string("<root>").size();
    corpus.add("battle_tables_fuzz", bytesOf(channels.substr(0, channelsEnd) +
                                             articles.substr(rowsStart, articlesEnd - rowsStart) +
                                             channels.substr(channelsEnd)));
    return true;
}

bool addPeripheralTables(Corpus& corpus) {
    CapturingSink sink;
    const bool written = writeDemoPeripheralTables(sink) && writeDemoSkinFolders(sink) &&
                         writeDemoDynamicsValidity(sink, "PC00_SCL");
    for (const std::string& text : sink.texts)
        corpus.add("peripheral_tables_fuzz", bytesOf(text));
    return written;
}

// The menus' tables: the library files, the craft recipes, the fragment fields and the music
// catalogue's target and pack files.
bool addMenuTables(Corpus& corpus) {
    CapturingSink sink;
    const bool written = writeDemoMenuTables(sink) && writeDemoMusicCatalogue(sink);
    for (const std::string& text : sink.texts)
        corpus.add("menu_tables_fuzz", bytesOf(text));
    return written;
}

// The demo set's own files: encoded tables for the decoder, the shader and goal tables, the text
// and curve tables as record text, the scripts as source and compiled.
std::vector<std::pair<std::string, Bytes>> demoSetFiles() {
    demodata::DemoDataSet set;
    for (const demodata::TableWriterEntry& entry : demodata::tableWriters())
        entry.writer(set);
    std::vector<std::pair<std::string, Bytes>> files;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        // Each table is stored once per language: the first language's copy is enough.
        if (entry.archive != "PACK02_2.PAK" && entry.archive != "PACK02_3.PAK")
            files.emplace_back(entry.input.name, entry.input.data);
    return files;
}

// A compiled form of a script source, as the script VM writes it; empty when it does not compile.
Bytes compileScript(const Bytes& source, const std::string& name) {
    Bytes compiled;
    HSQUIRRELVM vm = sq_open(1024);
    if (vm == nullptr)
        return compiled;
    if (SQ_SUCCEEDED(sq_compilebuffer(vm, reinterpret_cast<const SQChar*>(source.data()),
                                      SQInteger(source.size()), name.c_str(), SQFalse))) {
        auto write = [](SQUserPointer sink, SQUserPointer data, SQInteger size) -> SQInteger {
            auto* bytes = static_cast<Bytes*>(sink);
            const auto* from = static_cast<const uint8_t*>(data);
            bytes->insert(bytes->end(), from, from + size);
            return size;
        };
        if (!SQ_SUCCEEDED(sq_writeclosure(vm, write, &compiled)))
            compiled.clear();
    }
    sq_close(vm);
    return compiled;
}

bool addDemoSetFiles(Corpus& corpus, std::vector<Bytes>& plainTexts) {
    const auto files = demoSetFiles();
    for (const auto& [name, bytes] : files) {
        Bytes text = bytes;
        if (endsWith(name, ".e")) {
            corpus.add("decoder_fuzz", prefixed(0, bytes));
            ByteBuffer decoded;
            if (!decodeEncodedDataBytes(bytes.data(), uint32_t(bytes.size()), decoded)) {
                std::fprintf(stderr, "nerith-fuzzseeds: the demo set's %s does not decode\n", name.c_str());
                return false;
            }
            text.assign(decoded.data(), decoded.data() + decoded.size());
        }
        if (contains(name, "\\script\\")) {
            corpus.add("script_compile_fuzz", text);
            const Bytes compiled = compileScript(text, name);
            if (compiled.empty()) {
                std::fprintf(stderr, "nerith-fuzzseeds: the project's script %s does not compile\n",
                             name.c_str());
                return false;
            }
            corpus.add("closure_read_fuzz", compiled);
            continue;
        }
        if (endsWith(name, ".fpl")) {
            corpus.add("voice_series_list_fuzz", text);
            continue;
        }
        if (endsWith(name, ".ebd") || endsWith(name, ".ebm") || endsWith(name, ".epd")) {
            corpus.add("event_files_fuzz", bytes);
            continue;
        }
        if (endsWith(name, ".ecd")) {
            corpus.add("event_check_fuzz", bytes);
            continue;
        }
        if (endsWith(name, ".bsb")) {
            corpus.add("balloon_select_data_fuzz", bytes);
            continue;
        }
        if (endsWith(name, ".g1pf")) {
            // First byte even: the image as it stands.
            corpus.add("path_data_fuzz", prefixed(0, bytes));
            continue;
        }
        if (contains(name, "\\fieldmap\\") && !contains(name, "\\semap\\"))
            corpus.add("field_data_tables_fuzz", text);
        if (!contains(name, ".xml"))
            continue;
        if (contains(name, "camera_quake_data.xml"))
            corpus.add("camera_quake_fuzz", text);
        else if (contains(name, "\\ez_eff_player\\"))
            corpus.add("screen_effect_fuzz", text);
        else if (contains(name, "eff_pack_list.xml"))
            corpus.add("effect_package_list_fuzz", text);
        else if (contains(name, "\\chara\\"))
            corpus.add("chara_tables_fuzz", text);
        else if (contains(name, "\\btlfield\\") || contains(name, "\\btlboss\\") ||
                 contains(name, "\\channel\\channel.xml") || contains(name, "\\channel\\ch_article.xml"))
            corpus.add("battle_tables_fuzz", text);
        else if (contains(name, "\\channel\\") || contains(name, "\\summary\\"))
            corpus.add("freespace_tables_fuzz", text);
        if (contains(name, "\\ui\\") && contains(name, "uil_"))
            corpus.add("ui_scene_fuzz", text);
        if (contains(name, "\\ui\\") && (contains(name, "uis_") || contains(name, "uia_")))
            corpus.add("ui_styles_anims_fuzz", text);
        if (contains(name, "\\shader\\"))
            corpus.add("shader_tables_fuzz", text);
        else if (contains(name, "\\semap\\"))
            corpus.add("field_sound_maps_fuzz", text);
        else if (contains(name, "\\achievement\\"))
            corpus.add("achievement_xml_fuzz", text);
        else if (contains(name, "\\override_env\\"))
            corpus.add("environment_xml_fuzz", text);
        else
            corpus.add("xml_records_fuzz", text);
        plainTexts.push_back(text);
    }
    return true;
}

// Compressed streams of the decoder's token coder and one scrambled system data buffer.
bool addCodecSeeds(Corpus& corpus, const std::vector<Bytes>& texts) {
    for (size_t i = 0; i < texts.size() && i < 4; ++i) {
        Bytes compressed(compressedBound(texts[i].size()));
        size_t length = 0;
        if (!compressData(texts[i].data(), texts[i].size(), compressed.data(), compressed.size(), length))
            return false;
        compressed.resize(length);
        corpus.add("decoder_fuzz", prefixed(1, compressed));
    }
    Bytes system(kSystemDataBytes, 0);
    for (size_t i = 0; i < texts.front().size() && i < system.size(); ++i)
        system[i] = texts.front()[i];
    DataCodecContext context;
    initDataCodec(context);
    size_t scrambled = 0;
    if (!scrambleSystemData(context, system.data(), system.size(), &scrambled, kScrambleDirectionScramble))
        return false;
    system.resize(std::min(scrambled, system.size()));
    corpus.add("decoder_fuzz", prefixed(2, system));
    return true;
}

// Small archives of a few table texts, with the data area scrambled and plain.
bool addPackArchives(Corpus& corpus, const std::vector<Bytes>& texts) {
    std::vector<nerithpack::PackInput> inputs;
    for (size_t i = 0; i < texts.size() && i < 3; ++i) {
        const std::string name = "\\saves_en\\seed\\table" + std::to_string(i) + ".xml";
        inputs.push_back({name, texts[i], nerithpack::makeEntryKey(name, uint32_t(i))});
    }
    for (const bool scrambleData : {true, false}) {
        std::string error;
        Bytes archive = nerithpack::buildPackArchive(inputs, scrambleData, &error);
        if (archive.empty()) {
            std::fprintf(stderr, "nerith-fuzzseeds: pack archive: %s\n", error.c_str());
            return false;
        }
        corpus.add("pack_archive_fuzz", std::move(archive));
    }
    return true;
}

// Block streams cut at several of the reader's block sizes; the first byte picks the worker count,
// the second the block size (16 << n) and the way the stream is read.
bool addBlockStreams(Corpus& corpus, const Bytes& text) {
    const struct {
        uint8_t workers;
        uint8_t sizeStep;
        uint8_t mode;
    } shapes[] = {{0, 4, 0}, {1, 6, 1}, {3, 8, 2}, {2, 2, 5}};
    for (const auto& shape : shapes) {
        Bytes stream;
        if (!gzblock::writeBlockStream(stream, text.data(), text.size(), 16u << shape.sizeStep))
            return false;
        Bytes seed{shape.workers, uint8_t(shape.sizeStep + 9 * shape.mode)};
        seed.insert(seed.end(), stream.begin(), stream.end());
        corpus.add("zlib_block_fuzz", std::move(seed));
    }
    return true;
}

// A field scene, a model set and a texture set container (the first byte picks the kind), in both
// record versions.
bool addContainers(Corpus& corpus) {
    using nerithcontainer::Section;
    Bytes swing;
    nerithcontainer::appendU32(swing, 0);
    const std::vector<Section> kinds[3] = {
        {{"s0", bytesOf("scene0")}, {"s1", bytesOf("scene1")}, {"s2", {}}},
        {{"default.g1m", bytesOf("model")},
         {"skin.g1t", bytesOf("tex")},
         {"default.g1h", bytesOf("shape")},
         {"hair.swg", swing},
         {"absent.g1t", {}}},
        {{"a.g1t", bytesOf("AAAA")}, {"b.g1t", {}}, {"c.g1t", bytesOf("CC")}},
    };
    for (uint8_t kind = 0; kind < 3; ++kind)
        for (const uint32_t version : {0u, 1u}) {
            Bytes image;
            if (!nerithcontainer::buildContainer(kinds[kind], version, image))
                return false;
            corpus.add("container_fuzz", prefixed(kind, image));
        }
    return true;
}

// Light sections of the field (none, one of each time filter with defaults to replace), each
// behind the four time selections.
void addFieldLights(Corpus& corpus) {
    std::vector<nerithfieldscene::PlacedLight> lights(3);
    lights[1].range = 400.0f;
    lights[1].falloffFactor = 0.5f;
    lights[1].timeFilter = 1;
    lights[2].falloffExponent = 2.0f;
    lights[2].timeFilter = 2;
    for (uint8_t selection = 0; selection < 4; ++selection) {
        corpus.add("field_light_fuzz", prefixed(selection, nerithfieldscene::buildLightSection({})));
        corpus.add("field_light_fuzz", prefixed(selection, nerithfieldscene::buildLightSection(lights)));
    }
}

// A game archive as the save sections write it: whole behind a valid header for the archive
// reader, and for the sections target patched with its own bytes at a few offsets (so unchanged).
bool addSaveArchives(Corpus& corpus) {
    registerGameSaveSections();
    setGameDataLoaded(true);
    resetGameSections(true);
    SaveDataManager writer;
    if (writer.serializeGame() < 0 || writer.gameBuffer().size() <= kSaveArchiveHeaderBytes)
        return false;
    const Bytes archive(writer.gameBuffer().data(), writer.gameBuffer().data() + writer.gameBuffer().size());
    corpus.add("save_archive_fuzz",
               prefixed(1, Bytes(archive.begin() + kSaveArchiveHeaderBytes, archive.end())));
    constexpr size_t kPatchBytes = 256;
    for (size_t offset = 0; offset < archive.size(); offset += archive.size() / 4 + 1) {
        Bytes seed{1, uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset)};
        const size_t length = std::min(kPatchBytes, archive.size() - offset);
        seed.insert(seed.end(), archive.begin() + long(offset), archive.begin() + long(offset + length));
        corpus.add("save_sections_fuzz", std::move(seed));
    }
    unregisterGameSaveSections();
    return true;
}

// Hull images of a cube and a pyramid, with and without octant lists (first byte odd: the hull
// loader), and a two-level hierarchy over the cube's triangles (even: the hierarchy loader, 4 with
// the flag it passes); collision files of each content kind for the collision-file target.
bool addCollisionImages(Corpus& corpus) {
    using nerithcollision::HullPoint;
    std::vector<HullPoint> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    const std::vector<uint16_t> cubeFaces = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                             0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
    const std::vector<HullPoint> pyramid = {{0, 2, 0}, {-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const std::vector<uint16_t> pyramidFaces = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    for (const bool withOctantLists : {true, false}) {
        Bytes image;
        if (!nerithcollision::buildHullImage(cube, cubeFaces, withOctantLists, image))
            return false;
        corpus.add("collision_image_fuzz", prefixed(1, image));
        image.clear();
        if (!nerithcollision::buildHullImage(pyramid, pyramidFaces, withOctantLists, image))
            return false;
        corpus.add("collision_image_fuzz", prefixed(1, image));
    }
    using nerithcollision::makeBvhNode;
    const Bytes mesh = nerithcollision::buildBvhImage({makeBvhNode({1, 1, 1}, {-1, -1, -1}, 2, 1, 0, 0),
                                                       makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 6, 0),
                                                       makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 6, 6)},
                                                      cubeFaces, cube);
    corpus.add("collision_image_fuzz", prefixed(0, mesh));
    corpus.add("collision_image_fuzz", prefixed(4, mesh));

    // Collision files read whole (first byte 0 to 2: shape list, mesh, hull) and the two images
    // through their stream loaders (3: hull, 4: hierarchy).
    Bytes hull;
    if (!nerithcollision::buildHullImage(cube, cubeFaces, false, hull))
        return false;
    const Bytes shapes = nerithcollision::buildCollisionFileImage(
        0, {{0, Bytes(80, 0)}, {1, Bytes(20, 0)}, {3, Bytes(40, 0)}, {7, {}}}, {}, 4);
    corpus.add("collision_file_fuzz", prefixed(0, shapes));
    corpus.add("collision_file_fuzz", prefixed(1, nerithcollision::buildCollisionFileImage(1, {}, mesh)));
    corpus.add("collision_file_fuzz", prefixed(2, nerithcollision::buildCollisionFileImage(2, {}, hull, 8)));
    corpus.add("collision_file_fuzz", prefixed(3, hull));
    corpus.add("collision_file_fuzz", prefixed(4, mesh));
    return true;
}

// Height-field images of a flat and a sloped grid with mixed diagonals, each read from memory and
// through a stream (the first byte's low bit).
bool addHeightFields(Corpus& corpus) {
    nerithcollision::HeightFieldGrid flat;
    flat.cellsX = 2;
    flat.cellsZ = 2;
    flat.heights.assign(9, 0.0f);
    nerithcollision::HeightFieldGrid sloped;
    sloped.cellsX = 4;
    sloped.cellsZ = 3;
    sloped.cellSize = 2.0f;
    for (int z = 0; z <= sloped.cellsZ; ++z)
        for (int x = 0; x <= sloped.cellsX; ++x)
            sloped.heights.push_back(float(x) * 0.5f - float(z));
    for (int cell = 0; cell < sloped.cellsX * sloped.cellsZ; ++cell)
        sloped.flags.push_back(uint8_t(cell % 2));
    for (const nerithcollision::HeightFieldGrid* grid : {&flat, &sloped}) {
        const Bytes image = nerithcollision::buildHeightFieldImage(*grid);
        if (image.empty())
            return false;
        corpus.add("height_field_fuzz", prefixed(0, image));
        corpus.add("height_field_fuzz", prefixed(1, image));
    }
    return true;
}

// Terrain files: a blend-map grid in its oldest and newest versions, one with layer extras and a
// cover terrain.
void addTerrainFiles(Corpus& corpus) {
    for (const char* version : {"0420", "0820"}) {
        terrainfile::TerrainDesc desc = terrainfile::gridTerrain(2);
        desc.version = version;
        corpus.add("terrain_file_fuzz", terrainfile::writeTerrainFile(desc));
    }
    terrainfile::TerrainDesc extras = terrainfile::gridTerrain(4);
    extras.countsFlags = 1;
    corpus.add("terrain_file_fuzz", terrainfile::writeTerrainFile(extras));
    corpus.add("terrain_file_fuzz", terrainfile::writeTerrainFile(terrainfile::gridTerrain(2, 32.0f, true)));
}

// Star files: one star, a small sky, and a header that claims more stars than follow.
void addStarFiles(Corpus& corpus) {
    for (uint32_t count : {1u, 16u}) {
        starfile::StarFileDesc desc;
        desc.stars = starfile::makeSky(count, count);
        corpus.add("star_file_fuzz", starfile::writeStarFile(desc));
    }
    starfile::StarFileDesc claims;
    claims.stars = starfile::makeSky(2, 3);
    claims.countOverride = 3;
    corpus.add("star_file_fuzz", starfile::writeStarFile(claims));
}

// Model and motion images for the skeleton and track views: an eight-byte header with the node
// table's and the bone records' offsets, then a skeleton of three bones, or a motion of three
// tracks (whose skeleton offsets lie outside the image).
void addModelImages(Corpus& corpus) {
    auto put = [](Bytes& image, size_t at, uint32_t value, int bytes) {
        if (image.size() < at + size_t(bytes))
            image.resize(at + size_t(bytes), 0);
        for (int i = 0; i < bytes; ++i)
            image[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    Bytes skeleton(8 + 64 + 3 * 48, 0);
    put(skeleton, 4, 64, 4);
    put(skeleton, 8 + 4, 3, 2); // bones
    put(skeleton, 8 + 6, 3, 2); // node ids
    for (uint32_t i = 0; i < 3; ++i) {
        put(skeleton, 8 + 12 + 2 * i, (i + 2) % 3, 2);
        put(skeleton, 8 + 64 + 48 * i + 12, i == 0 ? 0xFFFFFFFFu : i - 1, 4);
    }
    corpus.add("model_image_fuzz", skeleton);
    Bytes motion(8 + 64 + 16 * 5, 0);
    put(motion, 0, 0xFFFFu, 4);
    put(motion, 4, 0xFFFFu, 4);
    put(motion, 8 + 32, 2, 4); // the list at unit 2 from byte 32
    put(motion, 8 + 64, 3, 2);
    for (uint32_t i = 0; i < 3; ++i) {
        put(motion, 8 + 64 + 4 + 8 * i, i, 4);
        put(motion, 8 + 64 + 8 + 8 * i, 1 + i, 4);
    }
    corpus.add("model_image_fuzz", motion);
}

// Model files of every chunk kind: skeletons and mesh groups over palettes and submeshes (the old
// and the new group heads), matrices, collision and extra records, the three cloth kinds and the
// two further cloth families, hair of the old and the new version, a soft body, and a geometry
// chunk with buffers (which the fuzz target, having no device, refuses at the first buffer).
void addModelFiles(Corpus& corpus) {
    using modelfile::word;
    const auto wordsAt = [](size_t bytes, std::initializer_list<std::pair<size_t, uint32_t>> words) {
        Bytes head(bytes, 0);
        for (const auto& [at, value] : words)
            for (int i = 0; i < 4; ++i)
                head[at + size_t(i)] = uint8_t(value >> (8 * i));
        return head;
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    for (const uint32_t version : {word("1400"), word("4400")}) {
        modelfile::ModelFile file;
        modelfile::Skeleton skeleton;
        skeleton.flags = 2;
        skeleton.first = {0, 1};
        skeleton.second = {0, 0xFFFE, 0xFFFD};
        skeleton.bones.resize(2);
        skeleton.gap = 4;
        modelfile::addSkeleton(file, skeleton);
        modelfile::Geometry geometry;
        geometry.version = version;
        geometry.palettes = {{{0, 0, 0}, {0x80000001u, 0, 0}}, {{1, 0, 0}}};
        geometry.submeshes.resize(2);
        geometry.submeshes[1].words[2] = 1;
        geometry.submeshes[1].ranges = {{0, 1, 2, 3, 4}};
        geometry.parameterSets = {{{"fBW", 0, 4, 1, Bytes(4, 1)}, {"colour", 0, 1, 4, Bytes(16, 2)}}};
        geometry.materials = {modelfile::Material{1, 2, {std::array<uint8_t, 12>{}}}};
        modelfile::MeshGroup group;
        modelfile::MeshEntry entry;
        entry.name = "body";
        entry.submeshes = {0, 1};
        group.lists[0] = {entry, entry};
        modelfile::MeshGroup partner = group;
        partner.kind = 1;
        geometry.meshGroups = {group, partner};
        modelfile::addGeometry(file, geometry);
        corpus.add("model_file_fuzz", modelfile::writeModelFile(file));
    }
    modelfile::ModelFile tables;
    modelfile::addMatrices(tables, {std::array<float, 16>{1.0f}});
    std::array<uint32_t, 24> box{};
    box[4] = box[5] = box[6] = 0x40000000u; // extents 2.0
    box[8] = box[13] = box[18] = 0x3F800000u;
    modelfile::addCollision(tables, {{1, {box}}});
    modelfile::addExtra(tables, {std::array<uint8_t, 48>{0xFF, 0xFF, 0xFF, 0xFF}});
    corpus.add("model_file_fuzz", modelfile::writeModelFile(tables));

    modelfile::ModelFile cloth;
    modelfile::setCount(cloth, 168, 4096);
    modelfile::ClothRecord record;
    record.points = {{0.0f, 1.0f, 0.0f, 1.0f}};
    record.rowStarts = {0};
    const Bytes first = modelfile::clothRecordBytes(cloth, record);
    const Bytes spring = join({wordsAt(80, {{8, 1}, {12, 1}}), Bytes(32, 3), Bytes(4, 0)});
    const Bytes third = join({wordsAt(216, {{4, 2}}), Bytes(32, 0), Bytes(48, 0)});
    modelfile::addBlockChunk(
        cloth, word("ONUN"), word("5200"),
        {modelfile::Block{1, {first}, 0}, modelfile::Block{2, {spring}, 0}, modelfile::Block{3, {third}, 0}});
    modelfile::addBlockChunk(
        cloth, word("SNUN"), word("0100"),
        {modelfile::Block{
            1, {join({wordsAt(192, {{4, 1}, {8, 1}, {24, 2}}), Bytes(52, 0), Bytes(2, 9)})}, 0}});
    modelfile::addBlockChunk(cloth, word("VNUN"), word("0200"),
                             {modelfile::Block{1, {join({wordsAt(100, {{4, 1}}), Bytes(40, 0)})}, 0}});
    corpus.add("model_file_fuzz", modelfile::writeModelFile(cloth));

    for (const uint32_t version : {word("1100"), word("2100")}) {
        modelfile::ModelFile hair;
        modelfile::setCount(hair, 168, 4096);
        const size_t headBytes = version == word("2100") ? 76 : 52;
        const size_t segmentBytes = version == word("2100") ? 44 : 28;
        const Bytes points = wordsAt(24, {{0, 0}, {12, 0x3F800000u}});
        modelfile::addBlockChunk(
            hair, word("RIAH"), version,
            {modelfile::Block{
                1, {join({wordsAt(headBytes, {{4, 1}, {12, 2}}), Bytes(segmentBytes, 0), points})}, 0}});
        corpus.add("model_file_fuzz", modelfile::writeModelFile(hair));
    }

    modelfile::ModelFile soft;
    modelfile::setCount(soft, 168, 4096);
    const Bytes node = join({wordsAt(40, {{36, 1}}), Bytes(8, 1)});
    const Bytes link = {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    const Bytes group = join({wordsAt(8, {{4, 1}}), Bytes(4, 0)});
    modelfile::addBlockChunk(soft, word("TFOS"), word("0100"),
                             {modelfile::Block{1,
                                               {join({wordsAt(104, {{4, 1}, {8, 1}, {12, 1}, {24, 1}}), node,
                                                      link, group, Bytes(12, 7)})},
                                               0}});
    corpus.add("model_file_fuzz", modelfile::writeModelFile(soft));

    modelfile::ModelFile drawable;
    modelfile::Geometry geometry;
    geometry.vertexBuffers = {{12, 0, Bytes(36, 0)}};
    geometry.layouts = {{{0}, {{0, 0, 2, 0, 0, 0}}}};
    geometry.indexBuffers = {{16, 0, {0, 1, 2}}};
    modelfile::addGeometry(drawable, geometry);
    corpus.add("model_file_fuzz", modelfile::writeModelFile(drawable));
}

// Motion files of both formats: a cubic-curve motion with bone, camera and light channels, and a
// packed motion with all three channel kinds over several keys.
void addMotionFiles(Corpus& corpus) {
    modelfile::CurveMotionFile curves;
    curves.duration = 2.0f;
    modelfile::MotionChannel bone{3, vxgl::CMotionData::kKindScaleQuaternionPosition, {}};
    for (int i = 0; i < 10; ++i)
        bone.curves.push_back(modelfile::linearCurve(float(i), float(i + 1), 2.5f));
    modelfile::MotionChannel camera{0, vxgl::CMotionData::kKindCamera, {}};
    for (int i = 0; i < 8; ++i)
        camera.curves.push_back(modelfile::MotionCurve{{{0, 0, 1, float(i)}, {0, 0, -1, 1}}, {1.0f, 2.5f}});
    modelfile::MotionChannel spot{0, vxgl::CMotionData::kKindSpotLight, {}};
    for (int i = 0; i < 18; ++i)
        spot.curves.push_back(modelfile::constantCurve(0.5f, 2.5f));
    curves.objects = {{bone}, {camera, spot}};
    corpus.add("motion_file_fuzz", modelfile::writeCurveMotion(curves));

    modelfile::PackedMotionFile packed;
    packed.mode = 1;
    for (uint32_t b = 0; b < 3; ++b) {
        modelfile::PackedBone entry{b, {}};
        for (uint16_t kind = 0; kind < 3; ++kind)
            entry.channels.push_back(modelfile::PackedChannel{
                kind, {0, 10}, {modelfile::linearKey({0, 0, 0}, {1, 2, 3}), modelfile::constantKey(1, 2, 3)}});
        packed.bones.push_back(entry);
    }
    corpus.add("motion_file_fuzz", modelfile::writePackedMotion(packed));
}

// A shape file of two parts (two small target models, a gap, and a part without targets), and a
// face sequence with keys on two tracks.
void addShapeAndFaceFiles(Corpus& corpus) {
    modelfile::Geometry geometry;
    geometry.vertexBuffers = {{12, 1, Bytes(36, 0)}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}};
    geometry.layouts = {layout};
    modelfile::ModelFile target;
    modelfile::addGeometry(target, geometry);
    modelfile::ShapeFile shape;
    modelfile::ShapePart part;
    part.targets = {modelfile::writeModelFile(target), modelfile::writeModelFile(target)};
    part.gap = 8;
    shape.parts = {part, modelfile::ShapePart{}};
    corpus.add("shape_file_fuzz", modelfile::writeShapeFile(shape));

    modelfile::FaceSequenceFile face;
    face.tracks[0] = {{1, 127, 0}, {0, 64, 10}, {1, 127, 5}};
    face.tracks[2] = {{0, 30, 0}, {1, 0, 0}};
    face.baseTargets = {0, 0, 1};
    corpus.add("face_sequence_fuzz", modelfile::writeFaceSequence(face));

    modelfile::OccluderFile occluder;
    occluder.quads = {modelfile::makeWallQuad(-2, 2, -2, 2, 0), modelfile::makeWallQuad(-1, 1, -1, 1, -4)};
    corpus.add("occluder_file_fuzz", modelfile::writeOccluderFile(occluder));
    occluder.truncate = 20;
    corpus.add("occluder_file_fuzz", modelfile::writeOccluderFile(occluder));
}

// GPU program containers (first byte 0: the bytes as they are): every compiled built-in program
// (version 2, code and reflection) and two reflection-only ones, a vertex and a hull program
// (version 1).
void addGpuPrograms(Corpus& corpus) {
    for (const shaderprograms::Program& program : shaderprograms::programs())
        corpus.add("gpu_program_fuzz", prefixed(0, Bytes(program.bytes, program.bytes + program.size)));
    corpus.add("gpu_program_fuzz",
               prefixed(0, platform::gpu::ProgramBuilder(0)
                               .constantBuffer("Params", 32, 0)
                               .variable("vScale", 0, 16)
                               .variable("vOffsets", 16, 16, 2)
                               .input("POSITION", 0, 0)
                               .systemValueInput("SV_InstanceID", platform::gpu::kSystemValueInstanceId, 1)
                               .build()));
    corpus.add("gpu_program_fuzz", prefixed(0, platform::gpu::ProgramBuilder(1)
                                                   .controlPoints(3, 3)
                                                   .resource("tex", platform::gpu::kInputTexture, 2)
                                                   .build()));
}

// Texture files from the writer: a 2D texture with mips, a cube map, a 2D array with attributes
// and an old version without the attribute block; first byte 0x00 loads in one pass, 0x80 in two
// passes, 0x42 drops a level and limits the size.
void addTextureFiles(Corpus& corpus) {
    texfile::Texture plain;
    plain.log2Width = 3;
    plain.log2Height = 2;
    plain.mipCount = 4;
    plain.data = texfile::patternData(plain, 1);
    texfile::Texture cube;
    cube.kind = 1;
    cube.log2Width = 2;
    cube.mipCount = 2;
    cube.extension = true;
    cube.data = texfile::patternData(cube, 2);
    texfile::Texture array;
    array.kind = 3;
    array.code = 6;
    array.log2Width = 3;
    array.log2Height = 3;
    array.mipCount = 3;
    array.extension = true;
    array.elementCount = 2;
    array.srgb = true;
    array.attributes = {{1, {0x3F800000}}, {7, {}}};
    array.data = texfile::patternData(array, 3);
    texfile::File current;
    current.textures = {plain, cube, array};
    texfile::File old;
    old.version = texfile::kVersion0400;
    old.textures = {plain};
    for (const texfile::File& file : {current, old})
        for (uint8_t first : {uint8_t(0x00), uint8_t(0x80), uint8_t(0x42)})
            corpus.add("texture_file_fuzz", prefixed(first, texfile::writeTextureFile(file)));
}

// A font set from the writer: two fonts, glyphs in both bitmap encodings and without pixels, two
// palettes; the loader then reads past its header and table checks.
void addFontsets(Corpus& corpus) {
    fontsetfile::Glyph packed;
    packed.width = 3;
    packed.height = 2;
    packed.top = 2;
    packed.advance = 4;
    packed.encoding = fontsetfile::kPacked;
    packed.pixels = {1, 2, 3, 4, 5, 6};
    fontsetfile::Glyph runs = packed;
    runs.encoding = fontsetfile::kRunLength;
    fontsetfile::Glyph blank;
    blank.advance = 5;
    fontsetfile::File file;
    file.fonts.push_back({{blank, packed, runs}, {{u'A', 1}, {u'\u3042', 2}}, 0});
    file.fonts.push_back({{runs}, {}, 0});
    file.palettes = {fontsetfile::whiteRamp(), fontsetfile::blackRamp()};
    corpus.add("text_convert_fuzz", fontsetfile::writeFontset(file));
}

// Post-effect packages from the writer in both versions: the demo set's three, and one with a
// hidden parameter, an annotation, container targets, an input and a second technique.
void addPostEffectPackages(Corpus& corpus) {
    posteffectfile::PackageDesc rich = posteffectfile::colorCorrectionPackage();
    const uint32_t hidden = uint32_t(rich.parameters.size());
    rich.parameters.push_back({"g_fHidden", "HIDDEN", 1, 0, false, 0, posteffectfile::floatBytes({2.0f})});
    rich.annotations.push_back({{"UIName", "", "Range"}, {1, 2, 3}});
    rich.renderTargets.push_back({2, 64, 32, 0.0f, 0.0f, 1, 0, 1});
    rich.textures.push_back({"texWork", "", 4, 1});
    rich.textures.push_back({"texInput", "", 5, -1});
    rich.samplers.push_back({"sWork", "", 1});
    posteffectfile::Pass once;
    once.name = "Once";
    once.functor = "PostEffectFunctorOnce";
    once.parameters = {1, hidden};
    once.samplers = {0, 1};
    once.samplingParameter = 0;
    rich.techniques.push_back({"Second", {once, posteffectfile::Pass{}}});
    for (const char* version : {"4100", "3100"}) {
        for (posteffectfile::PackageDesc desc :
             {posteffectfile::basePackage(), posteffectfile::colorCorrectionPackage(), posteffectfile::lensPackage(),
              rich}) {
            desc.version = version;
            corpus.add("post_effect_package_fuzz", posteffectfile::writePackage(desc));
        }
    }
}

// BRDF atlas blocks: three named records with a small texture, the same without names, and one
// with a name block that lacks its last NUL. The first byte asks for names when bit 0 is set.
void addBrdfAtlases(Corpus& corpus) {
    texfile::File texture;
    texture.textures.push_back(texfile::makeRgbaTexture(Bytes(4 * 4 * 4, 0x40), 4, 4, false));
    shaderfile::BrdfAtlasDesc desc;
    desc.records.resize(3);
    desc.names = {"a", "bb", "c"};
    desc.texture = texfile::writeTextureFile(texture);
    const Bytes named = shaderfile::writeBrdfAtlas(desc);
    Bytes unterminated = named;
    unterminated[32 + 3 * 96 + 6] = 'z';
    desc.names.clear();
    for (const Bytes& atlas : {named, unterminated, shaderfile::writeBrdfAtlas(desc)})
        for (uint8_t first : {uint8_t(0), uint8_t(1)})
            corpus.add("brdf_atlas_fuzz", prefixed(first, atlas));
}

// Cloud particle atlases: a 2 x 2 grid on a small texture, the same with three cells cut short,
// with another version, and with a count far past the file.
void addCloudAtlases(Corpus& corpus) {
    texfile::File texture;
    texture.textures.push_back(texfile::makeRgbaTexture(Bytes(4 * 4 * 4, 0x80), 4, 4, false));
    texfile::CloudAtlasFile atlas;
    atlas.cells = texfile::gridCells(2, 2, 1);
    atlas.texture = texfile::writeTextureFile(texture);
    corpus.add("cloud_atlas_fuzz", texfile::writeCloudAtlasFile(atlas));
    Bytes cut = texfile::writeCloudAtlasFile(atlas);
    cut.resize(16 + 32 * 2 + 16);
    corpus.add("cloud_atlas_fuzz", cut);
    texfile::CloudAtlasFile old = atlas;
    old.version = 0x30303130;
    corpus.add("cloud_atlas_fuzz", texfile::writeCloudAtlasFile(old));
    texfile::CloudAtlasFile huge = atlas;
    huge.count = 0x08000000;
    corpus.add("cloud_atlas_fuzz", texfile::writeCloudAtlasFile(huge));
}

// Shader files from the writer in each layout: two passes sharing a texture-slot block, two light
// configurations, programs of three stages, an accessory record and parameter defaults.
void addShaderFiles(Corpus& corpus) {
    for (const char* version : {"1000", "2000", "3000", "7110"}) {
        shaderfile::ShaderFileDesc desc;
        desc.version = version;
        desc.passCount = 2;
        desc.states[0].push_back(shaderfile::wordRecord({0, 1}));
        desc.states[0].push_back(shaderfile::wordRecord({0, 2}));
        desc.parameterSetSize = 16;
        desc.parameterSets.assign(2, Bytes(16, 1));
        desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor"}));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
        if (std::string(version) != "7110")
            desc.programs[4].push_back(shaderfile::programContainer(4));
        desc.blocks.push_back({1, {{1, 2, 0, 0, "sStage0"}, {9, 0, 0x41, 1, "sNormal"}}});
        for (int i = 0; i < 8; ++i)
            desc.techniques.push_back({0, 0, -1, -1, int16_t(std::string(version) == "7110" ? -1 : 0), -1, 0});
        desc.accessories.push_back({"fog", 2, {{7, 1}}});
        desc.hasDefaults = true;
        desc.defaults.push_back({"vColor", 0, 4, 1, {1, 2, 3, 4}});
        corpus.add("shader_file_fuzz", shaderfile::writeShaderFile(desc));
    }
    // General sections: rows of every type, arrays with and without areas, texture items.
    shaderfile::ShaderFileDesc general;
    general.programs[0].push_back(shaderfile::programContainer(0));
    general.techniques.push_back({0, -1, -1, -1, -1, -1, -1});
    general.hasDefaults = true;
    general.defaults = {{"fOne", 0, 1, 0, {0.5f}},       {"vArr", 2, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
                        {"nQuad", 0, 5, 4, {1, 2, 3, 4}}, {"mOne", 0, 7, 0, {1, 2, 3, 4}},
                        {"hidden", 8, 1, 0, {}},         {"bWide", 0, 6, 6, {1, 0, 1, 0, 1, 0}}};
    general.textureItems = {{"albedo", 1, 21, 6, 0, -1}, {"fixed", 0x101, 22, 0, 0, 3}};
    for (const char* version : {"4000", "5000"}) {
        general.defaultsVersion = version;
        corpus.add("general_section_fuzz", shaderfile::writeShaderFile(general));
    }
    // Multi-BRDF materials: an atlas block of two named records after the tables, and the same
    // block with its name block cut short of its last NUL.
    shaderfile::ShaderFileDesc brdf;
    brdf.programs[0].push_back(shaderfile::programContainer(0));
    brdf.programs[1].push_back(shaderfile::programContainer(1, {"MBOff", "MBSiz"}));
    brdf.blocks.push_back({1, {{130, 0, 1, 8, "sBrdfAtlas"}}});
    brdf.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    shaderfile::BrdfAtlasDesc atlas;
    atlas.records.resize(2);
    atlas.names = {"cloth", "metal"};
    texfile::File atlasTexture;
    atlasTexture.textures.push_back(texfile::makeRgbaTexture(Bytes(4 * 4 * 4, 0x60), 4, 4, false));
    atlas.texture = texfile::writeTextureFile(atlasTexture);
    brdf.brdfAtlas = shaderfile::writeBrdfAtlas(atlas);
    corpus.add("shader_file_fuzz", shaderfile::writeShaderFile(brdf));
    brdf.brdfAtlas[32 + 2 * 96 + 11] = 'z';
    corpus.add("shader_file_fuzz", shaderfile::writeShaderFile(brdf));
    // Scene files: an empty one, entries of a plain and a shadow type, and of water and skin.
    shaderfile::SceneFileDesc scene;
    corpus.add("scene_file_fuzz", shaderfile::writeSceneFile(scene));
    scene.mapperKind = 6;
    scene.flags = 3;
    scene.entries = {{3, "STD-body", shaderfile::writeShaderFile(general)}, {4, "SMLEAF", shaderfile::writeShaderFile(general)}};
    corpus.add("scene_file_fuzz", shaderfile::writeSceneFile(scene));
    // Water and skin surfaces: the water's depth-range table and the skin's blur set-up.
    scene.entries = {{1, "CWATER", shaderfile::writeShaderFile(general)}, {2, "SKN", shaderfile::writeShaderFile(general)}};
    corpus.add("scene_file_fuzz", shaderfile::writeSceneFile(scene));
    // Video stream sets: an empty table, a one-entry set naming a file, and two streams with data.
    corpus.add("video_streamset_fuzz", videoset::writeVideoStreamset({}, {}));
    corpus.add("video_streamset_fuzz", videoset::writeVideoStreamset({0}, {}));
    corpus.add("video_streamset_fuzz", videoset::writeVideoStreamset({0, 5000}, {1, 2, 3, 4, 5, 6, 7, 8}));
}

// Texts people write: input scripts in the form the run documents, and regular expressions of the
// string library (the pattern's line, then the subject).
void addWrittenTexts(Corpus& corpus) {
    for (const char* script : {"420 SPACE\n424\n",
                               "# title, then the menu\n60 ENTER\n62\n70 DOWN_ARROW PAD2 Y=-128\n80 POV=9000 RX=127\n"})
        corpus.add("input_script_fuzz", bytesOf(script));
    for (const char* expression : {"[a-z]+\nhello world", "^(\\d+)\\.(\\d*)$\n3.25", "a|b*c?\nabbbc",
                                   "\\w+\\s\\W\n  foo !bar", "(x(y)z)+\nxyzxyz"})
        corpus.add("regexp_fuzz", bytesOf(expression));
    // Rich texts: the first byte picks tags on or off, breaks and alignment; the rest is the text.
    for (const char* text : {"\x01<CLRE>Hit<CLNR>!", "\x03[ff0000]A<#00ff80>B<IM03><RG>^00\\nC",
                             "\x55" "AAAAAAAAAA.BBBBBBBBBB<CR>\xE3\x81\x82\xE3\x80\x81\xEF\xBD\x9E",
                             "\xC0\\x\\n12%\xE2\x88\x92"})
        corpus.add("rich_text_fuzz", bytesOf(text));
}

// Small wave banks from the bank writer: a PCM bank and one with names, stored record sizes and
// an ADPCM wave, each as bare payloads and as whole files (top bit of the first byte).
void addWaveBanks(Corpus& corpus) {
    for (int kind = 0; kind < 2; ++kind) {
        soundbank::BankSpec spec;
        spec.names = kind == 1;
        for (int s = 0; s < 3; ++s) {
            soundbank::SoundSpec sound;
            sound.name = "seed" + std::to_string(s);
            sound.flags = uint16_t(kind == 1 ? 0x4021 : 0x0001);
            sound.instanceLimit = 2;
            soundbank::WaveSpec wave;
            wave.samples.assign(600, int16_t(100 * s));
            wave.adpcm = kind == 1 && s == 2;
            wave.flags = 0x01;
            wave.loopStart = 100;
            sound.waves.push_back(wave);
            sound.waves.push_back(wave);
            spec.sounds.push_back(sound);
        }
        soundbank::BuiltBank bank;
        std::string error;
        if (!soundbank::buildWaveBank(spec, &bank, &error))
            continue;
        for (bool files : {false, true}) {
            const Bytes header = files ? soundbank::wrapHeaderFile(bank.header) : bank.header;
            const Bytes data = files ? soundbank::wrapDataFile(bank.data) : bank.data;
            Bytes seed{uint8_t((files ? 0x80 : 0) | (header.size() >> 8)), uint8_t(header.size())};
            seed.insert(seed.end(), header.begin(), header.end());
            seed.insert(seed.end(), data.begin(), data.end());
            corpus.add("wave_bank_fuzz", seed);
            if (files) {
                seed[0] = uint8_t(header.size() >> 8);
                corpus.add("bank_file_fuzz", std::move(seed));
            }
        }
    }
}

// Streams of every reader: WAV with and without a loop, VOVS and bare Ogg with a loop comment.
void addStreams(Corpus& corpus) {
    const std::vector<int16_t> tone = soundstream::makeTone(4800, 2, 48000);
    soundstream::WavSpec wav;
    wav.data = soundstream::pcmBytes(tone);
    corpus.add("stream_reader_fuzz", soundstream::buildWav(wav));
    wav.hasLoop = true;
    wav.loopStart = 1000;
    wav.loopEnd = 3999;
    corpus.add("stream_reader_fuzz", soundstream::buildWav(wav));
    soundstream::VorbisSpec vorbis;
    vorbis.comments = {"LOOP=2400"};
    Bytes ogg;
    std::string error;
    if (!soundstream::encodeVorbis(vorbis, tone, &ogg, &error))
        return;
    corpus.add("stream_reader_fuzz", ogg);
    soundstream::VovsSpec vovs;
    vovs.loopStart = 1200;
    vovs.flags = VXSL_VOVS_TRACKS;
    vovs.trackCount = 1;
    corpus.add("stream_reader_fuzz", soundstream::buildVovs(vovs, ogg));
    corpus.add("stream_set_fuzz", soundstream::buildStreamSet({soundstream::buildWav(wav), soundstream::buildVovs(vovs, ogg)}));
    soundstream::XwmaSpec xwma;
    xwma.packetBytes = 64;
    xwma.decodedCumulative = soundstream::xwmaTable({100, 120, 80, 90}, 2);
    corpus.add("stream_reader_fuzz", soundstream::buildXwma(xwma));
    xwma.extensible = true;
    xwma.formatTag = 0x162;
    corpus.add("stream_reader_fuzz", soundstream::buildXwma(xwma));
}


// TGA images from the writer: each kind, plain and run-length, in two pixel orders, one with an
// identification field; the first byte picks the output format and the row padding.
void addTgaImages(Corpus& corpus) {
    struct Kind {
        uint8_t type, depth, entryBits;
    };
    const Kind kinds[] = {{2, 32, 0}, {2, 24, 0}, {3, 8, 0}, {3, 16, 0}, {1, 8, 24}, {1, 16, 32}};
    uint8_t first = 0;
    for (const Kind& kind : kinds)
        for (const bool runLength : {false, true}) {
            tgawriter::TgaImage image;
            image.width = 9;
            image.height = 5;
            image.imageType = uint8_t(kind.type | (runLength ? 8 : 0));
            image.pixelDepth = kind.depth;
            image.descriptor = runLength ? 0x20 : 0x10;
            image.colorMapEntryBits = kind.entryBits;
            image.colorMap.assign(size_t(kind.entryBits / 8) * 6, 0x40);
            image.identification = runLength ? "" : "seed";
            for (int i = 0; i < 9 * 5 * (kind.depth / 8); ++i)
                image.pixels.push_back(uint8_t(kind.type == 1 ? (i / 4) % 6 : (i / 7) * 13));
            corpus.add("tga_reader_fuzz", prefixed(first++, tgawriter::writeTga(image)));
        }
}

// Environment sections: a whole written section, and a short head whose odd first byte makes the
// target repeat it up to the size of a section.
void addEnvironmentTables(Corpus& corpus) {
    auto set = std::make_unique<nerithenv::EnvironmentPresetSet>();
    for (int32_t p = 0; p < ambrix::kEnvPresets; ++p) {
        ambrix::EnvData& preset = set->presets[p / ambrix::kEnvTimesOfDay][p % ambrix::kEnvTimesOfDay];
        preset.fog.start = 500.0f * float(p + 1);
        preset.parallelLights[0].elevation = float(p * 4);
        preset.ambientLight.extension = p % 3;
        preset.indirectChara.rimParams[15].rmMode = p;
    }
    const Bytes section = nerithenv::writeEnvironmentSection(*set);
    corpus.add("environment_table_fuzz", section);
    Bytes head(section.begin(), section.begin() + 4096);
    head[0] |= 1;
    corpus.add("environment_table_fuzz", head);
}

// Particle records from the writer (first byte even: from memory, odd: from a stream), with every
// list filled, warm-up steps and an exponential fade; and expressions of every result kind (first
// byte the kind) with selections, links, pointers and registers.
void addParticleSeeds(Corpus& corpus) {
    particlefile::ParticleBlock block;
    particlefile::EmitterDesc sphere;
    sphere.rate = 60.0f;
    sphere.shapeKind = 0;
    sphere.targets = {0};
    block.emitters = {particlefile::makeEmitter(sphere), particlefile::makeEmitter({})};
    block.generators = {particlefile::makeSpawner(0, 0, 2.0f)};
    block.nodes = {particlefile::makeNode(0, 0x20), particlefile::makeNode(10, 0x200, 32)};
    // A field set: a point leaf, a weighted uniform leaf in a sphere region and a nested group
    // that follows a matrix locator.
    auto fieldLeaf = [](int32_t kind, std::vector<float> values) {
        particlefile::FieldNodeDesc leaf;
        leaf.kind = kind;
        leaf.values = std::move(values);
        return leaf;
    };
    particlefile::FieldNodeDesc point = fieldLeaf(vxgl::FIELD_POINT, {0, 0, 0, 1, 1, 2});
    particlefile::FieldNodeDesc weighted = fieldLeaf(vxgl::FIELD_WEIGHTED + vxgl::FIELD_UNIFORM, {1, 0, 0, 0});
    weighted.region = Bytes(96, 0);
    weighted.region[4] = uint8_t(vxgl::REGION_SPHERE);
    weighted.region[64 + 18] = 0x80; // falloff radius 1.0f
    weighted.region[64 + 19] = 0x3F;
    particlefile::FieldNodeDesc inner;
    inner.children = {fieldLeaf(vxgl::FIELD_VORTEX, {0, 0, 0, 0, 0, 1, 0, 0, 0.01f, 1})};
    inner.locator = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    particlefile::FieldNodeDesc set;
    set.children = {point, weighted, inner};
    set.owned = true;
    block.fieldSets = {particlefile::makeFieldNode(set)};
    block.warmUpSteps = 3;
    block.warmUpStep = 0.1f;
    const Bytes record = particlefile::buildParticleRecord(block);
    corpus.add("particle_record_fuzz", prefixed(0, record));
    corpus.add("particle_record_fuzz", prefixed(1, record));
    block.fadeMode = 2;
    block.nodes.clear();
    corpus.add("particle_record_fuzz", prefixed(0, particlefile::buildParticleRecord(block)));

    // Effect files of two containers (first byte even: kept whole, odd: from a stream), and one
    // without containers.
    effectfile::EffectFile file;
    file.containers.resize(2);
    file.containers[0].records = {record, record};
    file.containers[1].records = {record};
    const Bytes image = effectfile::buildEffectFile(file);
    corpus.add("effect_file_fuzz", prefixed(0, image));
    corpus.add("effect_file_fuzz", prefixed(1, image));
    corpus.add("effect_file_fuzz", prefixed(0, effectfile::buildEffectFile(effectfile::EffectFile{})));

    // Effect mesh files: two meshes with two entries, one 32-bit-index mesh alone, and the
    // demo data's quad.
    effectfile::EffectMeshFile meshFile;
    meshFile.meshes = {effectfile::makeTriangleMesh(1), effectfile::makeTriangleMesh(3)};
    meshFile.entries = {effectfile::EffectMeshEntry{1, 3, {1, 2}, 0, 0}, effectfile::EffectMeshEntry{0, 2, {}, 1, 2}};
    for (const effectfile::EffectMeshFile& seed :
         {meshFile, effectfile::EffectMeshFile{0, {effectfile::makeTriangleMesh(2)}, {}},
          effectfile::EffectMeshFile{0, {effectfile::makeQuadMesh()}, {effectfile::EffectMeshEntry{0, 6, {}, 0, 0}}}}) {
        Bytes image;
        effectfile::writeEffectMeshFile(seed, image);
        corpus.add("effect_mesh_fuzz", image);
    }

    // A value list with an entry of every payload form: vector, matrix, compound, array, plain.
    Bytes compound(8, 0);
    compound[4] = 2 | 4;
    compound.resize(8 + 64 + 16, 3);
    Bytes array(8, 0);
    array[4] = 12;
    array[6] = 3;
    array.resize(8 + 12, 4);
    const Bytes list = effectfile::buildValueList(
        {{2, 1, 0, Bytes(16, 1)}, {3, 2, 0, Bytes(64, 2)}, {5, 3, 0, compound}, {6, 4, 0, array}, {9, 5, 7, {}}});
    corpus.add("effect_value_fuzz", list);

    auto expression = [&corpus](vxgl::ExprKind kind, const particlefile::ExprWords& words) {
        corpus.add("particle_expression_fuzz", prefixed(uint8_t(kind), words.bytes()));
    };
    particlefile::ExprWords select;
    select.op(vxgl::SCALAR_SELECT).op(vxgl::SCALAR_FIELD).u(0).u(1);
    size_t length = select.hole();
    select.f(1.0f);
    size_t segment = select.hole();
    select.op(vxgl::SCALAR_WAVE).op(vxgl::SCALAR_FIELD).u(4).f(2.0f).u(3).f(1.0f).f(0.5f);
    select.close(segment);
    select.op(vxgl::SCALAR_IN_RELATIVE).u(72).op(vxgl::SCALAR_FIELD).u(0);
    select.close(length);
    expression(vxgl::ExprKind::Scalar, select);
    particlefile::ExprWords vector;
    vector.op(vxgl::VECTOR_AFTER_ACTION).op(vxgl::ACTION_STORE_VECTOR1).op(vxgl::VECTOR_FROM_OBJECT);
    vector.op(vxgl::REF_POINTER).u(64);
    vector.op(vxgl::VECTOR_ROTATE).op(vxgl::VECTOR_REGISTER0 + 1).op(vxgl::VECTOR_CONST);
    size_t axis = vector.hole();
    vector.op(vxgl::ANGLE_RADIANS).op(vxgl::SCALAR_FIELD).u(8);
    vector.placeConstant(axis, {0.0f, 1.0f, 0.0f, 0.0f});
    expression(vxgl::ExprKind::Vector, vector);
    particlefile::ExprWords matrix;
    matrix.op(vxgl::MATRIX_MUL).op(vxgl::MATRIX_ROWS);
    for (int row = 0; row < 4; ++row)
        matrix.op(vxgl::VECTOR_COPY).op(vxgl::VECTOR_FIELD).u(16 * uint32_t(row));
    matrix.op(vxgl::MATRIX_IN_POINTER).u(64).op(vxgl::MATRIX_INVERSE).op(vxgl::MATRIX_IDENTITY);
    expression(vxgl::ExprKind::Matrix, matrix);
}

// Layout files from the writer: the demo set's layouts, and one of every pane kind with stages,
// frame lists, text, curves, groups and tags in the newest form, the old-header form and the oldest
// form with a framework section; first bytes known length and growable (0x81) or fixed (0x80).
void addLayoutFiles(Corpus& corpus) {
    demodata::DemoDataSet set;
    demodata::writeDemoLayouts(set);
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        if (contains(entry.input.name, "res_en"))
            corpus.add("layout_file_reader_fuzz", prefixed(0x81, entry.input.data));
    layoutfile::Layout layout;
    layout.textures = {{"bg.tga", 0}, {"icons.tga", 1}};
    layoutfile::Pane root;
    root.name = "Root";
    layoutfile::Pane picture;
    picture.name = "Pic_a";
    picture.kind = layoutfile::kPicture;
    picture.parent = 0;
    picture.stages[0] = {layoutfile::Stage{0, 1, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {1, 0}}};
    layoutfile::Pane text;
    text.name = "Txt_a";
    text.kind = layoutfile::kTextBox;
    text.parent = 0;
    text.hasText = true;
    text.text = u"Seed";
    text.textSettings.scrollEnabled = 1;
    text.textSettings.secondControlEnabled = 1;
    layoutfile::Pane window;
    window.name = "Win_a";
    window.kind = layoutfile::kWindow;
    window.parent = 0;
    window.stages[5] = {layoutfile::Stage{}};
    layout.panes = {root, picture, text, window};
    layoutfile::Curve curve;
    curve.pane = 1;
    curve.keys = {{0.0, 0, 0, 0, 0, 1.0, 1.0, 3}, {5.0, 1, 1, -1, -1, 2.0, 2.0, 2}};
    layout.curves = {curve};
    layout.groups = {{"G_a", {1, 2}}};
    layoutfile::Tag tag;
    tag.name = "Tag_a";
    tag.endFrame = 5;
    tag.groups = {0};
    layout.tags = {tag};
    for (const char* version : {"8300", "0300", "4200"}) {
        layout.version = version;
        layout.framework = version[0] == '4' ? layoutfile::FrameworkSection::AfterLayout : layoutfile::FrameworkSection::None;
        layout.spriteSheet = Bytes(16, 0x5A);
        std::string error;
        const Bytes bytes = layoutfile::writeLayout(layout, &error);
        corpus.add("layout_file_reader_fuzz", prefixed(0x81, bytes));
        corpus.add("layout_file_reader_fuzz", prefixed(0x80, bytes));
    }
}

// Sprite sheets from the writer: every version, codes of every pixel layout, a no-texture entry and
// blocks in reverse order; first bytes pick base 0 by index (0x00), base 5 by name (0x15).
void addSpriteSheets(Corpus& corpus) {
    for (const char* version : {"1100", "2100", "3100"}) {
        spritesheet::Sheet sheet;
        sheet.version = version;
        sheet.entries.push_back(spritesheet::solidEntry("cmn_a", 4, 4, 0xFF0000FFu));
        spritesheet::Entry block;
        block.name = "cmn_block";
        block.code = 1;
        block.width = 8;
        block.height = 8;
        block.rowBytes = 16;
        block.pixels.assign(32, 0x3C);
        sheet.entries.push_back(block);
        spritesheet::Entry piece = block;
        piece.name = "cmn_piece";
        piece.code = 4;
        sheet.entries.push_back(piece);
        spritesheet::Entry none = spritesheet::solidEntry("cmn_none", 1, 1, 0);
        none.noTexture = true;
        sheet.entries.push_back(none);
        sheet.reverseBlocks = version[0] == '3';
        std::string error;
        const Bytes bytes = spritesheet::writeSheet(sheet, &error);
        corpus.add("vslt_reader_fuzz", prefixed(0x00, bytes));
        corpus.add("vslt_reader_fuzz", prefixed(0x15, bytes));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nerith-fuzzseeds <folder>\n");
        return 2;
    }
    std::string error;
    if (!toolfiles::checkOutputFolder(argv[1], &error))
        return toolfiles::fail("nerith-fuzzseeds", error);
    Corpus corpus;
    std::vector<Bytes> texts;
    if (!addCoreTables(corpus) || !addPeripheralTables(corpus) || !addMenuTables(corpus) || !addChannelTables(corpus) ||
        !addDemoSetFiles(corpus, texts) ||
        texts.empty() || !addCodecSeeds(corpus, texts) || !addPackArchives(corpus, texts) ||
        !addBlockStreams(corpus, texts.front()) || !addContainers(corpus) || !addSaveArchives(corpus) ||
        !addCollisionImages(corpus) || !addHeightFields(corpus)) {
        std::fprintf(stderr, "nerith-fuzzseeds: a writer failed\n");
        return 1;
    }
    addWrittenTexts(corpus);
    addGpuPrograms(corpus);
    addBattleStageSettings(corpus);
    addTextureFiles(corpus);
    addTerrainFiles(corpus);
    addStarFiles(corpus);
    addFontsets(corpus);
    addTgaImages(corpus);
    addShaderFiles(corpus);
    addBrdfAtlases(corpus);
    addCloudAtlases(corpus);
    addPostEffectPackages(corpus);
    addModelImages(corpus);
    addModelFiles(corpus);
    addMotionFiles(corpus);
    addShapeAndFaceFiles(corpus);
    addWaveBanks(corpus);
    addStreams(corpus);
    addEnvironmentTables(corpus);
    addParticleSeeds(corpus);
    addLayoutFiles(corpus);
    addSpriteSheets(corpus);
    addFieldLights(corpus);
    if (!corpus.write(argv[1]))
        return 1;
    std::printf("nerith-fuzzseeds: %zu seeds written to %s\n", corpus.count(), argv[1]);
    return 0;
}
