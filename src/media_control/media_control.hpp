#pragma once
// The system's media sessions and the commands the dock's media card sends to them (play, pause,
// next, previous), the current track with its cover art, and the NetEase Cloud Music client,
// which is followed and commanded through its own files, window and URL scheme. Runs on the media
// worker; the dock reads its replies on its tick.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::media_control {}  // namespace vellora::media_control
