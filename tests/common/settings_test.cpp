/*
 * Loads settings from JSON files and looks them up by dotted path, each lookup naming the fallback
 * to return when the value is missing or does not fit the type asked for. The first three tests
 * write a file of their own in the temporary directory and remove it at the end. The last one
 * reads the configuration in the source tree, so a changed port or log flag there fails it.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(Settings, DottedPathsWithFallbacks) {
    auto path = std::filesystem::temp_directory_path() / "sicbo_settings_test.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path) << R"({"game":{"port":6000,"host":"h","on":true,"ratio":0.5}})";
    sicbo::Settings s;
    ASSERT_TRUE(s.Load(path.string()));
    EXPECT_EQ(s.GetInt("game.port", 1), 6000);
    EXPECT_EQ(s.GetString("game.host", "x"), "h");
    EXPECT_TRUE(s.GetBool("game.on", false));
    EXPECT_DOUBLE_EQ(s.GetDouble("game.ratio", 0), 0.5);
    EXPECT_EQ(s.GetInt("game.missing", 9), 9);
    EXPECT_EQ(s.GetInt("game.host", 9), 9);  // wrong type -> fallback
    s.Set("api.port", 81);
    EXPECT_EQ(s.GetInt("api.port", 0), 81);
    std::filesystem::remove(path);
}

TEST(Settings, NumbersBeyondTheirRangeGiveTheFallback) {
    auto path = std::filesystem::temp_directory_path() / "sicbo_settings_range.json";
    std::ofstream(path)
        << R"({"a":18446744073709551615,"b":9223372036854775808,"c":9223372036854775807,"d":-9223372036854775808,"e":1e300})";
    sicbo::Settings s;
    ASSERT_TRUE(s.Load(path.string()));
    EXPECT_EQ(s.GetInt("a", 7), 7);  // would read as -1
    EXPECT_EQ(s.GetInt("b", 7), 7);
    EXPECT_EQ(s.GetInt("c", 7), INT64_MAX);
    EXPECT_EQ(s.GetInt("d", 7), INT64_MIN);
    EXPECT_EQ(s.GetInt("e", 7), 7);
    // The range belongs to the getter, not to the file: the same 1e300 that GetInt turns down is a
    // valid double.
    EXPECT_DOUBLE_EQ(s.GetDouble("e", 7), 1e300);
    std::filesystem::remove(path);
}

TEST(Settings, MalformedFileKeepsDefaults) {
    auto path = std::filesystem::temp_directory_path() / "sicbo_settings_bad.json";
    std::ofstream(path) << "{ not json";
    sicbo::Settings s;
    EXPECT_FALSE(s.Load(path.string()));
    EXPECT_EQ(s.GetInt("game.port", 5566), 5566);
    std::filesystem::remove(path);
}

TEST(Settings, ShippedFileParses) {
    sicbo::Settings s;
    ASSERT_TRUE(s.Load(std::string(SICBO_SOURCE_DIR) + "/config/sicbo.json"));
    EXPECT_EQ(s.GetInt("gameserver.port", 0), 5566);
    // A player's log gets the warnings and errors only, not every diagnostic line.
    EXPECT_FALSE(s.GetBool("client.logActive", true));
}
