/*
 * Keeps a map of typed entries in memory and mirrors it to a JSON file. Calls that read or change
 * entries go through Ready(), which takes the lock, settles the path and loads the file on first
 * use. Setters change only the map and raise the dirty flag; Save() serialises the whole map and
 * swaps the file in through a temp file. The mutex is not recursive, so code running under it must
 * not call a public function that locks.
 */
#include "engine/prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <variant>

#include "common/json_record.h"
#include "common/settings.h"
#include "engine/log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using Value = std::variant<std::string, int, float>;
using Json = sicbo::json::Json;

constexpr const char* kFormat = "sicbo-prefs";

// The one in-memory copy of the profile. Its fields are read and written only with the mutex held.
struct Store {
    std::mutex mutex;
    std::string path;  // empty until first use
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> entries;
};
Store& S() {
    static Store s;
    return s;
}

// The first non-empty choice wins; a variable set to an empty string counts as unset. The last
// fallback is relative, so the profile then depends on the working directory.
std::string DataFolder() {
    std::string configured = sicbo::Settings::Global().GetString("client.dataDir", "");
    if (!configured.empty()) return configured;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/sicbo";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/sicbo";
    return "./sicbo-data";
}

// JSON numbers cannot express NaN or infinity, so these go out as text that FloatFrom() turns
// back. Widening a finite float to double loses nothing.
Json FloatJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);
}
std::optional<float> FloatFrom(const Json& j) {
    if (j.is_number()) {
        // Past the float range the conversion is undefined: such an entry is malformed
        // (infinities are written as text).
        const double d = j.get<double>();
        // For example 1e39 is refused, while 3.4e38 still fits.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
        return static_cast<float>(d);
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::nanf("");
        if (s == "inf") return INFINITY;
        if (s == "-inf") return -INFINITY;
    }
    return std::nullopt;
}

// Each value is wrapped in an object whose single key names its type: the int 5 becomes {"i": 5}.
// The tag lets a whole float such as 2.0 come back as a float, not an int. The last branch relies
// on Value having exactly three alternatives.
std::string Serialise(const std::map<std::string, Value>& entries) {
    Json root = Json::object();
    root["format"] = kFormat;
    root["version"] = 1;
    Json e = Json::object();
    for (const auto& [key, v] : entries) {
        if (auto* s = std::get_if<std::string>(&v))
            e[key] = Json{{"s", *s}};
        else if (auto* i = std::get_if<int>(&v))
            e[key] = Json{{"i", *i}};
        else
            e[key] = Json{{"f", FloatJson(std::get<float>(v))}};
    }
    root["entries"] = std::move(e);
    return root.dump(1);
}

// Temp files left by a writer that was killed mid-save (named <file>.tmp.<pid>).
void RemoveStaleTemps(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::string prefix = p.filename().string() + ".tmp.";
    // The error_code overloads do not throw, so a folder that does not exist yet simply gives no
    // iterations.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // strtol gives 0 when no digits follow the prefix. The pid > 0 test then skips the file,
        // and it also keeps kill() from addressing a process group, which zero and negative ids
        // do.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH means it is
        // gone; EPERM means it is alive under another user, so its file stays.
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove(it->path(), ec);
    }
}

// The caller holds the mutex and has set s.path. The loaded flag is raised before reading, so a
// missing or broken file is not tried again on every call.
void LoadLocked(Store& s) {
    s.entries.clear();
    s.dirty = false;
    s.loaded = true;
    RemoveStaleTemps(s.path);
    std::ifstream in(s.path, std::ios::binary);
    if (!in) return;  // no profile yet
    std::stringstream ss;
    ss << in.rdbuf();
    // The bounded parse: a file nested deeper than any profile is refused like broken text.
    std::optional<Json> parsed = sicbo::json::Parse(ss.str());
    Json root = parsed ? std::move(*parsed) : Json();
    // The order matters: indexing is valid only on an object, and indexing a missing key would
    // insert it.
    if (!root.is_object() || !root.contains("entries") || !root["entries"].is_object()) {
        Log("prefs: " + s.path + " does not parse; starting from an empty profile (kept as .corrupt)");
        std::error_code ec;
        // Copied, not moved, so the original stays in place until the next Save() replaces it. One
        // copy is kept, the latest, and a failed copy does not stop the load.
        fs::copy_file(s.path, s.path + ".corrupt", fs::copy_options::overwrite_existing, ec);
        return;
    }
    for (auto& [key, entry] : root["entries"].items()) {
        // Exactly one member is required, so an entry with two tags is refused instead of being
        // settled by the order of the tests below.
        if (!entry.is_object() || entry.size() != 1) {
            Log("prefs: skipping malformed entry \"" + key + "\"");
            continue;
        }
        if (auto it = entry.find("s"); it != entry.end() && it->is_string()) {
            s.entries[key] = it->get<std::string>();
        } else if (auto it2 = entry.find("i"); it2 != entry.end() && it2->is_number_integer()) {
            long long v = it2->get<long long>();
            // Read as 64 bits first so that 3000000000 is skipped rather than wrapped to a
            // negative int.
            if (v < INT32_MIN || v > INT32_MAX) {
                Log("prefs: skipping out-of-range int \"" + key + "\"");
                continue;
            }
            s.entries[key] = static_cast<int>(v);
        } else if (auto it3 = entry.find("f"); it3 != entry.end() && FloatFrom(*it3)) {
            s.entries[key] = *FloatFrom(*it3);
        } else {
            Log("prefs: skipping malformed entry \"" + key + "\"");
        }
    }
}

// The lock is handed back through the parameter. The caller must keep it alive for as long as it
// uses the returned reference.
Store& Ready(std::unique_lock<std::mutex>& lock) {
    Store& s = S();
    lock = std::unique_lock(s.mutex);
    // The path is settled once. A later change of the data folder setting moves nothing until
    // SetStoragePath("") asks for the default again.
    if (s.path.empty()) s.path = PlayerPrefs::DefaultStoragePath();
    if (!s.loaded) LoadLocked(s);
    return s;
}

// write() may take only part of the data: if 60 of 100 bytes go out, the next turn continues at
// byte 60 with 40 left.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool AtomicWrite(const std::string& path, const std::string& data, std::string& error) {
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The temp file sits beside the target because rename() is atomic only within one file system.
    // The pid keeps two processes apart and lets RemoveStaleTemps() tell whose file it is.
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // The data must be on disk before the rename, or a power loss could leave the new name
    // pointing at incomplete content.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // Saved at once because close() may overwrite errno.
    int saved = errno;
    ::close(fd);
    if (!ok) {
        error = "cannot write " + tmp + ": " + std::strerror(saved);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a power loss could bring the old file back.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// T is deduced from the default and must be one of Value's alternatives. The result is copied out
// while the lock is still held.
template <class T>
T GetTyped(const std::string& key, T def) {
    std::unique_lock<std::mutex> lock;
    Store& s = Ready(lock);
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}
template <class T>
void SetTyped(const std::string& key, T value) {
    std::unique_lock<std::mutex> lock;
    Store& s = Ready(lock);
    // Replaces the old type along with the value: after SetInt on a string key, GetString returns
    // its default.
    s.entries[key] = std::move(value);
    s.dirty = true;
}
}  // namespace

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) { return GetTyped(key, def); }
void PlayerPrefs::SetString(const std::string& key, const std::string& v) { SetTyped(key, v); }
int PlayerPrefs::GetInt(const std::string& key, int def) { return GetTyped(key, def); }
void PlayerPrefs::SetInt(const std::string& key, int v) { SetTyped(key, v); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return GetTyped(key, def); }
void PlayerPrefs::SetFloat(const std::string& key, float v) { SetTyped(key, v); }

bool PlayerPrefs::HasKey(const std::string& key) {
    std::unique_lock<std::mutex> lock;
    return Ready(lock).entries.count(key) > 0;
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    std::unique_lock<std::mutex> lock;
    Store& s = Ready(lock);
    // Deleting an absent key leaves the dirty flag as it was.
    if (s.entries.erase(key)) s.dirty = true;
}
void PlayerPrefs::DeleteAll() {
    std::unique_lock<std::mutex> lock;
    Store& s = Ready(lock);
    s.entries.clear();
    s.dirty = true;
}

bool PlayerPrefs::Save() {
    std::unique_lock<std::mutex> lock;
    Store& s = Ready(lock);
    std::string error;
    // The lock is held through the disk write, so no setter can slip in between writing the map
    // and clearing the dirty flag. Other calls wait meanwhile.
    if (!AtomicWrite(s.path, Serialise(s.entries), error)) {
        Log("prefs: save failed: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

void PlayerPrefs::SetStoragePath(const std::string& filePath) {
    Store& s = S();
    // Locks directly instead of through Ready(), which could first load the file about to be
    // dropped.
    std::lock_guard lock(s.mutex);
    s.path = filePath.empty() ? DefaultStoragePath() : filePath;
    LoadLocked(s);
}

std::string PlayerPrefs::StoragePath() {
    std::unique_lock<std::mutex> lock;
    // The returned copy is made before the lock is released.
    return Ready(lock).path;
}

// Takes no lock, which is why Ready(), SetStoragePath() and Reload() can call it with the mutex
// held.
std::string PlayerPrefs::DefaultStoragePath() { return DataFolder() + "/prefs.json"; }

void PlayerPrefs::Reload() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.path.empty()) s.path = DefaultStoragePath();
    LoadLocked(s);
}

bool PlayerPrefs::HasUnsavedChanges() {
    std::unique_lock<std::mutex> lock;
    return Ready(lock).dirty;
}

}  // namespace engine
