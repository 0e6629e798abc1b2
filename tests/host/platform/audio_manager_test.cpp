// The audio manager over real clips in a packaged bundle: sound ids, the clip cache, the effect pool,
// the listener's mute and the stored effect volume.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/assets/catalog.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/timeline_audio_tracks.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "host/platform/audio_manager.h"
#include "host/res/res_content.h"

namespace hearth::test {
namespace {

using Common::Utils::AudioManager;
using engine::audio::AudioSource;

constexpr const char* kClick = "Assets/Res/Audio/click.wav";
constexpr const char* kMusic = "Assets/Res/Audio/music.wav";
constexpr const char* kOtherMusic = "Assets/Res/Audio/other.wav";

// A mono tone as WAV bytes.
std::string ToneWav(const std::filesystem::path& dir, double seconds) {
  const auto path = dir / ("tone" + std::to_string(seconds) + ".wav");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> samples(static_cast<size_t>(seconds * info.samplerate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return ReadFile(path);
}

class AudioManagerTest : public ResContent {
 protected:
  void ExtraAssets(BundleSpec& b) override {
    b.assets.push_back({kClick, {engine::AssetType::AudioClip, ToneWav(data_.path(), 0.1)}});
    b.assets.push_back({kMusic, {engine::AssetType::AudioClip, ToneWav(data_.path(), 3)}});
    b.assets.push_back({kOtherMusic, {engine::AssetType::AudioClip, ToneWav(data_.path(), 2)}});
  }
  void SetUp() override {
    ResContent::SetUp();
    // Every asset the catalog loads passes the id transform once: count the loads of each key.
    engine::Catalog::IdTransform previous = engine::Catalog::idTransform();
    engine::Catalog::SetIdTransform([this, previous](const engine::Location& l) {
      ++loads_[l.primaryKey()];
      return previous ? previous(l) : l.internalId();
    });
  }
  void TearDown() override {
    engine::audio::Mixer::Instance().SetOutput(nullptr);
    AudioManager::curId = 0;
    ResContent::TearDown();
  }
  // Owners that hold a load of `key` in the resource manager.
  int Holdings(const std::string& key) {
    int n = 0;
    for (auto& [owner, infos] : res->m_dictReferAssetInfo)
      for (auto& info : infos) n += info && info->Key() == key;
    return n;
  }
  std::map<std::string, int> loads_;
  size_t SourcesOnTheGlobalObject() {
    return AudioManager::GlobalObject()->GetComponents<AudioSource>().size();
  }
};

TEST_F(AudioManagerTest, IdsFollowEachOtherAndTheCacheStartsTheSecondAtOnce) {
  AudioManager* audio = AudioManager::Instance();
  const int first = AudioManager::curId;
  int played = 0;
  const int a = audio->PlaySound(kClick, false, nullptr, [&] { ++played; });
  const int b = audio->PlaySound(kClick, false, nullptr, [&] { ++played; });
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, first + 1);
  EXPECT_EQ(played, 0) << "nothing plays before the clip has arrived";
  ASSERT_TRUE(StepUntil([&] { return played == 2; }));
  ASSERT_NE(audio->GetAudioSource(a), nullptr);
  EXPECT_TRUE(audio->GetAudioSource(a)->isPlaying());
  ASSERT_NE(audio->GetAudioSource(a)->voice(), nullptr);
  EXPECT_FALSE(audio->GetAudioSource(a)->voice()->decoding()) << "nothing hears it: nothing is decoded";
  // Once cached, the clip starts inside the call, with no load.
  bool atOnce = false;
  const int c = audio->PlaySound(kClick, false, nullptr, [&] { atOnce = true; });
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(c, first + 2);
  EXPECT_TRUE(audio->GetAudioSource(c)->isPlaying());
  EXPECT_EQ(audio->GetAudioSource(c)->clip(), audio->m_CacheClip[kClick].get());
  // Unknown ids: nothing.
  EXPECT_EQ(audio->GetAudioSource(first + 100), nullptr);
  audio->StopSound(first + 100);
}

TEST_F(AudioManagerTest, AfterSixEffectsEndThePoolHoldsFiveAndTheSixthSourceIsGone) {
  AudioManager* audio = AudioManager::Instance();
  const size_t before = SourcesOnTheGlobalObject();  // the music source
  int ended = 0;
  // These references are taken while the effects are live, so that the test can later see which
  // sources were destroyed.
  std::vector<engine::Ref<AudioSource>> sources;
  for (int i = 0; i < 6; ++i) audio->PlaySound(kClick, false, [&] { ++ended; }, nullptr);
  // A source is registered under its id within the call, before its clip has loaded.
  ASSERT_EQ(audio->m_ASDict.size(), 6u);
  for (auto& [id, s] : audio->m_ASDict) sources.push_back(s);
  EXPECT_EQ(SourcesOnTheGlobalObject(), before + 6);
  ASSERT_TRUE(StepUntil([&] { return ended == 6; }));
  Steps(2);  // destruction completes at the end of a frame
  EXPECT_EQ(audio->m_ASPool.size(), 5u);
  EXPECT_TRUE(audio->m_ASDict.empty());
  EXPECT_EQ(SourcesOnTheGlobalObject(), before + 5);
  int gone = 0;
  // A reference turns false once its object is destroyed. Six sources ended and five fit in the
  // pool, so exactly one must be gone.
  for (auto& s : sources) gone += !s;
  EXPECT_EQ(gone, 1);
  // The next effect reuses a pooled source instead of adding one.
  audio->PlaySound(kClick, false, nullptr, nullptr);
  // A reused source leaves the pool while it plays, so 5 becomes 4 and the number of components
  // stays the same.
  EXPECT_EQ(audio->m_ASPool.size(), 4u);
  EXPECT_EQ(SourcesOnTheGlobalObject(), before + 5);
}

TEST_F(AudioManagerTest, TheListenerIsOnWhileEitherVolumeIsAboveZeroAndTheEffectVolumeIsStored) {
  AudioManager* audio = AudioManager::Instance();
  auto* listener = audio->m_audioListener.get();
  ASSERT_NE(listener, nullptr);
  const int id = audio->PlaySound(kClick, true, nullptr, nullptr);
  // The id can be looked up before playback starts, so the null check is not needed while waiting.
  ASSERT_TRUE(StepUntil([&] { return audio->GetAudioSource(id)->isPlaying(); }));
  struct Case {
    float music, sound;
    bool on;
  } cases[] = {{0, 0, false}, {0.5f, 0, true}, {0, 0, false}, {0, 0.25f, true}, {1, 1, true}};
  // The rows go back to zero in between, so that music alone (0.5, 0) and sound alone (0, 0.25)
  // each have to switch the listener on from off. The state is checked only after both setters
  // have run.
  for (const auto& c : cases) {
    audio->SetMusicVolume(c.music);
    audio->SetSoundVolume(c.sound);
    EXPECT_EQ(listener->enabled(), c.on) << c.music << " " << c.sound;
    // The default of -1 matches no row, so a volume that was never stored fails even when the
    // expected value is 0.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SoundVolume", -1), c.sound);
    EXPECT_FLOAT_EQ(audio->m_audioSource->volume(), c.music);
    EXPECT_FLOAT_EQ(audio->GetAudioSource(id)->volume(), c.sound) << "the playing effect follows";
  }
  // The music volume is not stored.
  EXPECT_FALSE(engine::Prefs::HasKey("MusicVolume"));
}

// The cache keeps a clip of its own: it outlives the first effect's load, which the effect's end releases,
// so later effects start from it without loading again.
TEST_F(AudioManagerTest, TheClipIsLoadedOnceForEveryLaterEffect) {
  AudioManager* audio = AudioManager::Instance();
  int ended = 0, played = 0;
  audio->PlaySound(kClick, false, [&] { ++ended; }, [&] { ++played; });
  ASSERT_TRUE(StepUntil([&] { return ended == 1; }));
  EXPECT_EQ(loads_[kClick], 1);
  EXPECT_EQ(Holdings(kClick), 0) << "the ended effect's load is released";
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(kClick), 0u);
  for (int i = 0; i < 3; ++i) {
    const int before = played;
    audio->PlaySound(kClick, false, [&] { ++ended; }, [&] { ++played; });
    EXPECT_EQ(played, before + 1) << "started from the cache, inside the call";
    ASSERT_TRUE(StepUntil([&] { return ended == 2 + i; }));
  }
  EXPECT_EQ(loads_[kClick], 1);
  ASSERT_TRUE(audio->m_CacheClip[kClick]);
  EXPECT_GT(audio->m_CacheClip[kClick]->samples(), 0);
}

// Two effects that wait for the same load get a copy each: the cache keeps one, the other is freed.
TEST_F(AudioManagerTest, EffectsWaitingForOneLoadLeaveOneCopy) {
  AudioManager* audio = AudioManager::Instance();
  int played = 0;
  const int a = audio->PlaySound(kClick, true, nullptr, [&] { ++played; });
  const int b = audio->PlaySound(kClick, true, nullptr, [&] { ++played; });
  ASSERT_TRUE(StepUntil([&] { return played == 2; }));
  Steps(2);
  EXPECT_EQ(loads_[kClick], 1);
  engine::AudioClip* cached = audio->m_CacheClip[kClick].get();
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(audio->GetAudioSource(a)->clip(), cached);
  EXPECT_EQ(audio->GetAudioSource(b)->clip(), cached);
}

TEST_F(AudioManagerTest, ResumeBGMContinuesTheMusicWhereItWas) {
  AudioManager* audio = AudioManager::Instance();
  AudioSource* music = audio->m_audioSource.get();
  audio->PlayBGM(kMusic, false);
  ASSERT_TRUE(StepUntil([&] { return music->isPlaying(); }));
  Steps(30);  // half a second
  const double at = music->time();
  ASSERT_GT(at, 0.4);
  audio->ResumeBGM();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), at, 1e-6);
  Steps(30);
  EXPECT_NEAR(music->time(), at + 0.5, 1e-3);

  // Paused, it plays again from the pause.
  music->Pause();
  const double paused = music->time();
  Steps(10);
  audio->ResumeBGM();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), paused, 1e-6);

  // Stopped, it starts again from the beginning.
  audio->StopBGM();
  EXPECT_FALSE(music->isPlaying());
  audio->ResumeBGM();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0, 1e-6);
}

// The music plays its own copy of the clip; the next music frees the copy before.
TEST_F(AudioManagerTest, TheNextMusicFreesThePreviousMusicsClip) {
  AudioManager* audio = AudioManager::Instance();
  AudioSource* music = audio->m_audioSource.get();
  audio->PlayBGM(kMusic, true);
  ASSERT_TRUE(StepUntil([&] { return music->isPlaying(); }));
  engine::Ref<engine::AudioClip> first = music->clip();
  ASSERT_TRUE(first);
  audio->PlayBGM(kOtherMusic, true);
  ASSERT_TRUE(StepUntil([&] { return music->clip() && music->clip() != first.get(); }));
  Steps(2);
  EXPECT_FALSE(first) << "the first music's copy is freed";
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(Holdings(kMusic), 0);
  EXPECT_EQ(Holdings(kOtherMusic), 1);
}

// The peak of the left channel over frames [from, to) of a 48 kHz stereo WAV file.
float PeakOf(const std::string& path, size_t from, size_t to) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  std::vector<float> s(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, s.data(), info.frames);
  sf_close(f);
  float p = 0;
  for (size_t i = from; i < to && i * 2 < s.size(); ++i) p = std::max(p, std::fabs(s[i * 2]));
  return p;
}

// A registered sequence's audio tracks are muted while timeline sound is hidden or the effect volume is
// 0, and heard otherwise; effects still play while timeline sound is hidden.
TEST_F(AudioManagerTest, TimelineMutingSilencesTheSequencesTracks) {
  AudioManager* audio = AudioManager::Instance();
  std::string error;
  const std::string out = (data_.path() / "timeline.wav").string();
  auto output = engine::audio::OpenWavFileOutput(out, engine::audio::Mixer::kRate, error);
  ASSERT_TRUE(output) << error;
  engine::audio::Mixer::Instance().SetOutput(std::move(output));

  engine::SceneObject* sequence = engine::SceneObject::Create("sequence");
  auto* tracks = sequence->AddComponent<engine::audio::TimelineAudioTracks>();
  auto* voice = sequence->AddComponent<AudioSource>();
  std::string wavError;
  std::unique_ptr<engine::AudioClip> tone(engine::AudioClip::Decode(ToneWav(data_.path(), 3), wavError));
  ASSERT_TRUE(tone) << wavError;
  voice->SetClip(tone.get());
  voice->SetLoop(true);
  voice->Play();
  tracks->AddTrack(voice);
  audio->AddTimelineAudioTrack(tracks);
  EXPECT_EQ(tracks->rebuilds(), 1);
  EXPECT_FALSE(tracks->TrackMuted(0));

  const int effect = audio->PlaySound(kClick, true, nullptr, nullptr);
  ASSERT_TRUE(StepUntil([&] { return audio->GetAudioSource(effect)->isPlaying(); }));
  audio->StopSound(effect);  // what the file hears is the sequence alone

  // Four parts of 12 frames (9,600 mixer frames): heard, hidden, effect volume 0, heard again.
  constexpr size_t kPart = 12 * 800;
  Steps(12);
  audio->SetVisibleTimeLineSound(false);
  EXPECT_TRUE(tracks->TrackMuted(0));
  EXPECT_TRUE(voice->mute);
  const int again = audio->PlaySound(kClick, true, nullptr, nullptr);
  EXPECT_TRUE(audio->GetAudioSource(again)->isPlaying()) << "effects still play while timeline sound is hidden";
  EXPECT_FALSE(audio->GetAudioSource(again)->mute);
  audio->StopSound(again);
  Steps(12);
  audio->SetVisibleTimeLineSound(true);
  audio->SetSoundVolume(0);
  EXPECT_TRUE(voice->mute);
  Steps(12);
  audio->SetSoundVolume(1);
  EXPECT_FALSE(voice->mute);
  Steps(12);
  EXPECT_EQ(tracks->rebuilds(), 4 + 1) << "every change rebuilt the graph";

  // An unregistered sequence is left as it is.
  audio->RemoveTimelineAudioTrack(tracks);
  audio->SetVisibleTimeLineSound(false);
  EXPECT_FALSE(voice->mute);
  ASSERT_TRUE(engine::audio::Mixer::Instance().CloseOutput(error)) << error;

  SF_INFO info{};
  SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  ASSERT_GE(static_cast<size_t>(info.frames), 4 * kPart);
  const size_t at = static_cast<size_t>(info.frames) - 4 * kPart;
  EXPECT_NEAR(PeakOf(out, at, at + kPart), 0.3f, 0.02f);
  EXPECT_LT(PeakOf(out, at + kPart, at + 2 * kPart), 1e-4f);
  EXPECT_LT(PeakOf(out, at + 2 * kPart, at + 3 * kPart), 1e-4f);
  EXPECT_NEAR(PeakOf(out, at + 3 * kPart, at + 4 * kPart), 0.3f, 0.02f);
}

// Play3dSound plays the clip once; when it ends, the load it held is released and the source pooled.
TEST_F(AudioManagerTest, Play3dSoundReleasesItsLoadWhenTheSoundEnds) {
  AudioManager* audio = AudioManager::Instance();
  for (int i = 0; i < 3; ++i) audio->Play3dSound(kClick, {1, 2, 3});
  EXPECT_EQ(Holdings(kClick), 3);
  EXPECT_TRUE(audio->m_ASDict.empty()) << "no sound id is taken";
  ASSERT_TRUE(StepUntil([&] { return Holdings(kClick) == 0; }));
  EXPECT_EQ(loads_[kClick], 1);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(kClick), 0u);
  Steps(2);
  EXPECT_EQ(audio->m_ASPool.size(), 3u);
  // From the cache now: nothing is held at all, and the source comes back.
  audio->Play3dSound(kClick, {});
  EXPECT_EQ(Holdings(kClick), 0);
  EXPECT_EQ(audio->m_ASPool.size(), 2u);
  Steps(1);
  ASSERT_TRUE(StepUntil([&] { return audio->m_ASPool.size() == 3u; }));
  EXPECT_EQ(loads_[kClick], 1);
}

}  // namespace
}  // namespace hearth::test
