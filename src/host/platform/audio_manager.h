#pragma once
// Music and sound effects for the whole game: one music source, pooled effect sources by sound id, a
// clip cache by asset key, the stored effect volume and the timeline sequences' audio tracks.
#include <functional>
#include <map>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include "engine/assets/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math/vector3.h"
#include "host/common/global_singleton.h"

namespace Common::Utils {

class AudioManager : public Common::Template::UGlobalSingleton<AudioManager> {
 public:
  static constexpr int poolCount = 5;
  // The next id to hand out: the first sound gets 0 and leaves 1 here. Being static, it isn't
  // reset with the instance.
  static inline int curId = 0;

  engine::Ref<engine::audio::AudioSource> m_audioSource;
  engine::Ref<engine::audio::AudioListener> m_audioListener;
  std::vector<engine::Ref<engine::audio::AudioSource>> m_ASPool;  // a stack: the back is the top
  // Holds a source from the moment PlaySound takes it, even before its clip has loaded.
  std::map<int, engine::Ref<engine::audio::AudioSource>> m_ASDict;
  std::map<std::string, engine::Ref<engine::AudioClip>> m_CacheClip;
  std::vector<engine::Ref<engine::Component>> m_TimeLineList;
  float m_musicVolume = 1;
  // Given to a source when it is created and again when its effect starts.
  float m_soundVolume = 1;
  bool m_visibleTimeLineSound = true;

  ~AudioManager() override;
  void Init() override;

  void PlayBGM(const std::string& path, bool loop);
  void ResumeBGM();
  void StopBGM();
  // playCb runs once the clip has been handed to StartEffect, cb after a non-looping sound ends.
  // With a cached clip, playCb runs before the id is returned.
  int PlaySound(const std::string& path, bool loop, std::function<void()> cb, std::function<void()> playCb);
  void StopSound(int soundId);
  engine::audio::AudioSource* GetAudioSource(int soundId);
  void Play3dSound(const std::string& path, engine::Vector3 position);
  void SetMusicVolume(float volume);
  void SetSoundVolume(float volume);
  float MusicVolume() const { return m_musicVolume; }
  float SoundVolume() const { return m_soundVolume; }
  bool VisibleTimeLineSound() const { return m_visibleTimeLineSound; }
  void SetVisibleTimeLineSound(bool visible);
  void CheckAudioListenerMute();
  void AddTimelineAudioTrack(engine::Component* director);
  void RemoveTimelineAudioTrack(engine::Component* director);
  void UpdateTimeLineSoundState();
  void UpdateTimeLineSoundState(engine::Component* director);
  void LuaTest();

 private:
  engine::audio::AudioSource* TakeSource();
  // The clip to play for `path` when `copy` has just arrived: the cache's live clip (the copy is freed),
  // or the copy, which the cache then keeps (a copy of it when it is a shared asset, not a copy).
  engine::AudioClip* CacheArrived(const std::string& path, engine::AudioClip* copy);
  void StartEffect(int id, engine::AudioClip* clip, bool loop, std::function<void()> cb);
  void PlaySource(engine::audio::AudioSource* source, engine::AudioClip* clip, bool loop);
  // Waits until the source stops, then releases its loads and pools or destroys it.
  engine::Task WaitForEnd(engine::Ref<engine::audio::AudioSource> source, std::function<void()> ended);
  void PoolOrDestroy(engine::audio::AudioSource* source);

  // The music's own copy of its clip (an instantiating load's copy belongs to whoever asked).
  engine::Ref<engine::AudioClip> m_musicClip;
  // Sources playing a Play3dSound effect (not under an id), so that the effect volume reaches them.
  std::vector<engine::Ref<engine::audio::AudioSource>> m_3dSources;
};

}  // namespace Common::Utils
