// nerith-doc-blocks: compares the marked blocks of the documentation with what a run printed, or
// writes the run's lines into them. A block is marked where it stands, in any of the files given:
//
//     <!-- run output: NAME -->
//
//         nerith: a line as the run prints it
//
//     <!-- end of run output -->
//
// Its lines are those of an indented code block (four spaces, which are not compared); blank lines
// at its edges are not compared either. In a block's line the word N stands for any number the run
// printed there (-27.5, 365) and <Documents> for any path, so a line whose figures follow the
// machine's clock can still be quoted.
//
// Usage: nerith-doc-blocks check|update NAME <run output file> <documentation file>...
//   check   every block NAME must hold the run's lines, all of them and in their order; a file
//           without the block is fine, but one of the files must have it. Status 1 names the
//           first line that differs.
//   update  writes the run's lines into every block NAME, keeping a block's line where it still
//           matches (so its N and <Documents> stay).
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kBeginPrefix = "<!-- run output: ";
constexpr const char* kBeginSuffix = " -->";
constexpr const char* kEnd = "<!-- end of run output -->";
constexpr const char* kIndent = "    ";

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return true;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << '\n';
    return bool(out);
}

// The block line as a pattern of the whole run line.
std::regex patternOf(const std::string& quoted) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const std::string escaped = std::regex_replace(quoted, special, R"(\$&)");
    std::string pattern = std::regex_replace(escaped, std::regex(R"(\bN\b)"), R"(-?[0-9]+(\.[0-9]+)?)");
    pattern = std::regex_replace(pattern, std::regex("<Documents>"), ".+");
    return std::regex(pattern);
}

bool lineMatches(const std::string& quoted, const std::string& printed) {
    return quoted == printed || std::regex_match(printed, patternOf(quoted));
}

struct Block {
    size_t begin = 0; // index of the begin marker
    size_t end = 0;   // index of the end marker
};

// The blocks named `name` in the file's lines; false with a reason for a block left open.
bool findBlocks(const std::vector<std::string>& lines, const std::string& name, std::vector<Block>& blocks,
                std::string& why) {
    const std::string begin = kBeginPrefix + name + kBeginSuffix;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != begin)
            continue;
        size_t j = i + 1;
        while (j < lines.size() && lines[j] != kEnd && lines[j].rfind(kBeginPrefix, 0) != 0)
            ++j;
        if (j == lines.size() || lines[j] != kEnd) {
            why = "the block " + name + " begun at line " + std::to_string(i + 1) + " has no end marker";
            return false;
        }
        blocks.push_back({i, j});
        i = j;
    }
    return true;
}

// The quoted lines of a block, without their indent and the blank lines at the edges; false with
// a reason for a line that is not indented.
bool quotedLines(const std::vector<std::string>& lines, const Block& block, std::vector<std::string>& quoted,
                 std::vector<size_t>& numbers, std::string& why) {
    size_t first = block.begin + 1;
    size_t last = block.end;
    while (first < last && lines[first].empty())
        ++first;
    while (last > first && lines[last - 1].empty())
        --last;
    for (size_t i = first; i < last; ++i) {
        if (lines[i].rfind(kIndent, 0) != 0) {
            why = "line " + std::to_string(i + 1) + " of the block is not indented by four spaces";
            return false;
        }
        quoted.push_back(lines[i].substr(4));
        numbers.push_back(i + 1);
    }
    return true;
}

// The file's lines and its blocks `name`; 0, or the status to end with once the reason is said.
int readBlocks(const std::string& file, const std::string& name, std::vector<std::string>& lines,
               std::vector<Block>& blocks) {
    if (!readLines(file, lines)) {
        std::fprintf(stderr, "nerith-doc-blocks: %s cannot be read\n", file.c_str());
        return 2;
    }
    std::string why;
    if (!findBlocks(lines, name, blocks, why)) {
        std::fprintf(stderr, "nerith-doc-blocks: %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

int check(const std::string& name, const std::vector<std::string>& printed, const std::vector<std::string>& files) {
    int found = 0;
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        std::vector<Block> blocks;
        if (const int status = readBlocks(file, name, lines, blocks); status != 0)
            return status;
        std::string why;
        for (const Block& block : blocks) {
            ++found;
            std::vector<std::string> quoted;
            std::vector<size_t> numbers;
            if (!quotedLines(lines, block, quoted, numbers, why)) {
                std::fprintf(stderr, "nerith-doc-blocks: %s: %s\n", file.c_str(), why.c_str());
                return 1;
            }
            for (size_t i = 0; i < std::max(quoted.size(), printed.size()); ++i) {
                if (i < quoted.size() && i < printed.size() && lineMatches(quoted[i], printed[i]))
                    continue;
                const size_t at = i < numbers.size() ? numbers[i] : block.end + 1;
                std::fprintf(stderr,
                             "nerith-doc-blocks: %s:%zu: the block %s no longer holds what the run prints\n"
                             "  quoted:  %s\n  printed: %s\n"
                             "(tests/game/run/doc-runs.sh --update writes the run's lines into it)\n",
                             file.c_str(), at, name.c_str(), i < quoted.size() ? quoted[i].c_str() : "(nothing)",
                             i < printed.size() ? printed[i].c_str() : "(nothing)");
                return 1;
            }
        }
    }
    if (found == 0) {
        std::fprintf(stderr, "nerith-doc-blocks: no file holds the block %s\n", name.c_str());
        return 1;
    }
    std::printf("nerith-doc-blocks: %d block(s) %s hold the run's %zu lines\n", found, name.c_str(), printed.size());
    return 0;
}

int update(const std::string& name, const std::vector<std::string>& printed, const std::vector<std::string>& files) {
    int found = 0;
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        std::vector<Block> blocks;
        if (const int status = readBlocks(file, name, lines, blocks); status != 0)
            return status;
        std::string why;
        // From the last block back, so the earlier blocks' places stay.
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            ++found;
            std::vector<std::string> quoted;
            std::vector<size_t> numbers;
            quotedLines(lines, *block, quoted, numbers, why);
            std::vector<std::string> body{""};
            for (size_t i = 0; i < printed.size(); ++i)
                body.push_back(kIndent + (i < quoted.size() && lineMatches(quoted[i], printed[i]) ? quoted[i] : printed[i]));
            body.push_back("");
            lines.erase(lines.begin() + std::ptrdiff_t(block->begin + 1), lines.begin() + std::ptrdiff_t(block->end));
            lines.insert(lines.begin() + std::ptrdiff_t(block->begin + 1), body.begin(), body.end());
        }
        if (!blocks.empty() && !writeLines(file, lines)) {
            std::fprintf(stderr, "nerith-doc-blocks: %s cannot be written\n", file.c_str());
            return 2;
        }
    }
    if (found == 0) {
        std::fprintf(stderr, "nerith-doc-blocks: no file holds the block %s\n", name.c_str());
        return 1;
    }
    std::printf("nerith-doc-blocks: %d block(s) %s written\n", found, name.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (std::string(argv[1]) != "check" && std::string(argv[1]) != "update")) {
        std::fprintf(stderr, "usage: nerith-doc-blocks check|update NAME <run output file> <documentation file>...\n");
        return 2;
    }
    std::vector<std::string> printed;
    if (!readLines(argv[3], printed)) {
        std::fprintf(stderr, "nerith-doc-blocks: %s cannot be read\n", argv[3]);
        return 2;
    }
    const std::vector<std::string> files(argv + 4, argv + argc);
    return std::string(argv[1]) == "check" ? check(argv[2], printed, files) : update(argv[2], printed, files);
}
