/*
 * Tracks are kept in a list that only grows, so an index returned by AddTrack stays valid. Setting
 * a mute changes just the stored flag; RebuildGraph is the one place that writes it to the
 * sources.
 */
#include "engine/audio/timeline_audio_tracks.h"

namespace engine::audio {

int TimelineAudioTracks::AddTrack(AudioSource* output) {
  tracks_.push_back({output, false});
  return trackCount() - 1;
}

AudioSource* TimelineAudioTracks::TrackOutput(int index) const {
  return index >= 0 && index < trackCount() ? tracks_[static_cast<size_t>(index)].output.get() : nullptr;
}

bool TimelineAudioTracks::TrackMuted(int index) const {
  return index >= 0 && index < trackCount() && tracks_[static_cast<size_t>(index)].muted;
}

void TimelineAudioTracks::SetTrackMuted(int index, bool muted) {
  if (index >= 0 && index < trackCount()) tracks_[static_cast<size_t>(index)].muted = muted;
}

void TimelineAudioTracks::SetAudioTracksMuted(bool muted) {
  for (auto& t : tracks_) t.muted = muted;
}

// Overwrites whatever mute the source had. When two tracks share one source, the later track wins.
void TimelineAudioTracks::RebuildGraph() {
  ++rebuilds_;
  for (auto& t : tracks_)
    if (AudioSource* s = t.output.get()) s->mute = t.muted;
}

}  // namespace engine::audio
