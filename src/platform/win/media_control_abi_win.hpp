/*
 * Declares the interfaces for finding media sessions, reading what they play and steering them.
 * The manager's statics start an asynchronous request for the manager, which gives the sessions; a
 * session leads to its playback state, its media properties and its transport commands. A
 * thumbnail takes a longer path: the stream reference is opened, the result queried for a random
 * access stream, an input stream taken from it and wrapped in a data reader, which loads bytes
 * before they can be read. Each asynchronous step must finish before its result is used.
 */
#pragma once
// Windows.Media.Control (the global system media transport controls) and the stream interfaces a
// session's thumbnail is read through. mingw-w64 has no header for the first and only a few of
// the second; each interface is declared up to the last method used, in its published order.
// Objects come back from methods as the interface their signature names, so the parameterised
// interfaces need no id to be called; their ids are derived (and checked against published
// values) only where a query or a test needs them.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include "base/guid.hpp"
#include "platform/win/winrt_win.hpp"

namespace vellora::platform::media_control_abi {

using winrt::IAsyncOperation;
using winrt::IVectorView;

// Wide text for the HSTRING that activation takes; the narrow copy below serves type signatures.
// The two must spell the same class.
inline constexpr wchar_t kSessionManagerClass[] =
    L"Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";
// Activated only through its factory, since a reader has to be made over an input stream.
inline constexpr wchar_t kDataReaderClass[] = L"Windows.Storage.Streams.DataReader";

// Runtime class names and default interface ids, as their type signatures spell them.
inline constexpr char kSessionManagerClassName[] =
    "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";
inline constexpr char kSessionClassName[] =
    "Windows.Media.Control.GlobalSystemMediaTransportControlsSession";
inline constexpr char kMediaPropertiesClassName[] =
    "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionMediaProperties";

inline constexpr Guid kSessionManagerStaticsId{
    0x2050C4EE, 0x11A0, 0x57DE, {0xAE, 0xD7, 0xC9, 0x7C, 0x70, 0x33, 0x82, 0x45}};
inline constexpr Guid kSessionManagerId{
    0xCACE8EAC, 0xE86E, 0x504A, {0xAB, 0x31, 0x5F, 0xF8, 0xFF, 0x1B, 0xCE, 0x49}};
// A runtime class enters a type signature as its name and default interface id, here
// rc(Windows.Media.Control.GlobalSystemMediaTransportControlsSession;{7148c835-9b14-5ae2-ab85-dc9b1c14e1a8}).
// The id of a list or operation over sessions is hashed from such text, so one changed character
// yields a different id.
inline constexpr Guid kSessionId{
    0x7148C835, 0x9B14, 0x5AE2, {0xAB, 0x85, 0xDC, 0x9B, 0x1C, 0x14, 0xE1, 0xA8}};
inline constexpr Guid kMediaPropertiesId{
    0x68856CF6, 0xADB4, 0x54B2, {0xAC, 0x16, 0x05, 0x83, 0x79, 0x07, 0xAC, 0xB6}};
inline constexpr Guid kPlaybackInfoId{
    0x94B4B6CF, 0xE8BA, 0x51AD, {0x87, 0xA7, 0xC1, 0x0A, 0xDE, 0x10, 0x61, 0x27}};
inline constexpr Guid kPlaybackControlsId{
    0x6501A3E6, 0xBC7A, 0x503A, {0xBB, 0x1B, 0x68, 0xF1, 0x58, 0xF3, 0xFB, 0x03}};
inline constexpr Guid kRandomAccessStreamReferenceId{
    0x33EE3134, 0x1DD6, 0x4E3A, {0x80, 0x67, 0xD1, 0xC1, 0x62, 0xE8, 0x64, 0x2B}};
inline constexpr Guid kRandomAccessStreamWithContentTypeId{
    0xCC254827, 0x4B3D, 0x438F, {0x92, 0x32, 0x10, 0xC7, 0x6B, 0xC7, 0xE0, 0x38}};
// Needed because the opened thumbnail arrives as the content-type interface, which declares no
// size or read method of its own.
inline constexpr Guid kRandomAccessStreamId{
    0x905A0FE1, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
inline constexpr Guid kDataReaderFactoryId{
    0xD7527847, 0x57DA, 0x4E15, {0x91, 0x4C, 0x06, 0x80, 0x66, 0x99, 0xA0, 0x98}};

// GlobalSystemMediaTransportControlsSessionPlaybackStatus is an Int32 enumeration; Playing 4
// and Paused 5 are the values the workers tell apart.

struct IInputStream : IInspectable {};

struct IRandomAccessStream : IInspectable {
    // A 64-bit size, while LoadAsync and ReadBytes count in 32 bits. Check the range before
    // narrowing: 4294967297 would turn into 1.
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Size(UINT64 value) = 0;
    // Position is a byte offset from the start of the stream, so 0 reads it whole.
    virtual HRESULT STDMETHODCALLTYPE GetInputStreamAt(UINT64 position, IInputStream** stream) = 0;
};

// IRandomAccessStreamWithContentType: asked for IRandomAccessStream to read it.
struct IRandomAccessStreamWithContentType : IInspectable {};

struct IRandomAccessStreamReference : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    OpenReadAsync(IAsyncOperation<IRandomAccessStreamWithContentType*>** operation) = 0;
};

// Own methods start at entry 6, after those of IInspectable, and LoadAsync is entry 29. The unused
// reads between must stay, or LoadAsync would call one of them.
struct IDataReader : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_UnconsumedBufferLength(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UnicodeEncoding(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UnicodeEncoding(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ByteOrder(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ByteOrder(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_InputStreamOptions(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_InputStreamOptions(UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadByte(BYTE* value) = 0;
    // Copies from bytes already loaded and does not fetch more; asking for more than
    // get_UnconsumedBufferLength reports fails. The caller's buffer must have room for count
    // bytes.
    virtual HRESULT STDMETHODCALLTYPE ReadBytes(UINT32 count, BYTE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadBuffer(UINT32 length, IInspectable** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadBoolean(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadGuid(GUID* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt16(INT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt32(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt64(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt16(UINT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt32(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt64(UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadSingle(FLOAT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadDouble(DOUBLE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadString(UINT32 length, HSTRING* value) = 0;
    // DateTime and TimeSpan are structs around one Int64 in 100-nanosecond units, so a plain INT64
    // receives either.
    virtual HRESULT STDMETHODCALLTYPE ReadDateTime(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadTimeSpan(INT64* value) = 0;
    // DataReaderLoadOperation, an IAsyncOperation<UInt32>.
    virtual HRESULT STDMETHODCALLTYPE LoadAsync(UINT32 count,
                                                IAsyncOperation<UINT32>** operation) = 0;
};

struct IDataReaderFactory : IInspectable {
    // Returns the reader typed, so no further query is needed.
    virtual HRESULT STDMETHODCALLTYPE CreateDataReader(IInputStream* input,
                                                       IDataReader** reader) = 0;
};

// Tells which commands the session accepts at present. Each flag is a one-byte boolean, not a
// BOOL.
struct IPlaybackControls : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayPauseToggleEnabled(boolean* value) = 0;
};

// Both getters answer at once, unlike the media properties, which need an asynchronous call.
struct IPlaybackInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Controls(IPlaybackControls** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(INT32* value) = 0;
};

struct IMediaProperties : IInspectable {
    // Text getters hand over an HSTRING the caller must delete. An empty string is a null HSTRING,
    // so null here is not a failure.
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Subtitle(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumTitle(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TrackNumber(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Genres(IVectorView<HSTRING>** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumTrackCount(INT32* value) = 0;
    // A nullable boxed value in the SDK, left as IInspectable.
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackType(IInspectable** value) = 0;
    // May succeed with null when the session offers no picture; test the pointer before opening
    // it.
    virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IRandomAccessStreamReference** value) = 0;
};

using BoolOperation = IAsyncOperation<boolean>;

// Commands report on three levels: the HRESULT says whether the operation started, its status
// whether it completed, and its boolean whether the session took the command. A successful call
// alone does not prove that playback changed.
struct ISession : IInspectable {
    // Identifies the app behind the session, in an HSTRING the caller deletes.
    virtual HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    TryGetMediaPropertiesAsync(IAsyncOperation<IMediaProperties*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimelineProperties(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlaybackInfo(IPlaybackInfo** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryPlayAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryPauseAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryStopAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryRecordAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryFastForwardAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryRewindAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TrySkipNextAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TrySkipPreviousAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryChangeChannelUpAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryChangeChannelDownAsync(BoolOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryTogglePlayPauseAsync(BoolOperation** operation) = 0;
};

struct ISessionManager : IInspectable {
    // Succeeds with null when no session is current, so check the pointer too.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** value) = 0;
    // The list holds interface pointers, and each element read from it carries a reference to
    // release.
    virtual HRESULT STDMETHODCALLTYPE GetSessions(IVectorView<ISession*>** value) = 0;
};

// Obtained as the activation factory of kSessionManagerClass under kSessionManagerStaticsId; it is
// the entry to everything else here except the data reader.
struct ISessionManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    RequestAsync(IAsyncOperation<ISessionManager*>** operation) = 0;
};

}  // namespace vellora::platform::media_control_abi
