#include <gtest/gtest.h>
#include <propvarutil.h>
#include <shobjidl.h>

#include "base/com_win.hpp"

namespace vellora {
namespace {

TEST(ComHelpers, SmartPointerCountsReferences) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(com.ok());
    ComPtr<IShellLinkW> link;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, link.put_void())));
    ComPtr<IShellLinkW> copy = link;
    EXPECT_EQ(copy.get(), link.get());
    // One reference from each owner: AddRef/Release report the count.
    EXPECT_EQ(link->AddRef(), 3u);
    EXPECT_EQ(link->Release(), 2u);
    copy.reset();
    EXPECT_FALSE(copy);

    auto file = link.query<IPersistFile>(IID_IPersistFile);
    EXPECT_TRUE(file.ok());
    auto missing = link.query<IShellFolder>(IID_IShellFolder);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().hresult(), static_cast<HResult>(E_NOINTERFACE));

    ComPtr<IShellLinkW> empty;
    EXPECT_EQ(empty.query<IPersistFile>(IID_IPersistFile).error().hresult(), kEPointer);
}

TEST(ComHelpers, ApartmentScopesNest) {
    CoInitScope sta(COINIT_APARTMENTTHREADED);
    EXPECT_TRUE(sta.ok());
    // A second, different model on the same thread fails and must not uninitialise.
    CoInitScope mta(COINIT_MULTITHREADED);
    EXPECT_FALSE(mta.ok());
    EXPECT_EQ(mta.hresult(), RPC_E_CHANGED_MODE);
}

TEST(ComHelpers, VariantsAndPropVariants) {
    UniqueVariant text;
    ASSERT_TRUE(text.set_bstr(L""));
    EXPECT_EQ(text.value().vt, VT_BSTR);
    ASSERT_NE(text.value().bstrVal, nullptr);  // an empty text is still a BSTR
    EXPECT_EQ(SysStringLen(text.value().bstrVal), 0u);
    text.set_i4(7);
    EXPECT_EQ(text.value().vt, VT_I4);

    UniquePropVariant value;
    ASSERT_TRUE(SUCCEEDED(InitPropVariantFromString(L"Vendor.App!Main", value.put())));
    EXPECT_EQ(propvariant_to_text(value.get(), 512), L"Vendor.App!Main");
    // A buffer too small for the text fails instead of cutting it.
    EXPECT_FALSE(propvariant_to_text(value.get(), 4));
    UniquePropVariant empty;
    EXPECT_EQ(empty.get().vt, VT_EMPTY);
}

}  // namespace
}  // namespace vellora
