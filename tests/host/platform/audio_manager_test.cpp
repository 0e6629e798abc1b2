// The audio manager over real clips in a packaged bundle: sound ids, the clip cache, the effect pool,
// the listener's mute and the stored effect volume.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "host/platform/audio_manager.h"
#include "host/res/res_content.h"

namespace hearth::test {
namespace {

using Common::Utils::AudioManager;
using engine::audio::AudioSource;

constexpr const char* kClick = "Assets/Res/Audio/click.wav";

// A short mono tone as WAV bytes.
std::string ToneWav(const std::filesystem::path& dir, double seconds) {
  // The file serves only as a way to get the bytes: it is written through libsndfile and read back
  // whole for the bundle.
  const auto path = dir / "tone.wav";
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A length of 0.1 s at 48000 samples per second gives 4800 samples.
  std::vector<float> samples(static_cast<size_t>(seconds * info.samplerate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing must come before the read, because it completes the WAV header and flushes the data.
  sf_close(f);
  return ReadFile(path);
}

// Packs the tone as an extra asset of the packaged bundle, so each test loads its clip the way the
// application would and starts with an empty cache only if no earlier sound was played.
class AudioManagerTest : public ResContent {
 protected:
  void ExtraAssets(BundleSpec& b) override {
    b.assets.push_back({kClick, {engine::AssetType::AudioClip, ToneWav(data_.path(), 0.1)}});
  }
  void TearDown() override {
    // The id counter is static and would otherwise carry on into the next test.
    AudioManager::curId = 0;
    ResContent::TearDown();
  }
  // Counts the music source together with the effect sources, both playing and pooled, so tests
  // compare against a count taken beforehand.
  size_t SourcesOnTheGlobalObject() {
    return AudioManager::GlobalObject()->GetComponents<AudioSource>().size();
  }
};

TEST_F(AudioManagerTest, IdsFollowEachOtherAndTheCacheStartsTheSecondAtOnce) {
  AudioManager* audio = AudioManager::Instance();
  // Ids are checked relative to the counter's value here, so the test does not depend on where it
  // starts.
  const int first = AudioManager::curId;
  int played = 0;
  const int a = audio->PlaySound(kClick, false, nullptr, [&] { ++played; });
  const int b = audio->PlaySound(kClick, false, nullptr, [&] { ++played; });
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, first + 1);
  EXPECT_EQ(played, 0) << "nothing plays before the clip has arrived";
  // Both calls were made before the clip was there, so each must still get its own start callback
  // once it arrives.
  ASSERT_TRUE(StepUntil([&] { return played == 2; }));
  ASSERT_NE(audio->GetAudioSource(a), nullptr);
  EXPECT_TRUE(audio->GetAudioSource(a)->isPlaying());
  // Once cached, the clip starts inside the call, with no load.
  bool atOnce = false;
  const int c = audio->PlaySound(kClick, false, nullptr, [&] { atOnce = true; });
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(c, first + 2);
  EXPECT_TRUE(audio->GetAudioSource(c)->isPlaying());
  // The cache is keyed by asset path, and the source plays the cached clip object itself, not a
  // copy.
  EXPECT_EQ(audio->GetAudioSource(c)->clip(), audio->m_CacheClip[kClick].get());
  // Unknown ids: nothing.
  EXPECT_EQ(audio->GetAudioSource(first + 100), nullptr);
  // There is nothing to compare here: the call only has to return normally for an id that was
  // never issued.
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

}  // namespace
}  // namespace hearth::test
