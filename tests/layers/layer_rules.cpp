/*
 * Finds the code folders of a tree and reads what each may include, so that a caller can compare
 * the two. CodeFolders yields the modules, SourcesOf the files of one module, ParseMayCall the
 * rule in its README and ReadInclude the target of a single line. Folder names are root-relative
 * paths with forward slashes and no trailing one, which lets them be compared as plain strings.
 * ReadInclude and MayCall::Allows share one table of guarded libraries, so their library names
 * agree.
 */
#include "layer_rules.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace sicbo::layers {

namespace {

struct Guarded {
    const char* library;
    std::vector<std::string> prefixes;  // of the <...> include path
    std::vector<std::string> names;     // how a README may name it
};

const std::vector<Guarded>& GuardedLibraries() {
    static const std::vector<Guarded> list = {
        {"SDL", {"SDL"}, {"SDL"}},
        {"OpenGL", {"GL/", "GLES", "EGL/", "KHR/"}, {"OpenGL", "GL"}},
        {"Asio", {"boost/asio", "boost/beast"}, {"Asio", "Beast"}},
        {"SQLite", {"sqlite3"}, {"SQLite"}},
        {"libpq", {"libpq-fe", "postgresql/"}, {"libpq", "PostgreSQL"}},
        {"espeak-ng", {"espeak-ng/", "espeak/"}, {"espeak-ng"}},
        {"LAME", {"lame/", "lame.h"}, {"LAME"}},
        {"libnotify", {"libnotify/"}, {"libnotify"}},
        {"hiredis", {"hiredis/"}, {"hiredis"}},
    };
    return list;
}

bool IsSource(const fs::path& p) {
    auto ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc";
}

bool HoldsSources(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && IsSource(e.path())) return true;
    return false;
}

// Applied to the folders directly under the root only; a "tests" folder deeper down is still
// walked. The "build" test is a prefix, so "build-debug" is left out too.
bool Skipped(const std::string& top) {
    static const std::set<std::string> skip = {"tests",  "bench",   "fuzz",   "tools", "docs",
                                               "assets", "scripts", "config", "cmake"};
    return top.empty() || top[0] == '.' || top.rfind("build", 0) == 0 || skip.count(top) || top == "node_modules";
}

}  // namespace

bool MayCall::Allows(const std::string& library) const {
    for (const auto& g : GuardedLibraries()) {
        if (library != g.library) continue;
        for (const auto& name : g.names) {
            // A whole word: "GL" must not match inside "GLM".
            std::regex word("(^|[^A-Za-z])" + name + "([^A-Za-z]|$)");
            // Digits do not count as letters here, so "SDL2" in the text allows "SDL". A library
            // missing from the table is never allowed.
            if (std::regex_search(text, word)) return true;
        }
    }
    return false;
}

std::optional<MayCall> ParseMayCall(const std::string& readme) {
    auto at = readme.find("May call:");
    if (at == std::string::npos) return std::nullopt;
    auto end = readme.find("\n\n", at);
    MayCall rule;
    rule.text = readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The slash must be there but stays outside group 1: `server/store/` is kept as
    // "server/store", the form CodeFolders returns.
    static const std::regex folder("`([a-z_]+(/[a-z_]+)*)/");
    for (std::sregex_iterator it(rule.text.begin(), rule.text.end(), folder), last; it != last; ++it)
        rule.folders.insert((*it)[1].str());
    return rule;
}

Include ReadInclude(const std::string& line, const std::set<std::string>& modules) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::smatch m;
    Include out;
    // The pattern is anchored at the line's start, so an include behind // leaves both fields
    // empty.
    if (!std::regex_search(line, m, include)) return out;
    const std::string path = m[2].str();
    if (m[1].str() == "<") {
        for (const auto& g : GuardedLibraries())
            for (const auto& prefix : g.prefixes)
                if (path.rfind(prefix, 0) == 0) out.library = g.library;
        return out;
    }
    // The longest matching module wins: "engine/http/web_request.h" belongs to "engine/http" even
    // when "engine" is a module too. The added slash keeps "engine" from matching "engineer/x.h".
    for (const auto& module : modules)
        if (path.rfind(module + "/", 0) == 0 && module.size() > out.folder.size()) out.folder = module;
    return out;
}

std::vector<std::string> CodeFolders(const fs::path& root) {
    std::vector<std::string> out;
    std::set<std::string> found;
    // Breadth first, so a parent is decided before its children.
    std::vector<fs::path> level;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory() && !Skipped(e.path().filename().string())) level.push_back(e.path());
    while (!level.empty()) {
        std::sort(level.begin(), level.end());
        std::vector<fs::path> next;
        for (const auto& dir : level) {
            const std::string rel = fs::relative(dir, root).generic_string();
            const std::string parent = fs::path(rel).parent_path().generic_string();
            // The parent test looks one level up only, and the loop below checks the remaining
            // ancestors. With "render" a module, "render/internal/gl" without a README passes
            // here, because "render/internal" is not in found, but is then rejected on reaching
            // "render".
            if (HoldsSources(dir) && (fs::exists(dir / "README.md") || !found.count(parent))) {
                // Under a module, only a folder with its own README is a module of its own.
                bool underModule = false;
                for (auto p = fs::path(rel).parent_path(); !p.empty(); p = p.parent_path())
                    if (found.count(p.generic_string())) underModule = true;
                if (!underModule || fs::exists(dir / "README.md")) {
                    found.insert(rel);
                    out.push_back(rel);
                }
            }
            // Children are queued whether or not dir became a module, so a nested folder with its
            // own README is still found.
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_directory() && e.path().filename().string()[0] != '.') next.push_back(e.path());
        }
        level = std::move(next);
    }
    return out;
}

std::vector<std::string> SourcesOf(const fs::path& root, const std::string& module,
                                   const std::set<std::string>& modules) {
    std::vector<std::string> out;
    std::vector<fs::path> dirs = {root / module};
    while (!dirs.empty()) {
        fs::path dir = dirs.back();
        dirs.pop_back();
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string rel = fs::relative(e.path(), root).generic_string();
            if (e.is_directory()) {
                // A nested module is not entered, so its files are held to its own README and not
                // to this one's.
                if (!modules.count(rel)) dirs.push_back(e.path());
            } else if (IsSource(e.path())) {
                out.push_back(rel);
            }
        }
    }
    // Directory iteration has no fixed order; sorting keeps the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace sicbo::layers
