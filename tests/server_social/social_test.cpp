// The social network's pieces on their own: the password hash, PKCE, the loopback rule, the
// pictures, and the operator's commands of sicbo-server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/crypto.h"
#include "server/social/png.h"
#include "server/social/social_service.h"
#include "server/social/social_store.h"

namespace sicbo::server::social {
namespace {

// Checks the social pieces one at a time. Most tests call a pure function with fixed input:
// hashing, redirect checks, names, public ids, pictures. The picture test also hands its result to
// Python, so that the encoder is not judged only by the project's own reader. The last test runs
// sicbo-server as a child process several times on one data folder, then opens that folder with
// SocialStore in this process and compares what the commands printed with what they stored.
TEST(SocialCrypto, MatchesPublishedVectors) {
    // RFC 7914 section 11 (PBKDF2-HMAC-SHA256, "password" / "salt", 4096 rounds, first 32 bytes).
    const std::string salt = "salt";
    EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2Sha256("password", crypto::Bytes(salt.begin(), salt.end()), 4096)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // RFC 7636 appendix B.
    EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // The bits 11111011 11111111 split into 62, 63 and 60, which are '-', '_' and '8' here; the
    // standard alphabet would give "+/8=".
    EXPECT_EQ(crypto::Base64Url(crypto::Bytes{0xfb, 0xff}), "-_8") << "URL-safe alphabet, no padding";
    // Three bytes fill "YWJj"; the lone 'd' (0x64) becomes 25 and 0, "ZA", where padded Base64
    // would add "==".
    EXPECT_EQ(crypto::Base64Url(crypto::Bytes{'a', 'b', 'c', 'd'}), "YWJjZA");
}

TEST(SocialPasswords, HashIsSaltedAndChecked) {
    const auto a = HashPassword("correct horse", 1000), b = HashPassword("correct horse", 1000);
    EXPECT_NE(a, b) << "each hash has its own salt";
    // With a start position of 0, rfind can match only at the front, so this is a starts-with
    // test. The round count is kept in the text, which lets PasswordMatches work without being
    // told it.
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u) << a;
    EXPECT_EQ(a.find("correct"), std::string::npos);
    EXPECT_TRUE(PasswordMatches("correct horse", a));
    EXPECT_FALSE(PasswordMatches("correct horsf", a));
    EXPECT_FALSE(PasswordMatches("", a));
    // A stored hash that cannot be used must answer false, not throw: empty, no fields, zero
    // rounds, a third field that is not hex, another scheme.
    for (const char* broken : {"", "plain", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1000$zz$00", "md5$1$00$00"}) {
        EXPECT_FALSE(PasswordMatches("x", broken)) << broken;
    }
}

TEST(SocialRedirects, OnlyLoopbackLiterals) {
    struct Case {
        const char* uri;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:40123/callback", true},
        {"http://127.0.0.1:1/", true},
        {"http://[::1]:40123/cb?x=1", true},
        {"http://localhost:40123/", false},   // a name something else may answer for
        {"https://127.0.0.1:40123/", false},  // the loopback listener speaks plain HTTP
        {"http://127.0.0.1.evil.example:80/", false},
        {"http://evil.example/", false},
        {"http://127.0.0.1@evil.example:80/", false},
        {"http://evil.example@127.0.0.1:80/", false},
        {"http://127.0.0.1:40123/#frag", false},
        {"http://10.0.0.1:40123/", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LoopbackRedirect(c.uri), c.ok) << c.uri;
}

TEST(SocialNames, Rule) {
    // An empty answer means the name is accepted; anything else is the problem found.
    EXPECT_EQ(NameProblem("Ann Lee"), "");
    EXPECT_EQ(NameProblem("Zoë"), "");
    // In order: empty, 65 bytes long, a space at either end, two control characters, and a UTF-8
    // lead byte (C3) followed by 0x28, which is no continuation byte.
    for (std::string bad : {std::string(""), std::string(65, 'a'), std::string(" Ann"), std::string("Ann "),
                            std::string("A\nB"), std::string("A\x01"), std::string("\xC3\x28")}) {
        EXPECT_NE(NameProblem(bad), "") << bad;
    }
}

TEST(SocialIds, PublicIdsRoundTripAndRefuseOthers) {
    // The public id is the row id added to 100000000000000, so row 1 gives fifteen digits ending
    // in 1.
    EXPECT_EQ(PublicId(1), "100000000000001");
    EXPECT_EQ(RowIdOf("100000000000001"), 1);
    // 100000000000000 would be row 0, which is refused. The ids with 'a' and '-' have the right
    // length of fifteen but are not all digits, and the last one has sixteen.
    for (const char* bad : {"", "1", "100000000000000", "10000000000000a", "-10000000000001", "1000000000000012"}) {
        EXPECT_FALSE(RowIdOf(bad)) << bad;
    }
}

TEST(SocialPictures, GeneratedPicturesAreValidPngsOfTheirOwnColour) {
    const auto a = GeneratedPicture("100000000000001", 200), b = GeneratedPicture("100000000000002", 200);
    EXPECT_TRUE(LooksLikePng(a, 1024));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, GeneratedPicture("100000000000001", 200)) << "the same user always looks the same";
    // Written out and read back by an independent reader (Python's zlib) when one is there.
    const auto path = std::filesystem::temp_directory_path() / "sicbo_social_picture.png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(a.data(), 1, a.size(), f);
        std::fclose(f);
    }
    // Width and height sit at bytes 16 to 23, after the 8-byte signature and the IHDR chunk's
    // length and type. The unpacked data must be 200 * (200 * 3 + 1) = 120200 bytes: one filter
    // byte per row and three bytes per pixel. The chunk's CRC covers its type and data but not its
    // length.
    const std::string check =
        "python3 -c \"import sys,zlib,struct;d=open(sys.argv[1],'rb').read();"
        "w,h=struct.unpack('>II',d[16:24]);i=d.index(b'IDAT');n=struct.unpack('>I',d[i-4:i])[0];"
        "r=zlib.decompress(d[i+4:i+4+n]);assert w==h==200 and len(r)==h*(w*3+1);"
        "assert zlib.crc32(d[i:i+4+n])==struct.unpack('>I',d[i+4+n:i+8+n])[0]\" " +
        path.string();
    EXPECT_EQ(std::system(check.c_str()), 0) << "python3 could not read the picture back";
    std::filesystem::remove(path);

    std::string broken = a;
    // Byte 20 is the first byte of the height, right after the width at 16 to 19.
    broken[20] ^= 1;  // the IHDR's CRC no longer matches
    EXPECT_FALSE(LooksLikePng(broken, 1024));
    EXPECT_FALSE(LooksLikePng(a, 100)) << "larger than allowed";
    EXPECT_FALSE(LooksLikePng("GIF89a....................................", 1024));
}

// The operator's commands as an operator types them.
std::string RunServer(const std::string& args, int* status) {
    std::string out;
    // Error output is merged into the result, so a failed assertion can show why the command
    // failed. It also means that a success check on the exact length covers both streams.
    FILE* p = popen((std::string(SICBO_SERVER_BINARY) + " social " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    *status = pclose(p);
    // The newline a command prints is still at the end. The status is the raw one from pclose, so
    // callers only compare it with 0.
    return out;
}

TEST(SocialCommands, AddUserBefriendAndToken) {
    // The process id keeps test runs at the same time out of each other's folder; the removal
    // clears what an earlier run with the same id left.
    const auto dir = std::filesystem::temp_directory_path() / ("sicbo_social_cli_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string data = " --data " + dir.string();
    int status = -1;
    const auto ann = RunServer("add-user Ann" + data, &status);
    ASSERT_EQ(status, 0) << ann;
    const auto bob = RunServer("add-user Bob" + data, &status);
    ASSERT_EQ(status, 0) << bob;
    EXPECT_EQ(ann.size(), 16u) << ann;  // fifteen digits and a newline
    EXPECT_NE(ann, bob);
    RunServer("add-user Ann" + data, &status);
    EXPECT_NE(status, 0) << "a taken name";
    // The refused pairs come before the good one, so finding exactly one friend at the end also
    // shows that they stored nothing.
    RunServer("befriend Ann Nobody" + data, &status);
    EXPECT_NE(status, 0);
    RunServer("befriend Ann Ann" + data, &status);
    EXPECT_NE(status, 0);
    RunServer("befriend Ann Bob" + data, &status);
    EXPECT_EQ(status, 0);
    auto token = RunServer("token Ann" + data, &status);
    ASSERT_EQ(status, 0) << token;
    // Drops the newline, which is not part of the token and would change its hash below.
    token.pop_back();
    EXPECT_EQ(token.size(), 64u);

    store::StoreConfig config;
    config.dataDir = dir.string();
    // RunServer waits for its command to end, so none is still writing when the store opens the
    // folder.
    SocialStore store(config);
    auto a = store.UserNamed("Ann");
    ASSERT_TRUE(a);
    EXPECT_EQ(PublicId(a->id) + "\n", ann);
    EXPECT_EQ(store.UserOfToken(crypto::ToHex(crypto::Sha256(token)), std::time(nullptr)), a->id)
        << "the token is stored as its hash";
    ASSERT_EQ(store.FriendsOf(a->id).size(), 1u);
    EXPECT_EQ(store.FriendsOf(a->id)[0].name, "Bob");
    RunServer("token Nobody" + data, &status);
    EXPECT_NE(status, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sicbo::server::social
