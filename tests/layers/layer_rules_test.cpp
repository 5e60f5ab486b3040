// Layer rules that check themselves: every folder of code has a README.md with a
// "May call:" paragraph, and no source file in it includes a header of another folder, or a
// heavy third-party header (SDL, OpenGL, Asio/Beast, SQLite, libpq), that the paragraph does
// not name. A folder is named in backticks with its trailing slash (`engine/`, `server/store/`);
// a folder that is not named on its own (render/internal) belongs to the nearest one that is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layer_rules.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = SICBO_SOURCE_DIR;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LayerRules, MayCallParagraphNamesFoldersAndLibraries) {
    const std::string readme =
        "# x\n\nMay call: `engine/` (prefs), `server/store/`, `webapi/` records, SDL2 and\n"
        "OpenGL.\n\nNot this: `render/`.\n";
    auto rule = sicbo::layers::ParseMayCall(readme);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->folders, (std::set<std::string>{"engine", "server/store", "webapi"}));
    EXPECT_TRUE(rule->Allows("SDL"));
    EXPECT_TRUE(rule->Allows("OpenGL"));
    EXPECT_FALSE(rule->Allows("SQLite"));
    EXPECT_FALSE(sicbo::layers::ParseMayCall("# no rule here\n").has_value());
}

TEST(LayerRules, IncludesAreSortedIntoTheirFolderAndLibrary) {
    const std::set<std::string> modules = {"engine", "engine/http", "render", "server/api"};
    struct Case {
        std::string line;
        std::string folder;   // "" when it names no module of ours
        std::string library;  // "" when it is no guarded library
    };
    const std::vector<Case> cases = {
        {"#include \"engine/http/web_request.h\"", "engine/http", ""},
        {"#include \"engine/log.h\"", "engine", ""},
        {"#include \"render/internal/gl_api.h\"", "render", ""},
        {"  #  include \"server/api/http_types.h\" // why", "server/api", ""},
        {"#include \"local.h\"", "", ""},
        {"#include <SDL2/SDL.h>", "", "SDL"},
        {"#include <GL/gl.h>", "", "OpenGL"},
        {"#include <boost/beast/http.hpp>", "", "Asio"},
        {"#include <sqlite3.h>", "", "SQLite"},
        {"#include <libpq-fe.h>", "", "libpq"},
        {"#include <vector>", "", ""},
        {"// #include \"render/x.h\"", "", ""},
    };
    for (const auto& c : cases) {
        auto inc = sicbo::layers::ReadInclude(c.line, modules);
        EXPECT_EQ(inc.folder, c.folder) << c.line;
        EXPECT_EQ(inc.library, c.library) << c.line;
    }
}

// The tree itself. Every failure names the file, the line and what its README would need.
TEST(LayerRules, NoIncludeCrossesALayerItsReadmeDoesNotAllow) {
    auto modules = sicbo::layers::CodeFolders(kRoot);
    ASSERT_FALSE(modules.empty());
    std::set<std::string> moduleSet(modules.begin(), modules.end());
    for (const auto& module : modules) {
        const fs::path readme = kRoot / module / "README.md";
        if (!fs::exists(readme)) {
            ADD_FAILURE() << module << "/ holds code but has no README.md";
            continue;
        }
        auto rule = sicbo::layers::ParseMayCall(ReadFile(readme));
        if (!rule) {
            ADD_FAILURE() << module << "/README.md has no \"May call:\" paragraph";
            continue;
        }
        for (const auto& file : sicbo::layers::SourcesOf(kRoot, module, moduleSet)) {
            std::ifstream in(kRoot / file);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                auto inc = sicbo::layers::ReadInclude(line, moduleSet);
                if (!inc.folder.empty() && inc.folder != module && !rule->folders.count(inc.folder))
                    ADD_FAILURE() << file << ":" << number << " includes " << inc.folder << "/, which " << module
                                  << "/README.md does not allow";
                if (!inc.library.empty() && !rule->Allows(inc.library))
                    ADD_FAILURE() << file << ":" << number << " includes " << inc.library << " headers, which "
                                  << module << "/README.md does not allow";
            }
        }
    }
}

}  // namespace
