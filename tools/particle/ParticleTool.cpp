// nerith-particle: particle effect records from their text form and back.
//   nerith-particle asm <in.txt> <out.prec>
//   nerith-particle dis <in.prec>
//   nerith-particle expr <in.txt> <out.words>
//   nerith-particle demo <out.prec>
#include "ParticleWriter.h"
#include "ToolFiles.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTool = "nerith-particle";
// 64 MiB, the size limit handed to the reader for all input files.
constexpr uint64_t kMaxInputBytes = 64u << 20;

int usage() {
    std::cerr << "usage: nerith-particle asm <in.txt> <out.prec>\n"
                 "       nerith-particle dis <in.prec>\n"
                 "       nerith-particle expr <in.txt> <out.words>\n"
                 "       nerith-particle demo <out.prec>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Each command takes at least one path, so argv[1] and argv[2] can be used freely after this.
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::vector<uint8_t> bytes;
    std::string error;
    // Handled ahead of the others because it reads no input: argv[2] is its output path, not a
    // file to load.
    if (command == "demo") {
        if (argc != 3)
            return usage();
        if (!toolfiles::writeOutputFile(argv[2], particlefile::buildParticleRecord(particlefile::demoParticleBlock()), &error))
            return toolfiles::fail(kTool, error);
        return 0;
    }
    const bool writes = command == "asm" || command == "expr";
    // The last clause turns away unknown commands, so past this point the command is asm, expr or
    // dis, with its paths present.
    if ((writes && argc != 4) || (command == "dis" && argc != 3) || (!writes && command != "dis"))
        return usage();
    if (!toolfiles::readInputFile(argv[2], kMaxInputBytes, bytes, &error))
        return toolfiles::fail(kTool, error);
    if (command == "asm") {
        particlefile::ParticleBlock block;
        // The assembler's messages carry a line number; the input path is put in front so they
        // read as path, line, reason.
        if (!particlefile::assembleParticleBlock(std::string(bytes.begin(), bytes.end()), &block, &error))
            return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
        if (!toolfiles::writeOutputFile(argv[3], particlefile::buildParticleRecord(block), &error))
            return toolfiles::fail(kTool, error);
        return 0;
    }
    if (command == "expr") {
        particlefile::ExprWords words;
        if (!particlefile::assembleExpression(std::string(bytes.begin(), bytes.end()), &words, &error))
            return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
        // The words go out bare, with no record or block header around them.
        if (!toolfiles::writeOutputFile(argv[3], words.bytes(), &error))
            return toolfiles::fail(kTool, error);
        return 0;
    }
    std::string text;
    // Only dis gets this far. Its text is printed after the whole record has been decoded, so a
    // bad record leaves no partial listing on the output.
    if (!particlefile::disassembleParticleRecord(bytes, &text, &error))
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
    std::cout << text << std::flush;
    return 0;
}
