#include "host/platform/audio_manager.h"

#include "engine/audio/timeline_audio.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "host/common/coroutine_controller.h"
#include "host/res/res_manager.h"

namespace Common::Utils {

using engine::audio::AudioSource;

namespace {

// An instantiating load hands each caller its own copy, unless the key's handle was made by a plain load
// elsewhere: then the caller gets the handle's shared asset, which is not the caller's to free.
bool IsOwnCopy(const std::string& key, const engine::AudioClip* clip) {
  auto& handles = ResManager::Instance()->m_dictCatalogAssetInfo;
  auto it = handles.find(key);
  return !(it != handles.end() && it->second && it->second->ResultObject() == clip);
}

void DeleteClip(engine::Ref<engine::AudioClip>& clip) {
  if (engine::AudioClip* c = clip.get()) delete c;
  clip = nullptr;
}

}  // namespace

// Set-up: the music source and the listener on the global object; the pool, map, list and cache are empty.
void AudioManager::Init() {
  m_audioSource = GlobalObject()->AddComponent<AudioSource>();
  m_audioListener = GlobalObject()->AddComponent<engine::audio::AudioListener>();
}

// The cached clips and the music's clip are the manager's own copies.
AudioManager::~AudioManager() {
  for (auto& [key, clip] : m_CacheClip) DeleteClip(clip);
  DeleteClip(m_musicClip);
}

void AudioManager::PlayBGM(const std::string& path, bool loop) {
  // 1. The previous music clip's load goes.
  ResManager::Instance()->AUnload(Refer(m_audioSource.get()));
  // 2-3. The new clip arrives later, as the music's own copy; the previous copy is freed once the source
  // has let go of it.
  engine::Ref<AudioManager> self = this;
  engine::Ref<AudioSource> source = m_audioSource;
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(m_audioSource.get()),
      [self, source, path, loop](engine::AudioClip* clip) {
        if (!clip) return;
        const bool own = IsOwnCopy(path, clip);
        if (!self || !source) {
          if (own) engine::Object::Destroy(clip);
          return;
        }
        source->SetClip(clip);
        source->SetLoop(loop);
        source->Play();
        if (self->m_musicClip.get() != clip) {
          if (engine::AudioClip* previous = self->m_musicClip.get()) engine::Object::Destroy(previous);
          self->m_musicClip = own ? clip : nullptr;
        }
        engine::Log::Info("AudioManager PlayBGM " + path);
      },
      CatalogAssetLoadType::LoadAssetInstantiate, false, false);
}

// Off and on again. A source that is switched off stops, so the music is started again where it was:
// from its position when it was playing or paused, from the start when it had stopped or ended.
void AudioManager::ResumeBGM() {
  AudioSource* music = m_audioSource.get();
  if (!music) return;
  const bool hadVoice = music->voice() != nullptr;
  const double at = music->time();
  music->SetEnabled(false);
  music->SetEnabled(true);
  if (!music->sound()) return;
  music->Play();
  if (hadVoice) music->SetTime(at);
}

void AudioManager::StopBGM() {
  if (m_audioSource) m_audioSource->Stop();
}

// Pops pooled sources until a live one turns up, discarding dead references on the way, and adds a
// new component only when the pool runs out.
AudioSource* AudioManager::TakeSource() {
  while (!m_ASPool.empty()) {
    engine::Ref<AudioSource> s = m_ASPool.back();
    m_ASPool.pop_back();
    if (s) return s.get();
  }
  AudioSource* s = GlobalObject()->AddComponent<AudioSource>();
  // A new source needs the current volume here; pooled ones received it from SetSoundVolume while
  // they waited.
  s->SetVolume(m_soundVolume);
  return s;
}

engine::AudioClip* AudioManager::CacheArrived(const std::string& path, engine::AudioClip* clip) {
  const bool own = IsOwnCopy(path, clip);
  engine::Ref<engine::AudioClip>& cached = m_CacheClip[path];
  if (cached) {
    if (own && cached.get() != clip) engine::Object::Destroy(clip);
    return cached.get();
  }
  // The cache keeps only its own copies: a shared asset goes with its load, so the cache copies it.
  cached = own ? clip : static_cast<engine::AudioClip*>(clip->Clone());
  return clip;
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
  // 4. Otherwise it is loaded under the source as owner; its copy becomes the cache's clip, which
  // outlives the load (the effect's end releases the load).
  engine::Ref<AudioManager> self = this;
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(source),
      [self, id, path, loop, cb = std::move(cb), playCb = std::move(playCb)](engine::AudioClip* clip) mutable {
        if (!clip) return;
        if (!self) {
          if (IsOwnCopy(path, clip)) engine::Object::Destroy(clip);
          return;
        }
        engine::AudioClip* playing = self->CacheArrived(path, clip);
        self->StartEffect(id, playing, loop, std::move(cb));
        if (playCb) playCb();
        engine::Log::Info("AudioManager PlaySound " + path);
      },
      CatalogAssetLoadType::LoadAssetInstantiate, false, false);
  // 5. The id at once, before the clip has arrived.
  return id;
}

void AudioManager::PlaySource(AudioSource* source, engine::AudioClip* clip, bool loop) {
  source->SetVolume(m_soundVolume);
  source->SetClip(clip);
  source->SetLoop(loop);
  source->Play();
}

void AudioManager::StartEffect(int id, engine::AudioClip* clip, bool loop, std::function<void()> cb) {
  auto it = m_ASDict.find(id);
  if (it == m_ASDict.end() || !it->second) return;
  AudioSource* source = it->second.get();
  PlaySource(source, clip, loop);
  if (!loop) {
    CoroutineController::Start(WaitForEnd(source, [this, id, cb = std::move(cb)] {
      m_ASDict.erase(id);
      if (cb) cb();
    }));
  }
}

engine::Task AudioManager::WaitForEnd(engine::Ref<AudioSource> source, std::function<void()> ended) {
  while (source && source->isPlaying()) co_await engine::NextFrame();
  if (source) ResManager::Instance()->AUnload(Refer(source.get()));
  std::erase_if(m_3dSources, [&](const engine::Ref<AudioSource>& s) { return !s || s == source; });
  if (source) PoolOrDestroy(source.get());
  if (ended) ended();
}

void AudioManager::PoolOrDestroy(AudioSource* source) {
  const bool pooled = std::find(m_ASPool.begin(), m_ASPool.end(), source) != m_ASPool.end();
  if (pooled || m_ASPool.size() > 4) engine::Object::Destroy(source);
  else m_ASPool.push_back(source);
}

void AudioManager::StopSound(int soundId) {
  auto it = m_ASDict.find(soundId);
  if (it != m_ASDict.end() && it->second) it->second->Stop();
}

AudioSource* AudioManager::GetAudioSource(int soundId) {
  auto it = m_ASDict.find(soundId);
  return it == m_ASDict.end() ? nullptr : it->second.get();
}

// Loads the clip (or takes it from the cache) and plays it once as an effect, on a source of the pool
// without a sound id. The mixer has no positions, so `position` is not used. When the sound ends the
// source's hold on the clip is released and the source goes back to the pool, as after PlaySound.
void AudioManager::Play3dSound(const std::string& path, engine::Vector3 /*position*/) {
  engine::Log::Info("AudioManager PlaySound " + path);
  AudioSource* source = TakeSource();
  m_3dSources.push_back(source);
  auto cached = m_CacheClip.find(path);
  if (cached != m_CacheClip.end() && cached->second) {
    PlaySource(source, cached->second.get(), false);
    CoroutineController::Start(WaitForEnd(source, nullptr));
    return;
  }
  engine::Ref<AudioManager> self = this;
  engine::Ref<AudioSource> held = source;
  ResManager::Instance()->AAS_Load<engine::AudioClip>(
      path, Refer(source),
      [self, held, path](engine::AudioClip* clip) {
        if (!clip) return;
        if (!self) {
          if (IsOwnCopy(path, clip)) engine::Object::Destroy(clip);
          return;
        }
        engine::AudioClip* playing = self->CacheArrived(path, clip);
        if (held) self->PlaySource(held.get(), playing, false);
        CoroutineController::Start(self->WaitForEnd(held, nullptr));
      },
      CatalogAssetLoadType::LoadAssetInstantiate, false, false);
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
  for (auto& s : m_3dSources)
    if (s) s->SetVolume(volume);
  engine::Prefs::SetFloat("SoundVolume", volume);
  CheckAudioListenerMute();
}

void AudioManager::SetVisibleTimeLineSound(bool visible) {
  m_visibleTimeLineSound = visible;
  UpdateTimeLineSoundState();
}

void AudioManager::CheckAudioListenerMute() {
  // The listener goes off only when both volumes are zero or less: music 0 with effects 0.5 keeps
  // it on.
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
  // Dead directors are removed first, so the loop below passes on live pointers only.
  std::erase_if(m_TimeLineList, [](const engine::Ref<engine::Component>& d) { return !d; });
  for (auto& d : m_TimeLineList) UpdateTimeLineSoundState(d.get());
}

void AudioManager::UpdateTimeLineSoundState(engine::Component* director) {
  auto* timeline = dynamic_cast<engine::audio::TimelineAudio*>(director);
  if (!timeline) return;
  // Timeline audio follows the effect volume, not the music volume: with music 1 and effects 0 the
  // tracks are muted. Hiding timeline sound mutes them at any volume.
  timeline->SetAudioTracksMuted(m_soundVolume <= 0 || !m_visibleTimeLineSound);
  timeline->RebuildGraph();
}

void AudioManager::LuaTest() { PlayBGM("Assets/Res/Audio/BGM/music_logo.mp3", true); }

}  // namespace Common::Utils
