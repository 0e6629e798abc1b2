// The mix played on the sound device through SDL's queue: the frame loop pushes each frame's share, the
// device pulls at its own pace. A run faster than real time would grow the queue without end, so past a
// quarter of a second queued the newest sound is dropped instead.
#include <SDL.h>

#include "engine/audio/audio_output.h"

namespace engine::audio {
namespace {

class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput(SDL_AudioDeviceID device, int rate) : device_(device), limit_(static_cast<Uint32>(rate / 4) * 8) {}
  ~SdlAudioOutput() override { Shut(); }
  void Write(const float* frames, size_t count) override {
    if (!device_ || SDL_GetQueuedAudioSize(device_) > limit_) return;
    SDL_QueueAudio(device_, frames, static_cast<Uint32>(count * 2 * sizeof(float)));
  }
  bool Close(std::string&) override {
    Shut();
    return true;
  }

 private:
  void Shut() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SDL_AudioDeviceID device_;
  Uint32 limit_;  // bytes
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSoundDeviceOutput(int rate, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound system: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec got{};
  // SDL converts to what the device takes; the mix stays 48 kHz float stereo.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device == 0) {
    error = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlAudioOutput>(device, rate);
}

const char* SoundDeviceDriver() { return SDL_GetCurrentAudioDriver(); }

}  // namespace engine::audio
