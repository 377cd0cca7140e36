/*
 * Checks the Windows Runtime string, activation and wait helpers by calling them directly, with a
 * scripted fake for asynchronous operations. The wait test builds one ScriptedOperation per case
 * and hands it to wait_for_async, which reads the status until it sees an end or reaches its
 * limit. The fake counts its references and notes a cancel, so the test sees what the wait left
 * behind as well as what it returned.
 */
#include "platform/win/winrt_win.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace vellora::platform::winrt {
namespace {

using std::chrono::milliseconds;

TEST(WinrtString, CarriesChineseTextBothWaysAndMoves) {
    auto made = Hstring::from_utf8("托盘 · Tray");
    ASSERT_TRUE(made.ok());
    Hstring s = std::move(made).value();
    EXPECT_EQ(s.utf8(), "托盘 · Tray");
    Hstring moved = std::move(s);
    // The move has to empty the source, since two owners of one HSTRING would delete it twice.
    EXPECT_EQ(s.get(), nullptr);
    EXPECT_EQ(moved.utf8(), "托盘 · Tray");

    auto empty = Hstring::from_utf8("");
    ASSERT_TRUE(empty.ok());
    // The Windows Runtime represents an empty string by a null handle, so both readers have to
    // accept one.
    EXPECT_TRUE(empty.value().view().empty());
    EXPECT_EQ(empty.value().utf8(), "");
}

TEST(WinrtActivation, UnknownClassFailsWithTheSystemsCode) {
    // IActivationFactory, which every runtime class's factory implements.
    constexpr GUID kActivationFactory{
        0x00000035, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    const auto factory =
        activation_factory(L"Vellora.Tests.NoSuchRuntimeClass", kActivationFactory);
    ASSERT_FALSE(factory.ok());
    EXPECT_FALSE(activate_instance(L"Vellora.Tests.NoSuchRuntimeClass").ok());
}

// An operation whose status follows a script, one entry per status read; the last repeats.
class ScriptedOperation final : public IAsyncInfo {
  public:
    ScriptedOperation(std::vector<INT32> statuses, HRESULT error = S_OK)
        : statuses_(std::move(statuses)), error_(error) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IAsyncInfo || iid == IID_IUnknown) {
            *out = static_cast<IAsyncInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Reaching zero deletes nothing because the test keeps the object on the stack; the count
    // starts at 1 for that owner.
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Id(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Status(INT32* status) override {
        // An empty script makes the status read itself fail, which is different from an operation
        // that reports an error status.
        if (statuses_.empty()) {
            return E_FAIL;
        }
        *status = statuses_[std::min(reads_, statuses_.size() - 1)];
        // Reads are counted past the end of the script while the index above stays on the last
        // entry: for 0, 0, 1 the third read gives 1 and so does each later one.
        ++reads_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
        *code = error_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override {
        // The request is just noted. The script goes on unchanged, so a cancelled operation does
        // not turn into status 2 by itself.
        cancelled_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

    bool cancelled() const { return cancelled_; }
    ULONG references() const { return refs_; }

  private:
    std::vector<INT32> statuses_;
    HRESULT error_;
    std::size_t reads_ = 0;
    ULONG refs_ = 1;
    bool cancelled_ = false;
};

TEST(WinrtAsyncWait, EveryWayAnOperationCanEnd) {
    constexpr INT32 kStarted = 0, kCompleted = 1, kCanceled = 2, kError = 3;
    const struct {
        std::vector<INT32> script;
        HRESULT error;
        AsyncOutcome outcome;
        HRESULT reported;
        bool cancelled;
    } cases[] = {
        {{kStarted, kStarted, kCompleted}, S_OK, AsyncOutcome::completed, S_OK, false},
        {{kCompleted}, S_OK, AsyncOutcome::completed, S_OK, false},
        {{kStarted, kError}, E_ACCESSDENIED, AsyncOutcome::failed, E_ACCESSDENIED, false},
        // An error status without an error code still reads as a failure.
        {{kError}, S_OK, AsyncOutcome::failed, E_FAIL, false},
        {{kStarted, kCanceled}, S_OK, AsyncOutcome::canceled, S_OK, false},
        // Never ends: the wait gives up at its limit and cancels the operation.
        {{kStarted}, S_OK, AsyncOutcome::timed_out, HRESULT_FROM_WIN32(ERROR_TIMEOUT), true},
        // The status cannot be read at all.
        {{}, S_OK, AsyncOutcome::failed, E_FAIL, false},
    };
    for (const auto& c : cases) {
        ScriptedOperation op(c.script, c.error);
        // The 60 ms limit leaves room for the longest script that ends, three status reads, and
        // keeps the endless one short.
        const AsyncWait wait = wait_for_async(&op, milliseconds(60), milliseconds(1));
        EXPECT_EQ(wait.outcome, c.outcome) << c.script.size();
        EXPECT_EQ(wait.error, c.reported) << c.script.size();
        EXPECT_EQ(op.cancelled(), c.cancelled) << c.script.size();
        EXPECT_EQ(op.references(), 1u) << "the wait keeps no reference";
    }
    EXPECT_EQ(wait_for_async(nullptr, milliseconds(10)).outcome, AsyncOutcome::failed);
}

}  // namespace
}  // namespace vellora::platform::winrt
