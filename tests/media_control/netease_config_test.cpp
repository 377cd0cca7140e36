/*
 * Checks how the text of netease_builds.json becomes a NetEaseConfig and when it is refused. The
 * first two tests hand text straight to parse_netease_config; the last writes real files into a
 * temporary folder and goes through load_netease_config. Small helpers build one valid row that
 * the refused rows depart from. A failed parse gives an error, while a failed load still gives a
 * usable config together with a problem text.
 */
#include "media_control/netease_config.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace vellora::media_control {
namespace {

const std::string kDigest(64, 'a');

std::string build_row(std::string_view fields) {
    return "{\"builds\":[{" + std::string(fields) + "}]}";
}

// The valid baseline: 16 and 8 both lie below the duration offset 4096, as the parser requires.
// The digest is a parameter so that a bad one can be put in with everything else left correct.
std::string good_fields(std::string_view digest = kDigest) {
    return "\"sha256\":\"" + std::string(digest) +
           "\",\"positionOffset\":16,\"durationOffset\":4096,\"idRootOffset\":8,\"ipc\":true";
}

TEST(NetEaseConfig, ReadsBuildsAndTheCoverHost) {
    const std::string text = R"({"coverHostSuffix":"img.example.net","builds":[{"sha256":")" +
                             kDigest +
                             R"(","positionOffset":1,"durationOffset":18446744073709551615,)"
                             R"("idRootOffset":2,"ipc":false},{"sha256":")" +
                             std::string(64, '0') +
                             R"(","positionOffset":0,"durationOffset":3,"idRootOffset":2,)"
                             R"("ipc":true}]})";
    const auto config = parse_netease_config(text);
    ASSERT_TRUE(config.ok()) << config.error().message();
    EXPECT_EQ(config->cover_host_suffix, "img.example.net");
    ASSERT_EQ(config->builds.size(), 2u);
    // 18446744073709551615 is 2^64 - 1, the largest value the offset can hold. It must arrive
    // exactly, which a detour through double would prevent.
    EXPECT_EQ(config->builds[0], (KnownClientBuild{kDigest, 1, 18446744073709551615u, 2, false}));
    // An offset of 0 is accepted, and the rows keep the order they have in the text.
    EXPECT_EQ(config->builds[1], (KnownClientBuild{std::string(64, '0'), 0, 3, 2, true}));

    // Both keys may be left out; the default host then applies and no build is known.
    const auto empty = parse_netease_config("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, NetEaseConfig{});
    EXPECT_EQ(empty->cover_host_suffix, "music.126.net");
    EXPECT_TRUE(empty->builds.empty());
}

TEST(NetEaseConfig, RefusesDamagedFiles) {
    const std::string upper = std::string(63, 'a') + "A";
    // Covers wrong shapes, unknown and repeated keys, malformed host names and bad rows.
    // 18446744073709551616 is 2^64, one past the range, and 5000 puts the id root above the
    // duration at 4096. The last text holds two valid rows with the same digest, which would leave
    // open whose settings apply.
    const std::string cases[] = {
        "",
        "[]",
        "{\"builds\":{}}",
        "{\"builds\":[7]}",
        "{\"other\":1}",
        "{\"builds\":[],\"builds\":[]}",
        "{\"coverHostSuffix\":\"\"}",
        "{\"coverHostSuffix\":\"Music.126.net\"}",
        "{\"coverHostSuffix\":\".music.126.net\"}",
        "{\"coverHostSuffix\":\"music..net\"}",
        "{\"coverHostSuffix\":\"music.126.net:443\"}",
        "{\"coverHostSuffix\":5}",
        build_row(good_fields(upper)),
        build_row(good_fields(std::string(63, 'a'))),
        build_row(good_fields(std::string(65, 'a'))),
        build_row(good_fields(std::string(64, 'g'))),
        build_row(good_fields() + ",\"extra\":1"),
        build_row(good_fields() + ",\"ipc\":false"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":16,\"durationOffset\":4096,\"idRootOffset\":8"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":16,\"durationOffset\":4096,\"idRootOffset\":8,"
                  "\"ipc\":1"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":-1,\"durationOffset\":4096,\"idRootOffset\":8,"
                  "\"ipc\":true"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":1.5,\"durationOffset\":4096,\"idRootOffset\":8,"
                  "\"ipc\":true"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":16,\"durationOffset\":18446744073709551616,"
                  "\"idRootOffset\":8,\"ipc\":true"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":16,\"durationOffset\":\"4096\",\"idRootOffset\":8,"
                  "\"ipc\":true"),
        // The duration must be the largest offset, strictly.
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":4096,\"durationOffset\":4096,\"idRootOffset\":8,"
                  "\"ipc\":true"),
        build_row("\"sha256\":\"" + kDigest +
                  "\",\"positionOffset\":16,\"durationOffset\":4096,\"idRootOffset\":5000,"
                  "\"ipc\":true"),
        "{\"builds\":[{" + good_fields() + "},{" + good_fields() + "}]}",
    };
    for (const auto& text : cases) {
        const auto config = parse_netease_config(text);
        EXPECT_FALSE(config.ok()) << text;
        if (!config.ok()) {
            // The parser is given only text, yet its message names the file, so the error can be
            // understood on its own.
            EXPECT_NE(config.error().message().find("netease_builds.json"), std::string::npos);
        }
    }
}

TEST(NetEaseConfig, LoadingFallsBackToTheDefaultsAndSaysWhyForADamagedFile) {
    testing::TempDir dir;
    // An absent file or folder is a normal state: the defaults apply and no problem is reported.
    const auto missing = load_netease_config(dir.path());
    EXPECT_EQ(missing.config, NetEaseConfig{});
    EXPECT_EQ(missing.problem, std::nullopt);

    const auto no_folder = load_netease_config(dir / "absent");
    EXPECT_EQ(no_folder.config, NetEaseConfig{});
    EXPECT_EQ(no_folder.problem, std::nullopt);

    dir.write("netease_builds.json", build_row(good_fields()));
    const auto good = load_netease_config(dir.path());
    EXPECT_EQ(good.problem, std::nullopt);
    ASSERT_EQ(good.config.builds.size(), 1u);
    EXPECT_TRUE(good.config.builds[0].ipc);

    // Replaces the good file; the result is the plain defaults, with nothing kept from the earlier
    // load.
    dir.write("netease_builds.json", "{\"builds\":[");
    const auto damaged = load_netease_config(dir.path());
    EXPECT_EQ(damaged.config, NetEaseConfig{});
    ASSERT_TRUE(damaged.problem.has_value());
    EXPECT_NE(damaged.problem->find("netease_builds.json"), std::string::npos);

    // 2 << 20 is 2,097,152 bytes of blanks, which hold no JSON value either, so the load ends in
    // the defaults with a problem.
    dir.write("netease_builds.json", std::string(2 << 20, ' '));
    const auto huge = load_netease_config(dir.path());
    EXPECT_EQ(huge.config, NetEaseConfig{});
    EXPECT_TRUE(huge.problem.has_value());
}

}  // namespace
}  // namespace vellora::media_control
