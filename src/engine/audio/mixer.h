#pragma once
// The engine's one mixer: every frame it renders the frame's share of sound from the playing sources
// into the output (or, when the output hears nothing, only moves their play positions on).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine::audio {

class AudioSource;
class AudioListener;

class Mixer {
 public:
  static constexpr int kRate = 48000;

  static Mixer& Instance();

  // nullptr means the null output. The previous output is closed; its error, if any, is logged.
  void SetOutput(std::unique_ptr<AudioOutput> output);
  bool CloseOutput(std::string& error);
  bool hears() const { return output_->Hears(); }

  // Renders `seconds` of sound (the frame's share; whole frames of the rate, the remainder carried).
  void Advance(double seconds);
  // Mixes `frames` stereo frames of every playing source into `out` (cleared first).
  void Render(float* out, size_t frames);
  // Moves every playing source on by `frames` without decoding.
  void Skip(size_t frames);

  // Sources register while they play; listeners while they are enabled.
  void Attach(AudioSource* source);
  void Detach(AudioSource* source);
  void ListenerEnabled(AudioListener* listener, bool enabled);
  bool heardByListener() const { return !listeners_.empty(); }
  // The listener's master volume and pause (the listener's static settings).
  float volume = 1;
  bool paused = false;


 private:
  Mixer();
  std::unique_ptr<AudioOutput> output_;
  std::vector<AudioSource*> sources_;
  std::vector<float> buffer_;
  double carried_ = 0;  // output frames owed but not yet whole
  std::vector<AudioListener*> listeners_;
};

}  // namespace engine::audio
