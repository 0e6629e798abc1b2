// Mixing 32 playing sources at 48 kHz stereo into a WAV file: the engine's mixer driven by frames,
// against `sox -m` mixing the same 32 files into a WAV file. sox's process start-up (timed mixing 32 clips
// of a hundredth of a second) is taken out of its figure.
#include <sndfile.h>

#include <cmath>
#include <cstdio>

#include "bench_support.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

// Generates one long and one tiny sine clip per source, then times the engine and sox in turn over
// the long ones. Each hearth run builds a fresh engine with a listener, opens the output, loads
// and starts all sources, steps through the whole duration and closes the file, so loading and
// finishing the file count in its time just as they do in sox's.
void WriteClip(const std::string& path, double seconds, int index) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path);
  // 20 s gives 960000 frames, 0.01 s gives 480.
  const int frames = static_cast<int>(seconds * 48000);
  std::vector<float> data(static_cast<size_t>(frames) * 2);
  // Each clip has its own pitch, from 200 Hz for index 0 to 1347 Hz for index 31.
  const double hz = 200 + 37 * index;
  for (int i = 0; i < frames; ++i) {
    const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / 48000));
    data[static_cast<size_t>(i) * 2] = v;
    // The samples are interleaved, left then right; the right channel is the left one inverted.
    data[static_cast<size_t>(i) * 2 + 1] = -v;
  }
  // The count is in frames, not floats: passing data.size() would read past the end of the buffer.
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
}

}  // namespace

int main() {
  using namespace hearth::bench;
  using namespace engine::audio;
  TempFolder tmp;
  constexpr int kSources = 32;
  constexpr double kSeconds = 20;
  std::vector<std::string> clips, tiny;
  for (int i = 0; i < kSources; ++i) {
    clips.push_back(tmp.File("clip" + std::to_string(i) + ".wav"));
    tiny.push_back(tmp.File("tiny" + std::to_string(i) + ".wav"));
    WriteClip(clips.back(), kSeconds, i);
    WriteClip(tiny.back(), 0.01, i);
  }
  // sox takes the last file name as its output, so the inputs must all come before it.
  auto soxCommand = [&](const std::vector<std::string>& inputs, const std::string& out) {
    std::string c = "sox -m";
    for (const auto& in : inputs) c += " " + Quote(in);
    return c + " " + Quote(out);
  };
  const std::string soxMix = soxCommand(clips, tmp.File("sox.wav"));
  const std::string soxStart = soxCommand(tiny, tmp.File("sox-tiny.wav"));

  auto ours = [&] {
    engine::Engine e(engine::EngineOptions{1.0 / 50.0, true});
    engine::SceneObject::Create("ears")->AddComponent<AudioListener>();
    std::string error;
    Mixer::Instance().SetOutput(OpenWavFileOutput(tmp.File("hearth.wav"), Mixer::kRate, error));
    for (const auto& path : clips) {
      auto sound = SoundData::FromFile(path, error);
      if (!sound) throw std::runtime_error(error);
      auto* s = engine::SceneObject::Create("s")->AddComponent<AudioSource>();
      s->SetSound(sound);
      // Each source peaks at 0.5, so 32 of them at 1/32 volume sum to at most 0.5 and the mix
      // cannot clip.
      s->SetVolume(1.0f / kSources);
      s->Play();
    }
    // 20 s at 50 frames a second is 1000 steps, each standing for 960 audio frames.
    for (int f = 0; f < static_cast<int>(kSeconds * 50); ++f) e.Step();
    // Closing belongs to the timed work, and a failure here ends the bench instead of giving a
    // figure for an incomplete file.
    if (!Mixer::Instance().CloseOutput(error)) throw std::runtime_error(error);
  };
  const double start = BestOf3Command(soxStart);
  const PairTimes t = BestOf3Pair([&] { System(soxMix); }, ours);
  // The floor keeps the divisor positive should noise make the start-up look longer than the whole
  // mix.
  const double peer = std::max(1e-9, t.peer - start);
  std::printf("audio_mix_bench: %d sources, %.0f s of 48 kHz stereo\n", kSources, kSeconds);
  std::printf("  hearth %.3f s (%.0fx real time)\n", t.ours, kSeconds / t.ours);
  std::printf("  sox -m %.3f s, its start-up %.3f s, without it %.3f s\n", t.peer, start, peer);
  std::printf("audio_mix_bench: time ratio hearth/sox %.2f (start-up taken out), %.2f (with it)\n", t.ours / peer,
              t.ours / t.peer);
  return 0;
}
