/*
 * Chooses the database from the configured URL: PostgreSQL by its prefix, otherwise an SQLite
 * file. The caller's file name counts only when the URL gives no path, which lets several stores
 * keep separate files in one data folder.
 */
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "server/store/sql_connection.h"

namespace sicbo::store {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return (std::filesystem::path(xdg) / "sicbo-server").string();
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (std::filesystem::path(home) / ".local" / "share" / "sicbo-server").string();
    }
    return "sicbo-data";
}

SqlBackend BackendFor(const StoreConfig& config, const std::string& sqliteFile) {
    const std::string& url = config.url;
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return PostgresBackend(url, config.schema, config.poolSize);
    }
    std::string path;
    if (url.empty() || url == "sqlite:") {
        std::string dir = config.dataDir.empty() ? DefaultDataDir() : config.dataDir;
        std::error_code ec;
        // A folder that already exists is no error, so this can run at every start.
        std::filesystem::create_directories(dir, ec);
        if (ec) throw StoreError("store: cannot create data folder " + dir + ": " + ec.message());
        path = (std::filesystem::path(dir) / sqliteFile).string();
    } else if (url.rfind("sqlite:", 0) == 0) {
        // Drops the seven characters of "sqlite:", so "sqlite:/tmp/a.db" opens /tmp/a.db. No
        // folder is created for a path given this way.
        path = url.substr(7);
    } else {
        throw StoreError("store: unknown database URL (use sqlite:PATH or postgresql://...): " + url);
    }
    SqlBackend backend = SqliteBackend(path, config.busyTimeoutMs, config.poolSize);
    backend.groupCommit = config.groupCommit;
    return backend;
}

std::unique_ptr<Store> OpenStore(const StoreConfig& config) { return MakeSqlStore(BackendFor(config, "api.sqlite3")); }

}  // namespace sicbo::store
