// Sound sources through the mixer: play positions, ends, loops, volumes and what reaches a WAV file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "engine/assets/audio_clip.h"
#include "engine/assets/sound_memory_file.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/assets/ogg_vorbis_header.h"
#include "engine/assets/sound_format.h"
#include "engine/audio/voice.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "support/test_support.h"

namespace {

using namespace engine;
using namespace engine::audio;

// A WAV file in memory: `seconds` of a sine at `amplitude`, written through libsndfile.
std::string SineWav(int rate, int channels, double seconds, double amplitude, const hearth::test::TempDir& dir) {
  auto path = (dir.path() / ("sine" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav")).string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr);
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(i * channels + c)] = static_cast<float>(amplitude * std::sin(2 * M_PI * 440.0 * i / rate));
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return hearth::test::ReadFile(path);
}

// A PCM WAV written by hand, so that it may declare what libsndfile would never write: `channels` at
// `rate` Hz, `frames` frames of 8-bit silence.
std::string DeclaredWav(int channels, int rate, int frames) {
  auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xff), s += char((v >> 8) & 0xff); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xffff), u16(s, v >> 16); };
  const uint32_t block = static_cast<uint32_t>(channels), data = block * static_cast<uint32_t>(frames);
  std::string w = "RIFF";
  u32(w, 36 + data);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);  // PCM
  u16(w, static_cast<uint32_t>(channels));
  u32(w, static_cast<uint32_t>(rate));
  u32(w, static_cast<uint32_t>(rate) * block);
  u16(w, block);
  u16(w, 8);
  w += "data";
  u32(w, data);
  w.append(data, char(0x80));
  return w;
}

// A float WAV of `frames` stereo frames whose left sample is the frame's index and right its negative,
// scaled by `scale`: every output sample tells which clip frame it came from.
std::string RampWav(int rate, int channels, int frames, float scale, const hearth::test::TempDir& dir) {
  auto path = (dir.path() / ("ramp" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav")).string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i * channels + c)] = (c % 2 ? -1.f : 1.f) * scale * static_cast<float>(i + 1);
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return hearth::test::ReadFile(path);
}

std::shared_ptr<const SoundData> Sound(std::string bytes) {
  std::string error;
  auto s = SoundData::FromBytes(std::move(bytes), "test", error);
  EXPECT_TRUE(s) << error;
  return s;
}

struct Wav {
  int rate = 0, channels = 0;
  std::vector<float> samples;
};
Wav ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  Wav w;
  if (!f) return w;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.samples.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, w.samples.data(), info.frames);
  sf_close(f);
  return w;
}
float Peak(const Wav& w, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to && i < w.samples.size(); ++i) p = std::max(p, std::fabs(w.samples[i]));
  return p;
}

class Audio : public ::testing::Test {
 protected:
  void TearDown() override { Mixer::Instance().SetOutput(nullptr); }
  AudioSource* Source() {
    SceneObject* o = SceneObject::Create("speaker");
    return o->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  hearth::test::TempDir dir;
  Engine engine{EngineOptions{1.0 / 50.0, true}};  // 50 frames a second: 960 mixer frames each
};

TEST_F(Audio, SoundDataReadsFormatsAndRefusesWhatIsNotSound) {
  auto s = Sound(SineWav(22050, 1, 0.5, 0.5, dir));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->channels(), 1);
  EXPECT_EQ(s->frequency(), 22050);
  EXPECT_EQ(s->frames(), 11025);
  EXPECT_DOUBLE_EQ(s->length(), 0.5);

  std::string wav = SineWav(48000, 2, 0.1, 0.5, dir);
  const std::vector<std::string> bad = {
      "",
      "not audio",
      wav.substr(0, 20),  // cut inside the header
  };
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(SoundData::FromBytes(b, "bad.ogg", error));
    EXPECT_NE(error.find("'bad.ogg'"), std::string::npos) << error;
  }
}

// The compressed formats the sample content ships decode to their length, rate and channels.
// A clip that declares hundreds of channels at megahertz would cost the mixer that much work on every
// frame it plays: such files are refused when they are read, by the clip asset and by the sound alike.
TEST_F(Audio, ChannelsAndRatesOutsideTheBoundsAreRefusedWhenRead) {
  struct Case {
    int channels, rate;
    const char* problem;  // empty: accepted
  } cases[] = {
      {265, 3200000, "declares 265 channels; 1 to 8 can be played"},
      {9, 48000, "declares 9 channels; 1 to 8 can be played"},
      {2, 3200000, "declares a rate of 3200000 Hz; 8000 to 192000 Hz can be played"},
      {2, 192001, "declares a rate of 192001 Hz"},
      {1, 7999, "declares a rate of 7999 Hz"},
      {1, 8000, ""},
      {8, 192000, ""},
      {kMaxSoundChannels, kMinSoundRate, ""},
  };
  for (const Case& c : cases) {
    const std::string wav = DeclaredWav(c.channels, c.rate, 8);
    std::string error;
    auto sound = SoundData::FromBytes(wav, "hostile.wav", error);
    std::string clipError;
    std::unique_ptr<AudioClip> clip(AudioClip::Decode(wav, clipError));
    if (*c.problem == 0) {
      ASSERT_TRUE(sound) << c.channels << " " << c.rate << ": " << error;
      EXPECT_EQ(sound->channels(), c.channels);
      EXPECT_EQ(sound->frequency(), c.rate);
      EXPECT_EQ(sound->frames(), 8);
      EXPECT_TRUE(clip) << clipError;
      continue;
    }
    EXPECT_FALSE(sound) << c.channels << " " << c.rate;
    EXPECT_NE(error.find("'hostile.wav' " + std::string(c.problem)), std::string::npos) << error;
    EXPECT_FALSE(clip) << c.channels << " " << c.rate;
    EXPECT_NE(clipError.find(c.problem), std::string::npos) << clipError;
  }
  // A clip made by hand with such a format is refused when its sound is made.
  AudioClip hand(DeclaredWav(2, 48000, 8), 265, 3200000, 8);
  std::string error;
  EXPECT_FALSE(SoundData::FromClip(hand, error));
  EXPECT_NE(error.find("declares 265 channels"), std::string::npos) << error;
}

// A looping clip of a few frames costs what it plays: the decoder is asked for the frames heard (the
// clip's rate times the time), never for a whole piece per pass through the clip.
TEST_F(Audio, ALoopedShortClipCostsWhatItPlays) {
  struct Case {
    int rate, channels;
  } cases[] = {{192000, 8}, {48000, 2}, {44100, 1}};
  for (const Case& c : cases) {
    Voice voice(Sound(RampWav(c.rate, c.channels, 8, 0.01f, dir)), true);
    std::vector<float> out(48000 * 2, 0.f);
    for (int part = 0; part < 10; ++part) voice.MixInto(out.data() + part * 4800 * 2, 4800, 48000, 1, 1);
    const int64_t heard = c.rate;  // one second of the clip's frames
    EXPECT_GE(voice.framesDecoded(), heard - 4096) << c.rate;
    EXPECT_LE(voice.framesDecoded(), heard + 2 * 4096) << c.rate;
    EXPECT_FALSE(voice.ended());
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.03f) << c.rate << ": the loop is heard";
  }
  // Straight from the decoder, the output is the clip frame after frame, wrapping without a gap.
  Voice voice(Sound(RampWav(48000, 2, 8, 0.01f, dir)), true);
  std::vector<float> out(5000 * 2, 0.f);
  voice.MixInto(out.data(), 5000, 48000, 1, 1);
  for (size_t i = 0; i < 5000; ++i) {
    const float want = 0.01f * static_cast<float>(i % 8 + 1);
    ASSERT_FLOAT_EQ(out[i * 2], want) << i;
    ASSERT_FLOAT_EQ(out[i * 2 + 1], -want) << i;
  }
  EXPECT_NEAR(voice.seconds(), (5000 % 8) / 48000.0, 1e-9);
}

// Nothing is decoded for an output that hears nothing; the first heard frame opens the decoder.
TEST_F(Audio, ASoundIsDecodedOnlyOnceItIsHeard) {
  AudioSource* a = Source();
  a->SetSound(Sound(SineWav(44100, 2, 1, 0.5, dir)));
  a->Play();
  Frames(10);
  ASSERT_NE(a->voice(), nullptr);
  EXPECT_FALSE(a->voice()->decoding());
  EXPECT_EQ(a->voice()->framesDecoded(), 0);
  EXPECT_NEAR(a->time(), 0.2, 1e-6);

  SceneObject::Create("ears")->AddComponent<AudioListener>();
  std::string error;
  Mixer::Instance().SetOutput(OpenWavFileOutput((dir.path() / "heard.wav").string(), Mixer::kRate, error));
  Frames(10);
  ASSERT_NE(a->voice(), nullptr);
  EXPECT_TRUE(a->voice()->decoding());
  EXPECT_NEAR(a->time(), 0.4, 1e-6);
  ASSERT_TRUE(Mixer::Instance().CloseOutput(error)) << error;
  // What was heard is the sound itself.
  Wav w = ReadWav((dir.path() / "heard.wav").string());
  ASSERT_EQ(w.samples.size(), 10u * 960 * 2);
  EXPECT_NEAR(Peak(w, 0, w.samples.size()), 0.5f, 0.02f);
}

// What libsndfile's open reports for `bytes`.
SoundHeader OpenedHeader(const std::string& bytes) {
  MemoryFile io{&bytes};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&MemoryReadIo(), SFM_READ, &info, &io);
  EXPECT_NE(f, nullptr);
  if (f) sf_close(f);
  return {info.channels, info.samplerate, info.frames};
}

std::string EncodedFile(int format, int rate, int channels, double seconds, const hearth::test::TempDir& dir) {
  auto path = (dir.path() / ("enc" + std::to_string(format) + "_" + std::to_string(rate) + "_" +
                             std::to_string(channels) + ".ogg")).string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i * channels + c)] = 0.4f * static_cast<float>(std::sin(0.03 * i));
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return hearth::test::ReadFile(path);
}

// An Ogg Vorbis clip's format is read from its pages, not by opening the decoder (which builds its
// codebooks): the same channels, rate and length as the decoder reports; other files go to the decoder.
TEST_F(Audio, AnOggVorbisHeaderIsReadFromItsPagesAsTheDecoderReadsIt) {
  std::vector<std::string> files = {
      hearth::test::ReadFile(HEARTH_SOURCE_DIR "/content/Assets/Res/Audio/Sfx_entrance.ogg"),
      EncodedFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.4, dir),
      EncodedFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 1.3, dir),
      EncodedFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 8, 0.05, dir),  // (libvorbisenc leaks its 6-channel set-up)
      EncodedFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 3.0, dir),
  };
  for (size_t i = 0; i < files.size(); ++i) {
    SoundHeader peeked;
    ASSERT_TRUE(ReadOggVorbisHeader(files[i], peeked)) << i;
    const SoundHeader opened = OpenedHeader(files[i]);
    EXPECT_EQ(peeked.channels, opened.channels) << i;
    EXPECT_EQ(peeked.rate, opened.rate) << i;
    EXPECT_EQ(peeked.frames, opened.frames) << i;
    // And it decodes when heard: the voice opens the decoder and hears the sound.
    Voice voice(Sound(files[i]), false);
    std::vector<float> out(4800 * 2, 0.f);
    voice.MixInto(out.data(), 4800, 48000, 1, 1);
    EXPECT_TRUE(voice.decoding()) << i;
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f) << i;
  }
  // Not one stream of Vorbis: left to the decoder.
  SoundHeader h;
  const std::string vorbis = files[1];
  const std::vector<std::string> others = {
      "",
      SineWav(48000, 2, 0.1, 0.5, dir),
      EncodedFile(SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 0.2, dir),
      vorbis.substr(0, 40),  // cut inside the identification header
      vorbis.substr(0, 58),  // its first page alone
  };
  for (size_t i = 0; i < others.size(); ++i) EXPECT_FALSE(ReadOggVorbisHeader(others[i], h)) << i;
  // A Vorbis stream that claims 200 channels is refused at load as any other file is.
  std::string hostile = vorbis;
  hostile[28 + 11] = char(200);  // the identification header's channel count, after a one-segment page header
  ASSERT_TRUE(ReadOggVorbisHeader(hostile, h));
  EXPECT_EQ(h.channels, 200);
  std::string error;
  std::unique_ptr<AudioClip> clip(AudioClip::Decode(hostile, error));
  EXPECT_FALSE(clip);
  EXPECT_NE(error.find("declares 200 channels"), std::string::npos) << error;
}

TEST_F(Audio, TheSampleContentsMp3AndOggDecode) {
  struct Case {
    const char* file;
    double seconds;
  };
  for (const Case& c : {Case{"Bgm_loading.mp3", 4.05}, Case{"Sfx_entrance.ogg", 0.4}}) {
    std::string error;
    auto s = SoundData::FromFile(std::string(HEARTH_SOURCE_DIR "/content/Assets/Res/Audio/") + c.file, error);
    ASSERT_TRUE(s) << c.file << ": " << error;
    EXPECT_EQ(s->channels(), 2) << c.file;
    EXPECT_EQ(s->frequency(), 44100) << c.file;
    EXPECT_NEAR(s->length(), c.seconds, 0.06) << c.file;
  }
}

TEST_F(Audio, AOneShotEndsAfterItsLengthAndALoopWraps) {
  AudioSource* once = Source();
  once->SetSound(Sound(SineWav(48000, 1, 0.5, 0.5, dir)));
  AudioSource* looped = Source();
  looped->SetSound(Sound(SineWav(24000, 1, 0.3, 0.5, dir)));
  looped->SetLoop(true);
  once->Play();
  looped->Play();
  EXPECT_TRUE(once->isPlaying());
  Frames(10);  // 0.2 s
  EXPECT_NEAR(once->time(), 0.2, 1e-6);
  EXPECT_TRUE(once->isPlaying());
  Frames(15);  // 0.5 s: the whole clip
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.2, 1e-6);  // 0.5 s into a 0.3 s loop

  // Pitch doubles the speed of the play position; a pause holds it.
  looped->SetPitch(2);
  Frames(5);
  EXPECT_NEAR(looped->time(), 0.1, 1e-6);  // 0.2 + 2 × 0.1 = 0.4, wrapped in 0.3
  looped->Pause();
  Frames(5);
  EXPECT_FALSE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.1, 1e-6);
  looped->UnPause();
  EXPECT_TRUE(looped->isPlaying());
  looped->Stop();
  EXPECT_FALSE(looped->isPlaying());
}

TEST_F(Audio, TheWavOutputHoldsWhatWasHeardAtItsVolumes) {
  SceneObject::Create("ears")->AddComponent<AudioListener>();
  std::string error;
  const std::string out = (dir.path() / "mix.wav").string();
  auto output = OpenWavFileOutput(out, Mixer::kRate, error);
  ASSERT_TRUE(output) << error;
  Mixer::Instance().SetOutput(std::move(output));

  // 0.2 s at half volume from a 22.05 kHz clip (converted), then 0.2 s of a 48 kHz clip muted, then
  // 0.2 s of the same unmuted at full volume with a one-shot at a quarter on top.
  AudioSource* a = Source();
  a->SetSound(Sound(SineWav(22050, 1, 0.2, 0.8, dir)));
  a->SetVolume(0.5);
  a->Play();
  Frames(10);
  EXPECT_FALSE(a->isPlaying());
  AudioSource* b = Source();
  b->SetSound(Sound(SineWav(48000, 2, 0.4, 0.5, dir)));
  b->mute = true;
  b->Play();
  Frames(10);
  b->mute = false;
  b->PlayOneShot(Sound(SineWav(48000, 1, 0.2, 0.4, dir)), 0.25);
  Frames(10);
  EXPECT_FALSE(b->isPlaying());
  ASSERT_TRUE(Mixer::Instance().CloseOutput(error)) << error;

  Wav w = ReadWav(out);
  ASSERT_EQ(w.rate, 48000);
  ASSERT_EQ(w.channels, 2);
  ASSERT_EQ(w.samples.size(), 30u * 960 * 2);
  const size_t part = 10 * 960 * 2;
  EXPECT_NEAR(Peak(w, 100, part - 200), 0.4f, 0.02f);  // 0.8 × 0.5
  // Converted at the clip's own rate, it still sounds at the end of its 0.2 s (not over after 0.09 s).
  EXPECT_NEAR(Peak(w, part * 9 / 10, part - 200), 0.4f, 0.03f);
  EXPECT_LT(Peak(w, part + 200, 2 * part), 1e-4f);      // muted
  EXPECT_NEAR(Peak(w, 2 * part + 200, 3 * part), 0.6f, 0.02f);  // 0.5 + 0.4 × 0.25, sines in phase
}

TEST_F(Audio, NothingIsHeardWithoutAnEnabledListenerButTimeStillPasses) {
  auto* ears = SceneObject::Create("ears")->AddComponent<AudioListener>();
  ears->SetEnabled(false);
  std::string error;
  const std::string out = (dir.path() / "quiet.wav").string();
  Mixer::Instance().SetOutput(OpenWavFileOutput(out, Mixer::kRate, error));
  AudioSource* a = Source();
  a->SetSound(Sound(SineWav(48000, 1, 1, 0.9, dir)));
  a->Play();
  Frames(10);
  EXPECT_NEAR(a->time(), 0.2, 1e-6);
  ears->SetEnabled(true);
  Frames(10);
  ASSERT_TRUE(Mixer::Instance().CloseOutput(error)) << error;
  Wav w = ReadWav(out);
  const size_t part = 10 * 960 * 2;
  EXPECT_LT(Peak(w, 0, part), 1e-4f);
  EXPECT_NEAR(Peak(w, part, 2 * part), 0.9f, 0.01f);
}

TEST_F(Audio, AnOutputThatCannotBeWrittenIsAClearErrorAndLeavesNoFile) {
  std::string error;
  EXPECT_FALSE(OpenWavFileOutput((dir.path() / "absent" / "x.wav").string(), Mixer::kRate, error));
  EXPECT_NE(error.find("x.wav"), std::string::npos) << error;
  // An output abandoned by a crash-free run that never closes it leaves the target absent, not cut.
  const auto target = dir.path() / "never.wav";
  {
    auto o = OpenWavFileOutput(target.string(), Mixer::kRate, error);
    ASSERT_TRUE(o);
  }
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Audio, ADestroyedSourceLeavesTheMixer) {
  AudioSource* a = Source();
  a->SetSound(Sound(SineWav(48000, 1, 1, 0.5, dir)));
  a->Play();
  Frames(1);
  Object::Destroy(a->sceneObject());
  Frames(3);  // the mixer must not touch the destroyed source
  SUCCEED();
}

}  // namespace
