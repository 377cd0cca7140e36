/*
 * Tests the Windows side of the volume code in three settings: with a fake endpoint, on a thread
 * without COM, and with COM against whatever audio hardware the machine has. The fake makes levels
 * and failures predictable, while the last setting accepts a machine with or without an output.
 * Throughout, the original HRESULT has to reach the caller.
 */
#include "quick_devices/volume_win.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora::quick_devices {
namespace {

// An endpoint volume that records the level it is given and fails when told to.
class FakeEndpointVolume final : public IAudioEndpointVolume {
  public:
    HRESULT set_result = S_OK;
    // Starts outside the valid range of 0 to 1, so a level that was never set cannot pass for a
    // clamped one.
    float level = -1.0F;
    bool context_given = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and Release never deletes, because the test keeps this object on its
    // stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
        // This and the other unused methods fail, so code that came to depend on one of them would
        // get an error, not a made-up success.
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float value, LPCGUID context) override {
        // The level is recorded even when set_result is a failure, as the call did arrive.
        level = value;
        context_given = context != nullptr;
        return set_result;
    }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, float, LPCGUID) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, float, LPCGUID) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, float*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMute(BOOL, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMute(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolumeRange(float*, float*, float*) override { return E_NOTIMPL; }
};

TEST(EndpointVolume, SetsTheClampedLevelAndReportsTheDevicesFailure) {
    FakeEndpointVolume volume;
    ASSERT_TRUE(set_endpoint_volume(&volume, -0.5F));
    EXPECT_EQ(volume.level, 0.0F);
    ASSERT_TRUE(set_endpoint_volume(&volume, 1.7F));
    EXPECT_EQ(volume.level, 1.0F);
    // The level is set with a null event context, so no identifier of the caller goes along with
    // the change.
    EXPECT_FALSE(volume.context_given);

    volume.set_result = E_ACCESSDENIED;
    const Result<void> refused = set_endpoint_volume(&volume, 0.5F);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().hresult(), static_cast<HResult>(E_ACCESSDENIED));

    // A null endpoint is reported as an error and not dereferenced.
    EXPECT_EQ(set_endpoint_volume(nullptr, 0.5F).error().hresult(), kEPointer);
}

// Without COM on the thread every operation fails with COM's own error, and the id read yields
// nothing; none of them may pretend to have worked.
TEST(MasterVolume, EveryOperationFailsCleanlyWithoutCom) {
    // Holds only while nothing has initialised COM on this thread, which is why the next test
    // keeps its initialisation in a local scope.
    const auto not_initialised = static_cast<HResult>(CO_E_NOTINITIALIZED);
    EXPECT_EQ(open_endpoint_volume().error().hresult(), not_initialised);
    EXPECT_EQ(read_master_volume().error().hresult(), not_initialised);
    EXPECT_EQ(set_master_volume(0.5F).error().hresult(), not_initialised);
    EXPECT_EQ(toggle_master_mute().error().hresult(), not_initialised);
    EXPECT_EQ(list_output_devices().error().hresult(), not_initialised);
    EXPECT_EQ(set_default_output_device("{0.0.0.00000000}.{x}").error().hresult(), not_initialised);
    EXPECT_EQ(default_output_device_id(nullptr), std::nullopt);
}

TEST(MasterVolume, FailuresCarryTheSameErrorAndSwitchingRefusesUnknownIds) {
    // Declared first so that it is destroyed last, after every result obtained under COM.
    CoInitScope com(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(com.ok());
    const Result<VolumeState> read = read_master_volume();
    // Both outcomes are valid, since a test machine may have no audio output.
    if (read) {
        EXPECT_GE(read->level, 0.0F);
        EXPECT_LE(read->level, 1.0F);
    } else {
        // Without an output the writes fail the same way instead of claiming success.
        EXPECT_EQ(set_master_volume(0.5F).error(), open_endpoint_volume().error());
        EXPECT_EQ(toggle_master_mute().error(), open_endpoint_volume().error());
    }
    const Result<std::vector<OutputDevice>> outputs = list_output_devices();
    if (outputs) {
        for (const OutputDevice& d : *outputs) {
            EXPECT_FALSE(d.id.empty());
        }
    }
    const Result<bool> unknown = set_default_output_device("{0.0.0.00000000}.{no-such-device}");
    // An error and a plain false both pass; only a claim that the switch happened fails.
    EXPECT_FALSE(unknown && *unknown);
    // The bytes FF and FE never occur in UTF-8, so the id cannot be converted. This must be an
    // argument error whatever devices exist.
    const Result<bool> ill_formed = set_default_output_device(std::string("\xFF\xFE", 2));
    ASSERT_FALSE(ill_formed);
    EXPECT_EQ(ill_formed.error().hresult(), kEInvalidArg);
}

}  // namespace
}  // namespace vellora::quick_devices
