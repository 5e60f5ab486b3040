#pragma once
// Reading the layer rules of the tree: the "May call:" paragraph of a folder's README and
// the #include lines of its sources.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sicbo::layers {

struct MayCall {
    std::set<std::string> folders;  // "engine", "server/store"
    std::string text;               // the whole paragraph, for the libraries it names
    // True when the paragraph names the guarded library (by any of its usual names).
    bool Allows(const std::string& library) const;
};

// The "May call:" paragraph (up to the next blank line); nullopt when there is none.
std::optional<MayCall> ParseMayCall(const std::string& readme);

struct Include {
    std::string folder;   // module of ours the header belongs to, or ""
    std::string library;  // guarded library ("SDL", "OpenGL", "Asio", "SQLite", "libpq"), or ""
};
Include ReadInclude(const std::string& line, const std::set<std::string>& modules);

// Folders of code, relative to root ("engine", "engine/http"): a folder that holds sources
// and either has a README.md or sits under no other code folder. Tests, benchmarks, fuzz
// harnesses, tools and build folders are not layers.
std::vector<std::string> CodeFolders(const std::filesystem::path& root);

// Sources of a module: its own files and those of subfolders that are no module themselves.
std::vector<std::string> SourcesOf(const std::filesystem::path& root, const std::string& module,
                                   const std::set<std::string>& modules);

}  // namespace sicbo::layers
