#pragma once
// One colour lamp behind the fake vendor cloud, reached through a shared lighting client on a
// fresh lighting folder, as the lighting page's jobs see it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lighting/client.hpp"
#include "lighting/discovery/device_definition.hpp"
#include "lighting/discovery/fake_mi_cloud.hpp"
#include "lighting/records.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::quick_controls::testing {

class CloudLamp : public ::testing::Test {
  protected:
    CloudLamp() {
        lighting::testing::store_fake_account(platform, folder.path());
        cloud.specs[std::string(lighting::testing::kColourSpecType)] =
            lighting::testing::colour_lamp_spec();
        cloud.values["1001"] = lighting::testing::colour_lamp_values(true);
        cloud.attach(platform);
    }
    void SetUp() override {
        client = std::make_shared<lighting::SharedLightingClient>();
        client->client = lighting::new_lighting_client(platform.seams, folder.path());
        auto state = lighting::fetch_device_spec(client->client, device, std::nullopt);
        ASSERT_TRUE(state.ok());
        lamp = *state;
        ASSERT_FALSE(lamp.values.empty());
    }

    // The lamp's "on" as the cloud holds it.
    json::Value cloud_power() { return cloud.values["1001"][{2, 1}]; }

    vellora::testing::TempDir folder;
    lighting::testing::FakePlatform platform;
    lighting::testing::FakeMiCloud cloud;
    lighting::Device device{"1001", "台灯", "yeelink.light.color",
                            std::string(lighting::testing::kColourSpecType), true};
    std::shared_ptr<lighting::SharedLightingClient> client;
    lighting::LampState lamp;
};

}  // namespace vellora::quick_controls::testing
