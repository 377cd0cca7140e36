/*
 * Implements the session backend on the Windows Runtime media session manager. ensure_manager has
 * to succeed first, because sessions are obtained from the manager it stores; the other calls then
 * work on a SessionRef. Asynchronous requests go through one helper that waits with a time limit,
 * so these methods block the calling thread. Cover art takes three steps: the properties, a stream
 * opened from them, and the bytes read from that stream. Failures come back as null, an empty
 * optional, empty text, an unknown state or false.
 */
#include "media_control/media_sessions_win.hpp"

#include <utility>

#include "platform/win/winrt_win.hpp"

namespace vellora::media_control {

namespace abi = platform::media_control_abi;
namespace winrt = platform::winrt;

namespace {

// Waits for the operation and takes its result; false when it failed, was cancelled or ran out
// of time.
template <class Result, class Operation>
bool await_result(Operation* operation, std::chrono::milliseconds limit, Result* result) {
    // The order matters: GetResults may only be asked once the operation has completed, and the
    // null test has to come before the wait.
    return operation != nullptr && winrt::wait_for_async(operation, limit).completed() &&
           SUCCEEDED(operation->GetResults(result));
}

SessionRef wrap(ComPtr<abi::ISession> session) {
    // A missing session stays a null SessionRef and does not become a reference to an empty
    // holder, so callers can test the reference alone.
    if (!session) {
        return nullptr;
    }
    return std::make_shared<MediaSession>(MediaSession{std::move(session)});
}

// The pointer is borrowed, without a reference of its own, and must not outlive the SessionRef it
// came from.
abi::ISession* raw(const SessionRef& session) {
    return session ? session->session.get() : nullptr;
}

// Null stands for a missing session as well as a failed call; playback_state and controls both
// test for it.
ComPtr<abi::IPlaybackInfo> playback_info(const SessionRef& session) {
    ComPtr<abi::IPlaybackInfo> info;
    abi::ISession* s = raw(session);
    if (s == nullptr || FAILED(s->GetPlaybackInfo(info.put()))) {
        return nullptr;
    }
    return info;
}

// The getter is passed as a member pointer so that one function serves all five flags. An empty
// result means the flag could not be read, which is kept apart from a flag that reads false.
std::optional<bool> read_flag(
    abi::IPlaybackControls* controls,
    HRESULT (STDMETHODCALLTYPE abi::IPlaybackControls::*getter)(boolean*)) {
    boolean value = 0;
    if (FAILED((controls->*getter)(&value))) {
        return std::nullopt;
    }
    return value != 0;
}

// A failed getter gives empty text, so an unreadable title does not cost the artist.
std::string read_text(abi::IMediaProperties* props,
                      HRESULT (STDMETHODCALLTYPE abi::IMediaProperties::*getter)(HSTRING*)) {
    winrt::Hstring text;
    if (FAILED((props->*getter)(text.put()))) {
        return {};
    }
    return text.utf8();
}

using PropertiesPtr = ComPtr<abi::IMediaProperties>;

// Reads the opened cover stream. Each read starts a new input stream at offset 0, so a second call
// returns the leading bytes again and does not continue after the first.
class WinThumbnail final : public ThumbnailStream {
  public:
    WinThumbnail(ComPtr<abi::IRandomAccessStream> stream, std::chrono::milliseconds limit)
        : stream_(std::move(stream)), limit_(limit) {}

    std::optional<std::uint64_t> size() override {
        UINT64 value = 0;
        if (FAILED(stream_->get_Size(&value))) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::vector<std::uint8_t>> read(std::uint32_t count) override {
        ComPtr<abi::IInputStream> input;
        if (FAILED(stream_->GetInputStreamAt(0, input.put())) || !input) {
            return std::nullopt;
        }
        auto factory = winrt::activation_factory_as<abi::IDataReaderFactory>(
            abi::kDataReaderClass, winrt::to_windows_guid(abi::kDataReaderFactoryId));
        if (!factory.ok()) {
            return std::nullopt;
        }
        ComPtr<abi::IDataReader> reader;
        if (FAILED(factory.value()->CreateDataReader(input.get(), reader.put())) || !reader) {
            return std::nullopt;
        }
        ComPtr<abi::IAsyncOperation<UINT32>> load;
        UINT32 loaded = 0;
        // `count` is an upper bound: if 65536 bytes are asked for and 20000 arrive, the result
        // holds 20000. An answer larger than the request is refused before it can size the buffer.
        if (FAILED(reader->LoadAsync(count, load.put())) ||
            !await_result(load.get(), limit_, &loaded) || loaded > count) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes(loaded);
        // Loading nothing is not a failure: it gives an empty vector, while errors give nullopt.
        if (loaded > 0 && FAILED(reader->ReadBytes(loaded, bytes.data()))) {
            return std::nullopt;
        }
        return bytes;
    }

  private:
    ComPtr<abi::IRandomAccessStream> stream_;
    std::chrono::milliseconds limit_;
};

}  // namespace

// The manager is requested once and then kept. It is stored only after every step has succeeded,
// so a failed attempt leaves the member empty and the next call starts over.
bool WinSessionBackend::ensure_manager() {
    if (manager_) {
        return true;
    }
    auto statics = winrt::activation_factory_as<abi::ISessionManagerStatics>(
        abi::kSessionManagerClass, winrt::to_windows_guid(abi::kSessionManagerStaticsId));
    if (!statics.ok()) {
        return false;
    }
    ComPtr<abi::IAsyncOperation<abi::ISessionManager*>> request;
    ComPtr<abi::ISessionManager> manager;
    if (FAILED(statics.value()->RequestAsync(request.put())) ||
        !await_result(request.get(), limits_.manager, manager.put()) || !manager) {
        return false;
    }
    manager_ = std::move(manager);
    return true;
}

SessionRef WinSessionBackend::current_session() {
    ComPtr<abi::ISession> session;
    // The call can succeed without yielding a session; wrap turns that into null too, so the
    // caller sees no difference from a failure.
    if (!manager_ || FAILED(manager_->GetCurrentSession(session.put()))) {
        return nullptr;
    }
    return wrap(std::move(session));
}

std::optional<std::vector<SessionRef>> WinSessionBackend::sessions() {
    ComPtr<abi::IVectorView<abi::ISession*>> list;
    UINT32 size = 0;
    // Nullopt means the list could not be read; a readable list without sessions gives an empty
    // vector.
    if (!manager_ || FAILED(manager_->GetSessions(list.put())) || !list ||
        FAILED(list->get_Size(&size))) {
        return std::nullopt;
    }
    std::vector<SessionRef> out;
    out.reserve(size);
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::ISession> session;
        // A session that cannot be fetched is skipped, so the result may be shorter than `size`
        // and its positions need not match those in the system's list.
        if (SUCCEEDED(list->GetAt(i, session.put())) && session) {
            out.push_back(wrap(std::move(session)));
        }
    }
    return out;
}

// A null session and a failed call both give nullopt, so an empty string can only come from a call
// that succeeded.
std::optional<std::string> WinSessionBackend::source_app_id(const SessionRef& session) {
    abi::ISession* s = raw(session);
    winrt::Hstring id;
    if (s == nullptr || FAILED(s->get_SourceAppUserModelId(id.put()))) {
        return std::nullopt;
    }
    return id.utf8();
}

PlaybackState WinSessionBackend::playback_state(const SessionRef& session) {
    const auto info = playback_info(session);
    INT32 status = 0;
    if (!info || FAILED(info->get_PlaybackStatus(&status))) {
        return PlaybackState::unknown;
    }
    return playback_state_from_status(status);
}

std::optional<SessionProperties> WinSessionBackend::media_properties(const SessionRef& session) {
    abi::ISession* s = raw(session);
    ComPtr<abi::IAsyncOperation<abi::IMediaProperties*>> operation;
    PropertiesPtr props;
    // The null test must stay first, since the start of the request already goes through `s`. The
    // result is read only after a wait limited by the per-call limit.
    if (s == nullptr || FAILED(s->TryGetMediaPropertiesAsync(operation.put())) ||
        !await_result(operation.get(), limits_.call, props.put()) || !props) {
        return std::nullopt;
    }
    SessionProperties out;
    out.title = read_text(props.get(), &abi::IMediaProperties::get_Title);
    out.artist = read_text(props.get(), &abi::IMediaProperties::get_Artist);
    // This comes last because the move empties `props`, which both text reads need. The pointer is
    // kept behind an untyped holder so that open_thumbnail can use the same properties later.
    out.native = std::make_shared<PropertiesPtr>(std::move(props));
    return out;
}

std::unique_ptr<ThumbnailStream> WinSessionBackend::open_thumbnail(const SessionProperties& props) {
    // The cast is valid only because media_properties stores exactly a PropertiesPtr in `native`;
    // changing the type there means changing it here.
    const auto* held = static_cast<const PropertiesPtr*>(props.native.get());
    if (held == nullptr || !*held) {
        return nullptr;
    }
    ComPtr<abi::IRandomAccessStreamReference> reference;
    if (FAILED((*held)->get_Thumbnail(reference.put())) || !reference) {
        return nullptr;
    }
    ComPtr<abi::IAsyncOperation<abi::IRandomAccessStreamWithContentType*>> open;
    ComPtr<abi::IRandomAccessStreamWithContentType> opened;
    if (FAILED(reference->OpenReadAsync(open.put())) ||
        !await_result(open.get(), limits_.call, opened.put()) || !opened) {
        return nullptr;
    }
    // The open request yields the stream under its content-type interface, while size and read
    // need the random access interface of the same object, so that one is queried.
    auto stream =
        opened.query<abi::IRandomAccessStream>(winrt::to_windows_guid(abi::kRandomAccessStreamId));
    if (!stream.ok()) {
        return nullptr;
    }
    return std::make_unique<WinThumbnail>(std::move(stream).value(), limits_.call);
}

std::optional<SessionControls> WinSessionBackend::controls(const SessionRef& session) {
    const auto info = playback_info(session);
    ComPtr<abi::IPlaybackControls> controls;
    if (!info || FAILED(info->get_Controls(controls.put())) || !controls) {
        return std::nullopt;
    }
    using C = abi::IPlaybackControls;
    SessionControls out;
    // The flags are read independently: if one getter fails, only its field is empty and the
    // others stay usable.
    out.previous = read_flag(controls.get(), &C::get_IsPreviousEnabled);
    out.next = read_flag(controls.get(), &C::get_IsNextEnabled);
    out.pause = read_flag(controls.get(), &C::get_IsPauseEnabled);
    out.play = read_flag(controls.get(), &C::get_IsPlayEnabled);
    out.toggle_play_pause = read_flag(controls.get(), &C::get_IsPlayPauseToggleEnabled);
    return out;
}

bool WinSessionBackend::try_call(const SessionRef& session, SessionCall call) {
    abi::ISession* s = raw(session);
    if (s == nullptr) {
        return false;
    }
    ComPtr<abi::BoolOperation> operation;
    // Starting from a failure makes a `call` value outside the cases return false without waiting
    // on an operation that was never started.
    HRESULT hr = E_FAIL;
    switch (call) {
        case SessionCall::skip_previous:
            hr = s->TrySkipPreviousAsync(operation.put());
            break;
        case SessionCall::skip_next:
            hr = s->TrySkipNextAsync(operation.put());
            break;
        case SessionCall::pause:
            hr = s->TryPauseAsync(operation.put());
            break;
        case SessionCall::play:
            hr = s->TryPlayAsync(operation.put());
            break;
        case SessionCall::toggle_play_pause:
            hr = s->TryTogglePlayPauseAsync(operation.put());
            break;
    }
    boolean done = 0;
    // True needs all three: the request started, it completed within the limit, and the session
    // reported success. Running out of time therefore counts as false.
    return SUCCEEDED(hr) && await_result(operation.get(), limits_.call, &done) && done != 0;
}

}  // namespace vellora::media_control
