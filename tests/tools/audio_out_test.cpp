// Music and a sound effect played by the audio manager from a packed content tree, written by
// `hearth exec --audio-out` and measured in the file: each tone at the volume the manager gave it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

constexpr int kRate = 48000;
constexpr double kMusicHz = 440, kEffectHz = 1000, kToneAmplitude = 0.5;

void WriteTone(const fs::path& path, double hz, double seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  fs::create_directories(path.parent_path());
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(kToneAmplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// The amplitude of the `hz` component of samples [from, from + count) of one channel.
double Amplitude(const std::vector<float>& left, size_t from, size_t count, double hz) {
  double re = 0, im = 0;
  for (size_t i = 0; i < count; ++i) {
    const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += left[from + i] * std::cos(phase);
    im += left[from + i] * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(count);
}

TEST(AudioOut, MusicAndAnEffectPlayAtTheirVolumes) {
  TempDir dir;
  const fs::path src = dir.path() / "src";
  WriteFile(src / "content.json", R"({"platform": "Android", "version": 1, "versionFile": "version.txt",
    "scripts": "Assets/Scripts",
    "bundles": [{"name": "scripts", "assets": ["Assets/Res/Text/Default/Lang.txt"], "packaged": true},
                {"name": "audio", "assets": ["Assets/Res/Audio/*.wav"], "packaged": true}]})");
  WriteFile(src / "version.txt", "version = { app_ver = '1.0.0', res_ver = 1, platform = 'Android' }\n");
  WriteFile(src / "settings.json", "{}");
  WriteFile(src / "Assets/Scripts/Main.lua", "-- unused here\n");
  WriteTone(src / "Assets/Res/Audio/music.wav", kMusicHz, 1.0);  // whole cycles: loops seamlessly
  WriteTone(src / "Assets/Res/Audio/effect.wav", kEffectHz, 0.5);
  const fs::path out = dir.path() / "out";
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " + src.string() + " " + out.string());
  ASSERT_EQ(packed.exitCode, 0) << packed.output;

  // Music from the start at 0.5, the effect from frame 30 at 0.25; quit after 1.5 s.
  WriteFile(dir.path() / "play.lua", R"(
    assert(Engine.Catalog.Initialize():WaitForCompletion(), "catalog")
    local audio = Common.Utils.AudioManager.Instance
    audio:SetMusicVolume(0.5)
    audio:SetSoundVolume(0.25)
    audio:PlayBGM("Assets/Res/Audio/music.wav", true)
    local frame, ended = 0, false
    function Update()
      frame = frame + 1
      if frame == 30 then audio:PlaySound("Assets/Res/Audio/effect.wav", false, function() ended = true end, nil) end
      if frame == 90 then
        assert(ended, "the effect's end was reported")
        Engine.Application.Quit(0)
      end
    end
  )");
  const fs::path wav = dir.path() / "mix.wav";
  auto run = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --package " + (out / "package").string() +
                        " --data " + (dir.path() / "data").string() + " --audio-out " + wav.string() + " " +
                        (dir.path() / "play.lua").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;

  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  ASSERT_EQ(info.samplerate, kRate);
  ASSERT_EQ(info.channels, 2);
  std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  std::vector<float> left(frames.size() / 2), right(frames.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = frames[2 * i], right[i] = frames[2 * i + 1];
  ASSERT_GE(left.size(), static_cast<size_t>(1.4 * kRate)) << "the mix covers the run";

  // In 50 ms windows (whole cycles of both tones): where each tone is heard and how loud.
  const size_t window = kRate / 20;
  std::vector<size_t> effectWindows;
  std::vector<double> effectAmplitudes;
  for (size_t w = 0; (w + 1) * window <= left.size(); ++w) {
    const size_t at = w * window;
    const double music = Amplitude(left, at, window, kMusicHz);
    const double effect = Amplitude(left, at, window, kEffectHz);
    EXPECT_NEAR(Amplitude(right, at, window, kMusicHz), music, 1e-3) << "both channels, window " << w;
    // Skip the windows where the music is still arriving.
    if (at >= kRate / 10) {
      EXPECT_NEAR(music, kToneAmplitude * 0.5, 0.01) << "music, window " << w;
    }
    if (effect > 0.01) {
      effectWindows.push_back(w);
      effectAmplitudes.push_back(effect);
    }
  }
  // The effect played once, for its half second (10 windows, or 11 with two partial), after frame 30.
  ASSERT_FALSE(effectWindows.empty());
  EXPECT_GE(effectWindows.size(), 10u);
  EXPECT_LE(effectWindows.size(), 11u);
  EXPECT_EQ(effectWindows.back() - effectWindows.front() + 1, effectWindows.size()) << "one stretch";
  EXPECT_GE(effectWindows.front() * window, static_cast<size_t>(29 * kRate / 60));
  // The windows wholly inside it: the effect at its volume.
  for (size_t i = 1; i + 1 < effectAmplitudes.size(); ++i)
    EXPECT_NEAR(effectAmplitudes[i], kToneAmplitude * 0.25, 0.01) << "effect, window " << effectWindows[i];
}

}  // namespace
