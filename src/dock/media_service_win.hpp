#pragma once
// The media service of a dock run: the media workers behind it, the dock's tracking of their
// reports, the audio capture that follows the media source, the source window's title and the
// current track's cover picture.

#include <memory>

#include "audio/capture_control.hpp"
#include "dock/media_tracking.hpp"
#include "dock/services.hpp"

namespace vellora::dock {

struct DockRun;

// `start_workers` starts the run's media workers (none: nothing is tracked); `start_capture`
// starts an audio capture of a process.
std::unique_ptr<MediaService> make_media_service(DockRun& run, MediaWorkerStarter start_workers,
                                                 audio::CaptureStarter start_capture);

}  // namespace vellora::dock
