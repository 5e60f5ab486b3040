#pragma once
// PlayerPrefs: the device's key-value store of the profile (string, int and float entries).
//
// Reads come from memory (the file is read on first use); writes stay in memory until Save().
// Save() replaces the file atomically (temp file, fsync, rename, fsync of the folder), so a
// crash or power loss leaves the last saved profile whole. A file that does not parse loads
// as empty (with a log line) and is kept aside as "<file>.corrupt".
//
// The file is <data folder>/prefs.json, where the data folder is the setting
// "client.dataDir" when not empty, else $XDG_DATA_HOME/sicbo, else ~/.local/share/sicbo.
// A key holds one type; reading it as another type yields the default.
// Main thread use is expected; calls are nevertheless serialised by a lock.
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every entry to the file. Returns false (and logs) when the file could not be
    // written; the previous file is then untouched.
    static bool Save();

    // Uses another file (tests); drops what is in memory and reads that file.
    static void SetStoragePath(const std::string& filePath);
    static std::string StoragePath();
    static std::string DefaultStoragePath();
    // Drops unsaved changes and reads the file again.
    static void Reload();
    static bool HasUnsavedChanges();
};

}  // namespace engine
