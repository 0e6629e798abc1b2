#include "host/platform/audio_manager.h"

#include "engine/audio/timeline_audio.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "host/common/coroutine_controller.h"
#include "host/res/res_manager.h"

namespace Common::Utils {

using engine::audio::AudioSource;

// Set-up: the music source and the listener on the global object; the pool, map, list and cache are empty.
void AudioManager::Init() {
  m_audioSource = GlobalObject()->AddComponent<AudioSource>();
  m_audioListener = GlobalObject()->AddComponent<engine::audio::AudioListener>();
}

void AudioManager::PlayBGM(const std::string& path, bool loop) {
  // 1. The previous music clip goes.
  ResManager::Instance()->AUnload(Refer(m_audioSource.get()));
  // 2-3. The new one arrives later. The clip is shared, not copied: a source keeps its own decoded copy
  // of the bytes, and a copy per play would be an asset nobody frees.
  engine::Ref<AudioSource> source = m_audioSource;
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(m_audioSource.get()),
      [source, path, loop](engine::AudioClip* clip) {
        if (!source || !clip) return;
        source->SetClip(clip);
        source->SetLoop(loop);
        source->Play();
        engine::Log::Info("AudioManager PlayBGM " + path);
      },
      CatalogAssetLoadType::LoadAsset, false, false);
}

// Off and on again.
void AudioManager::ResumeBGM() {
  if (!m_audioSource) return;
  m_audioSource->SetEnabled(false);
  m_audioSource->SetEnabled(true);
}

void AudioManager::StopBGM() {
  if (m_audioSource) m_audioSource->Stop();
}

AudioSource* AudioManager::TakeSource() {
  while (!m_ASPool.empty()) {
    engine::Ref<AudioSource> s = m_ASPool.back();
    m_ASPool.pop_back();
    if (s) return s.get();
  }
  AudioSource* s = GlobalObject()->AddComponent<AudioSource>();
  s->SetVolume(m_soundVolume);
  return s;
}

int AudioManager::PlaySound(const std::string& path, bool loop, std::function<void()> cb, std::function<void()> playCb) {
  // 1-2. A source under a new id.
  AudioSource* source = TakeSource();
  const int id = curId++;
  m_ASDict[id] = source;
  // 3. A live cached clip starts at once.
  auto cached = m_CacheClip.find(path);
  if (cached != m_CacheClip.end() && cached->second) {
    StartEffect(id, cached->second.get(), loop, std::move(cb));
    if (playCb) playCb();
    return id;
  }
  // 4. Otherwise it is loaded under the source as owner.
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(source),
      [this, id, path, loop, cb = std::move(cb), playCb = std::move(playCb)](engine::AudioClip* clip) mutable {
        if (!clip) return;
        StartEffect(id, clip, loop, std::move(cb));
        if (playCb) playCb();
        engine::Log::Info("AudioManager PlaySound " + path);
        if (!m_CacheClip.count(path) || !m_CacheClip[path]) m_CacheClip[path] = clip;
      },
      CatalogAssetLoadType::LoadAsset, false, false);
  // 5. The id at once, before the clip has arrived.
  return id;
}

void AudioManager::StartEffect(int id, engine::AudioClip* clip, bool loop, std::function<void()> cb) {
  auto it = m_ASDict.find(id);
  if (it == m_ASDict.end() || !it->second) return;
  AudioSource* source = it->second.get();
  source->SetVolume(m_soundVolume);
  source->SetClip(clip);
  source->SetLoop(loop);
  source->Play();
  if (!loop) CoroutineController::Start(WaitForEnd(id, source, std::move(cb)));
}

engine::Task AudioManager::WaitForEnd(int id, engine::Ref<AudioSource> source, std::function<void()> cb) {
  while (source && source->isPlaying()) co_await engine::NextFrame();
  if (source) {
    ResManager::Instance()->AUnload(Refer(source.get()));
    m_ASDict.erase(id);
    const bool pooled = std::find(m_ASPool.begin(), m_ASPool.end(), source) != m_ASPool.end();
    if (pooled || m_ASPool.size() > 4) engine::Object::Destroy(source.get());
    else m_ASPool.push_back(source);
  } else {
    m_ASDict.erase(id);
  }
  if (cb) cb();
}

void AudioManager::StopSound(int soundId) {
  auto it = m_ASDict.find(soundId);
  if (it != m_ASDict.end() && it->second) it->second->Stop();
}

AudioSource* AudioManager::GetAudioSource(int soundId) {
  auto it = m_ASDict.find(soundId);
  return it == m_ASDict.end() ? nullptr : it->second.get();
}

// Loads the clip and logs; nothing is played at the position.
void AudioManager::Play3dSound(const std::string& path, engine::Vector3 /*position*/) {
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(this), [](engine::AudioClip*) {}, CatalogAssetLoadType::LoadAsset, false, false);
  engine::Log::Info("AudioManager PlaySound " + path);
}

void AudioManager::SetMusicVolume(float volume) {
  m_musicVolume = volume;
  if (m_audioSource) m_audioSource->SetVolume(volume);
  CheckAudioListenerMute();
}

void AudioManager::SetSoundVolume(float volume) {
  m_soundVolume = volume;
  for (auto& s : m_ASPool)
    if (s) s->SetVolume(volume);
  for (auto& [id, s] : m_ASDict)
    if (s) s->SetVolume(volume);
  engine::Prefs::SetFloat("SoundVolume", volume);
  CheckAudioListenerMute();
}

void AudioManager::SetVisibleTimeLineSound(bool visible) {
  m_visibleTimeLineSound = visible;
  UpdateTimeLineSoundState();
}

void AudioManager::CheckAudioListenerMute() {
  if (m_audioListener) m_audioListener->SetEnabled(m_musicVolume > 0 || m_soundVolume > 0);
  UpdateTimeLineSoundState();
}

void AudioManager::AddTimelineAudioTrack(engine::Component* director) {
  if (!director) return;
  m_TimeLineList.push_back(director);
  UpdateTimeLineSoundState(director);
}

void AudioManager::RemoveTimelineAudioTrack(engine::Component* director) {
  std::erase_if(m_TimeLineList, [director](const engine::Ref<engine::Component>& d) { return d.get() == director; });
}

void AudioManager::UpdateTimeLineSoundState() {
  std::erase_if(m_TimeLineList, [](const engine::Ref<engine::Component>& d) { return !d; });
  for (auto& d : m_TimeLineList) UpdateTimeLineSoundState(d.get());
}

void AudioManager::UpdateTimeLineSoundState(engine::Component* director) {
  auto* timeline = dynamic_cast<engine::audio::TimelineAudio*>(director);
  if (!timeline) return;
  timeline->SetAudioTracksMuted(m_soundVolume <= 0 || !m_visibleTimeLineSound);
  timeline->RebuildGraph();
}

void AudioManager::LuaTest() { PlayBGM("Assets/Res/Audio/BGM/music_logo.mp3", true); }

}  // namespace Common::Utils
