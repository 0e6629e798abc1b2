// Script registration of the audio manager.
#include "engine/lua/bind.h"
#include "host/platform/audio_manager.h"

namespace Common::Utils {
namespace {
// A free function over the inherited accessor, so that scripts can read the singleton as a static
// property.
AudioManager* Instance() { return AudioManager::Instance(); }
// Reads the id the next PlaySound will take, not the last one given out: after a first sound with
// id 0 it returns 1.
int CurId() { return AudioManager::curId; }
// Lets a script leave out the loop flag; an effect then plays once. Empty callbacks may pass
// through, as the manager tests both before calling them.
int PlaySoundOf(AudioManager& m, std::string path, std::optional<bool> loop, std::function<void()> cb,
                std::function<void()> playCb) {
  return m.PlaySound(path, loop.value_or(false), std::move(cb), std::move(playCb));
}
// Music has the opposite default: with the flag left out it loops.
void PlayBGMOf(AudioManager& m, std::string path, std::optional<bool> loop) { m.PlayBGM(path, loop.value_or(true)); }
}  // namespace

// The volume properties write through the same setters as the methods, so assigning SoundVolume
// also updates the sources and stores the preference. The casts on UpdateTimeLineSoundState are
// needed because its name alone is ambiguous between two overloads.
HEARTH_REGISTER {
  engine::lua::ClassBuilder<AudioManager>("Common.Utils.AudioManager")
      .base<engine::Behaviour>()
      .staticProperty<&Instance>("Instance")
      .staticProperty<&CurId>("curId")
      .method<&PlayBGMOf>("PlayBGM")
      .method<&AudioManager::ResumeBGM>("ResumeBGM")
      .method<&AudioManager::StopBGM>("StopBGM")
      .method<&PlaySoundOf>("PlaySound")
      .method<&AudioManager::StopSound>("StopSound")
      .method<&AudioManager::GetAudioSource>("GetAudioSource")
      .method<&AudioManager::Play3dSound>("Play3dSound")
      .method<&AudioManager::SetMusicVolume>("SetMusicVolume")
      .method<&AudioManager::SetSoundVolume>("SetSoundVolume")
      .property<&AudioManager::MusicVolume, &AudioManager::SetMusicVolume>("MusicVolume")
      .property<&AudioManager::SoundVolume, &AudioManager::SetSoundVolume>("SoundVolume")
      .property<&AudioManager::VisibleTimeLineSound, &AudioManager::SetVisibleTimeLineSound>("VisibleTimeLineSound")
      .method<&AudioManager::CheckAudioListenerMute>("CheckAudioListenerMute")
      .method<&AudioManager::AddTimelineAudioTrack>("AddTimelineAudioTrack")
      .method<&AudioManager::RemoveTimelineAudioTrack>("RemoveTimelineAudioTrack")
      .overloads<static_cast<void (AudioManager::*)()>(&AudioManager::UpdateTimeLineSoundState),
                 static_cast<void (AudioManager::*)(engine::Component*)>(&AudioManager::UpdateTimeLineSoundState)>(
          "UpdateTimeLineSoundState")
      .method<&AudioManager::LuaTest>("LuaTest");
}

}  // namespace Common::Utils
