// The README and docs/ held against the tree: docs/layout.md names every area folder of every
// library and no folder that is not there, every command the README gives is one that CI runs
// (.ci/run, .ci/front-door), and every file the pages link to or show is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProject = NERITH_PROJECT_DIR;

struct LayoutProblems {
    std::set<std::string> missing; // named on the page, not in the tree
    std::set<std::string> unnamed; // in the tree, not named on the page
};

std::string trimSlash(std::string name) {
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// Where a name under a parent folder stands: the folder itself, a library's src/ area, or a
// library's include/<namespace>/ area. Empty when none of them is there.
std::string resolveArea(const fs::path& root, const std::string& parent, const std::string& name) {
    const fs::path base = parent.empty() ? root : root / parent;
    if (fs::is_directory(base / name))
        return (fs::path(parent) / name).string();
    if (fs::is_directory(base / "src" / name))
        return (fs::path(parent) / "src" / name).string();
    if (fs::is_directory(base / "include"))
        for (const auto& space : fs::directory_iterator(base / "include"))
            if (space.is_directory() && fs::is_directory(space.path() / name))
                return (fs::path(parent) / name).string();
    return {};
}

std::vector<std::string> subfolders(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_directory())
                names.push_back(entry.path().filename().string());
    return names;
}

// A library's folder holds its CMakeLists.txt and a src/ or include/ folder (a build folder does not).
bool isLibrary(const fs::path& folder) {
    return fs::is_regular_file(folder / "CMakeLists.txt") &&
           (fs::is_directory(folder / "src") || fs::is_directory(folder / "include"));
}

// The layout page's folders are the leading backticked names of its bullets ("- `gpu` — ...",
// "- `draw`, `memory` — ..." or "- `game/data/` — ..."), each under the bullet two spaces less
// indented, a list's first bullets under the project folder; a path in
// backticks elsewhere on a line ("`platform/src/gpu/vulkan`", "`src/gpu/DeviceExecutor.h`") must
// be there too, from the project folder or from one of the bullets it stands under. The areas are
// the folders one level under each library's src/ and include/<namespace>/ (a library: a top-level
// folder, or a folder of game/, with either) and the folders of game/.
LayoutProblems checkLayout(const fs::path& root, const std::string& page) {
    LayoutProblems problems;
    std::set<std::string> named;            // "parent|name"
    std::vector<std::string> stack;         // the folder of each open bullet level
    const std::regex bullet(R"(^( *)- (`[^`]+`(?:, `[^`]+`)*))");
    const std::regex quoted(R"(`([^`]+)`)");
    const std::regex pathLike(R"(^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+/?$)");
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, bullet)) {
            const size_t level = std::min(size_t(match[1].length()) / 2, stack.size());
            stack.resize(level);
            const std::string parent = level == 0 ? std::string() : stack.back();
            const std::string names = match[2];
            std::string first;
            for (std::sregex_iterator it(names.begin(), names.end(), quoted), end; it != end; ++it) {
                const std::string name = trimSlash((*it)[1]);
                const std::string found = resolveArea(root, parent, name);
                if (found.empty())
                    problems.missing.insert((fs::path(parent) / name).string());
                const fs::path full = fs::path(parent) / name; // "game/data" names data in game
                named.insert(full.parent_path().string() + "|" + full.filename().string());
                if (first.empty())
                    first = (fs::path(parent) / name).string();
            }
            stack.push_back(first);
        } else if (line.empty() || line[0] != ' ') {
            stack.clear();
        }
        for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it) {
            const std::string token = (*it)[1];
            if (!std::regex_match(token, pathLike))
                continue;
            bool there = fs::exists(root / token);
            for (const std::string& folder : stack)
                there = there || fs::exists(root / folder / token);
            const std::string top = token.substr(0, token.find('/'));
            const bool relative = top == "src" || top == "include" || fs::is_directory(root / top);
            if (relative && !there)
                problems.missing.insert(token);
        }
    }

    std::vector<std::string> libraries;
    for (const std::string& top : subfolders(root))
        if (top[0] != '.' && isLibrary(root / top))
            libraries.push_back(top);
    for (const std::string& area : subfolders(root / "game")) {
        if (!named.count("game|" + area))
            problems.unnamed.insert("game/" + area);
        if (isLibrary(root / "game" / area))
            libraries.push_back("game/" + area);
    }
    for (const std::string& library : libraries) {
        std::vector<std::string> areas = subfolders(root / library / "src");
        for (const std::string& space : subfolders(root / library / "include"))
            for (const std::string& area : subfolders(root / library / "include" / space))
                areas.push_back(area);
        for (const std::string& area : areas)
            if (!named.count(library + "|" + area))
                problems.unnamed.insert(library + "/" + area);
    }
    return problems;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += "\n  " + name;
    return text;
}

TEST(DocsTest, LayoutCheckFindsFoldersThatAreNotThereAndAreasThatAreNotNamed) {
    nerith_test::TempFolder tree;
    for (const char* folder : {"lib/src/kept", "lib/src/forgotten", "lib/include/lib/kept", "lib/include/lib/hidden",
                               "lib/src/kept/inner", "game/alpha/src/part", "game/loose", "build/src/generated"})
        fs::create_directories(tree.path() / folder);
    for (const char* library : {"lib", "game/alpha"})
        nerith_test::writeWholeFile((tree.path() / library / "CMakeLists.txt").string(), "");
    const std::string page = "# Layout\n\n"
                             "- `lib/` — a library:\n"
                             "  - `kept` — its area (`src/kept/inner`, `lib/src/kept/gone`);\n"
                             "  - `ghost` — an area the tree lost.\n"
                             "## The game\n"
                             "- `game/alpha/` — a game library:\n"
                             "  - `part`, `phantom` — its areas.\n"
                             "\n"
                             "  - `stray` — after the list has ended: under nothing.\n";
    const LayoutProblems problems = checkLayout(tree.path(), page);
    EXPECT_EQ(problems.missing, (std::set<std::string>{"lib/ghost", "lib/src/kept/gone", "game/alpha/phantom", "stray"}));
    EXPECT_EQ(problems.unnamed, (std::set<std::string>{"lib/forgotten", "lib/hidden", "game/loose"}));
}

TEST(DocsTest, LayoutPageNamesEveryAreaFolderAndOnlyFoldersThatExist) {
    const std::string page = nerith_test::readWholeFile((kProject / "docs/layout.md").string());
    ASSERT_FALSE(page.empty()) << "docs/layout.md is missing";
    const LayoutProblems problems = checkLayout(kProject, page);
    EXPECT_TRUE(problems.missing.empty()) << "docs/layout.md names folders that are not there:" << joined(problems.missing);
    EXPECT_TRUE(problems.unnamed.empty()) << "docs/layout.md does not name these area folders:" << joined(problems.unnamed);
}

// The commands of the README's shell blocks, a trailing comment ("   # once: ...") left out.
std::vector<std::string> readmeCommands(const std::string& readme) {
    std::vector<std::string> commands;
    std::istringstream lines(readme);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            inside = !inside && line == "```sh";
            continue;
        }
        if (!inside)
            continue;
        const size_t comment = line.find("   #");
        if (comment != std::string::npos)
            line.erase(comment);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            commands.push_back(line);
    }
    return commands;
}

TEST(DocsTest, EveryCommandTheReadmeGivesIsOneCiRuns) {
    const std::string readme = nerith_test::readWholeFile((kProject / "README.md").string());
    const std::string ci = nerith_test::readWholeFile((kProject / ".ci/run").string()) +
                           nerith_test::readWholeFile((kProject / ".ci/front-door").string());
    const std::vector<std::string> commands = readmeCommands(readme);
    ASSERT_FALSE(commands.empty()) << "the README has no ```sh block";
    for (const std::string& command : commands)
        EXPECT_NE(ci.find(command), std::string::npos) << "CI does not run the README's command: " << command;
}

// A heading's anchor as the pages' links name it: lower case, spaces to hyphens, and only letters,
// digits, hyphens and underscores kept ("## The title's menu" is #the-titles-menu).
std::set<std::string> anchorsOf(const std::string& page) {
    std::set<std::string> anchors;
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != '#')
            continue;
        const size_t text = line.find_first_not_of('#');
        if (text == std::string::npos || line[text] != ' ')
            continue;
        std::string anchor;
        for (char c : line.substr(text + 1)) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
                anchor += char(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ')
                anchor += '-';
        }
        anchors.insert(anchor);
    }
    return anchors;
}

TEST(DocsTest, AnchorsFollowTheHeadingsText) {
    EXPECT_EQ(anchorsOf("# Runs\n## The title's menu\nnot # a heading\n### Render, shadows and `light` propagation\n"),
              (std::set<std::string>{"runs", "the-titles-menu", "render-shadows-and-light-propagation"}));
}

TEST(DocsTest, EveryFileThePagesLinkToIsThere) {
    std::vector<fs::path> pages{kProject / "README.md"};
    for (const auto& entry : fs::directory_iterator(kProject / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    ASSERT_GT(pages.size(), 1u) << "docs/ holds no page";
    const std::regex link(R"(\]\(([^)#\s]+)(#[^)\s]*)?\))");
    for (const fs::path& page : pages) {
        const std::string text = nerith_test::readWholeFile(page.string());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            const fs::path file = page.parent_path() / target;
            EXPECT_TRUE(fs::exists(file)) << page.filename().string() << " links to " << target << ", which is not there";
            const std::string anchor = (*it)[2].matched ? std::string((*it)[2]).substr(1) : std::string();
            if (!anchor.empty() && file.extension() == ".md" && fs::exists(file)) {
                EXPECT_TRUE(anchorsOf(nerith_test::readWholeFile(file.string())).count(anchor))
                    << page.filename().string() << " links to " << target << "#" << anchor << ", a heading it does not have";
            }
        }
    }
}

} // namespace
