#include "platform/winrt_signature.hpp"

#include <gtest/gtest.h>

namespace vellora::platform::winrt {
namespace {

constexpr Guid kBooleanAsyncOperation{
    0xcdb5efb3, 0x5788, 0x509d, {0x9b, 0xe1, 0x71, 0xcc, 0xb8, 0xa3, 0x36, 0x2a}};

TEST(WinrtSignature, SpellsIdsAndInstantiations) {
    EXPECT_EQ(guid_signature(kAsyncOperationGeneric), "{9fc2b0bb-e446-44e2-aa61-9cab8f636af2}");
    EXPECT_EQ(pinterface_signature(kVectorViewGeneric, {"string"}),
              "pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};string)");
    EXPECT_EQ(
        runtime_class_signature("Windows.Foundation.Uri", "{9e365e57-48b2-4160-956f-c7385120bbfc}"),
        "rc(Windows.Foundation.Uri;{9e365e57-48b2-4160-956f-c7385120bbfc})");
}

// Ids published with the system's headers; each must follow from its signature.
TEST(WinrtSignature, DerivesThePublishedIds) {
    const struct {
        std::string signature;
        std::string iid;
    } cases[] = {
        // Both declared by mingw-w64's windows.foundation.h.
        {pinterface_signature(kAsyncOperationGeneric, {"b1"}),
         "{cdb5efb3-5788-509d-9be1-71ccb8a3362a}"},
        {pinterface_signature(kAsyncOperationCompletedHandlerGeneric, {"b1"}),
         "{c1d3d1a2-ae17-5a5f-b5a2-bdcc8844889a}"},
        // mingw-w64 declares another id for this one; the system's own headers and every
        // system component use the derived one.
        {pinterface_signature(kVectorViewGeneric, {"string"}),
         "{2f13c006-a03a-5f69-b090-75a43e33423e}"},
        {pinterface_signature(kIterableGeneric, {"string"}),
         "{e2fcc7c1-3bfc-5a0b-b2b0-72e769d1cb7e}"},
    };
    for (const auto& c : cases) {
        const auto iid = parameterized_iid(c.signature);
        ASSERT_TRUE(iid.ok()) << c.signature;
        EXPECT_EQ(guid_signature(iid.value()), c.iid) << c.signature;
    }
    EXPECT_EQ(parameterized_iid(pinterface_signature(kAsyncOperationGeneric, {"b1"})).value(),
              kBooleanAsyncOperation);
}

}  // namespace
}  // namespace vellora::platform::winrt
