// The mix played on the sound device through SDL's queue: the frame loop pushes each frame's share, the
// device pulls at its own pace. A run faster than real time would grow the queue without end, so past a
// quarter of a second queued the newest sound is dropped instead.
#include "engine/audio/audio_output.h"
#include "engine/core/sdl_library.h"

namespace engine::audio {
namespace {

class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput(const SdlLibrary* sdl, SDL_AudioDeviceID device, int rate)
      : sdl_(sdl), device_(device), limit_(static_cast<Uint32>(rate / 4) * 8) {}
  ~SdlAudioOutput() override { Shut(); }
  void Write(const float* frames, size_t count) override {
    if (!device_ || sdl_->GetQueuedAudioSize(device_) > limit_) return;
    sdl_->QueueAudio(device_, frames, static_cast<Uint32>(count * 2 * sizeof(float)));
  }
  bool Close(std::string&) override {
    Shut();
    return true;
  }

 private:
  void Shut() {
    if (!device_) return;
    sdl_->CloseAudioDevice(device_);
    device_ = 0;
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
  }
  const SdlLibrary* sdl_;
  SDL_AudioDeviceID device_;
  Uint32 limit_;  // bytes
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSoundDeviceOutput(int rate, std::string& error) {
  const SdlLibrary* sdl = LoadSdlLibrary(error);
  if (!sdl) return nullptr;
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound system: ") + sdl->GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec got{};
  // SDL converts to what the device takes; the mix stays 48 kHz float stereo.
  const SDL_AudioDeviceID device = sdl->OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device == 0) {
    error = std::string("no sound device: ") + sdl->GetError();
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  sdl->PauseAudioDevice(device, 0);
  return std::make_unique<SdlAudioOutput>(sdl, device, rate);
}

const char* SoundDeviceDriver() {
  std::string error;
  const SdlLibrary* sdl = LoadSdlLibrary(error);
  const char* driver = sdl ? sdl->GetCurrentAudioDriver() : nullptr;
  return driver ? driver : "";
}

}  // namespace engine::audio
