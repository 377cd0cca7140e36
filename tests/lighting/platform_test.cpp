#include "lighting/platform.hpp"

#include <gtest/gtest.h>

#include "lighting/auth/account_url.hpp"
#include "lighting/client.hpp"
#include "lighting/texts.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

// Cloud calls on workers read the re-login without a lock, so every way to the real seams
// must hand them out with it already in place; nothing may have to install it later.
TEST(LightingSystemPlatform, EveryWayToTheRealSeamsCarriesTheReLogin) {
    vellora::testing::TempDir folder;
    const LightingPlatform* reached[] = {
        &system_lighting_platform(),
        new_lighting_client(folder.path()).platform,
    };
    for (const LightingPlatform* platform : reached) {
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform, &system_lighting_platform());
        ASSERT_TRUE(static_cast<bool>(platform->refresh_login));
        // It is the account login's refresh: without a stored login it gives the login text.
        auto refreshed = platform->refresh_login(folder.path());
        ASSERT_FALSE(refreshed.ok());
        EXPECT_EQ(refreshed.error().message(), kLoginUnavailableText);
    }
}

}  // namespace
}  // namespace vellora::lighting
