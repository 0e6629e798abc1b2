// Script and template registration of sound sources and the listener.
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/timeline_audio_tracks.h"
#include "engine/lua/bind.h"

namespace engine::audio {
namespace {

// The wrappers from here to ListenerPaused give the ClassBuilder calls below plain function
// addresses. Those that act on one source take it as their first parameter.
AudioClip* Clip(AudioSource& s) { return s.clip(); }
void SetClip(AudioSource& s, AudioClip* c) { s.SetClip(c); }
// AudioSource has two PlayOneShot overloads, and this wrapper settles on the one that takes a clip
// asset. A scale left out arrives as an empty optional and plays at 1.
void OneShot(AudioSource& s, AudioClip* c, std::optional<float> scale) { s.PlayOneShot(c, scale.value_or(1.f)); }
// mute and playOnAwake are public fields without accessors, so each needs a getter and setter pair
// to be bound as a property.
bool Mute(AudioSource& s) { return s.mute; }
void SetMute(AudioSource& s, bool m) { s.mute = m; }
bool PlayOnAwake(AudioSource& s) { return s.playOnAwake; }
void SetPlayOnAwake(AudioSource& s, bool p) { s.playOnAwake = p; }
// Volume and pause live in the one Mixer, not in a listener, so they are bound as static
// properties and a change reaches every source it mixes.
float ListenerVolume() { return Mixer::Instance().volume; }
// Negative volumes become 0, but there is no upper limit: -0.5 is stored as 0, while 1.5 stays
// 1.5.
void SetListenerVolume(float v) { Mixer::Instance().volume = v < 0 ? 0 : v; }
bool ListenerPaused() { return Mixer::Instance().paused; }
void SetListenerPaused(bool p) { Mixer::Instance().paused = p; }

}  // namespace

// The quoted names are what scripts use, so renaming one breaks them; a property given only a
// getter, such as isPlaying, has no setter here.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<AudioSource>("Engine.AudioSource")
      .base<Behaviour>()
      .property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
      .property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
      .property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
      .property<&Mute, &SetMute>("mute")
      .property<&PlayOnAwake, &SetPlayOnAwake>("playOnAwake")
      .property<&AudioSource::time, &AudioSource::SetTime>("time")
      .property<&AudioSource::isPlaying>("isPlaying")
      .method<&AudioSource::Play>("Play")
      .method<&AudioSource::Pause>("Pause")
      .method<&AudioSource::UnPause>("UnPause")
      .method<&AudioSource::Stop>("Stop")
      .property<&Clip, &SetClip>("clip")
      .method<&OneShot>("PlayOneShot");

  ClassBuilder<AudioListener>("Engine.AudioListener")
      .base<Behaviour>()
      .staticProperty<&ListenerVolume, &SetListenerVolume>("volume")
      .staticProperty<&ListenerPaused, &SetListenerPaused>("pause");

  ClassBuilder<TimelineAudioTracks>("Engine.TimelineAudioTracks")
      .base<Behaviour>()
      .method<&TimelineAudioTracks::AddTrack>("AddTrack")
      .property<&TimelineAudioTracks::trackCount>("trackCount")
      .method<&TimelineAudioTracks::TrackOutput>("TrackOutput")
      .method<&TimelineAudioTracks::TrackMuted>("TrackMuted")
      .method<&TimelineAudioTracks::SetTrackMuted>("SetTrackMuted")
      .method<&TimelineAudioTracks::SetAudioTracksMuted>("SetAudioTracksMuted")
      .method<&TimelineAudioTracks::RebuildGraph>("RebuildGraph");
}

}  // namespace engine::audio
