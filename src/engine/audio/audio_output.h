#pragma once
// Where the mix goes: nowhere (time still advances), a WAV file, or a sound device.
#include <memory>
#include <string>

namespace engine::audio {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False for an output that hears nothing: the mixer then only advances play positions.
  virtual bool Hears() const { return true; }
  // Interleaved stereo floats at the mixer's rate.
  virtual void Write(const float* frames, size_t count) = 0;
  // Finishes the output; false with `error` when what was written could not be kept.
  virtual bool Close(std::string& /*error*/) { return true; }
};

class NullOutput final : public AudioOutput {
 public:
  bool Hears() const override { return false; }
  void Write(const float*, size_t) override {}
};

// The mix as a 16-bit PCM WAV file that appears whole when the output is closed.
std::unique_ptr<AudioOutput> OpenWavFileOutput(const std::string& path, int rate, std::string& error);

// The mix played on the desktop's sound device (for the preview window); null with the reason when there
// is none. SoundDeviceDriver names the sound system in use once one is open.
std::unique_ptr<AudioOutput> OpenSoundDeviceOutput(int rate, std::string& error);
const char* SoundDeviceDriver();

}  // namespace engine::audio
