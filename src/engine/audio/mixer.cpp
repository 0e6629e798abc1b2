/*
 * Mixes the attached sources into one stereo stream for the current output. Advance turns elapsed
 * time into whole frames, then either renders and writes them or, if the output hears nothing, has
 * the sources skip the same span. Sources are held as plain pointers, so they must detach before
 * they die.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine::audio {

Mixer::Mixer() : output_(std::make_unique<NullOutput>()) {}

Mixer& Mixer::Instance() {
  static Mixer mixer;
  return mixer;
}

void Mixer::SetOutput(std::unique_ptr<AudioOutput> output) {
  std::string error;
  if (!CloseOutput(error)) Log::Error(error);
  output_ = output ? std::move(output) : std::make_unique<NullOutput>();
}

bool Mixer::CloseOutput(std::string& error) {
  bool ok = output_->Close(error);
  // Replaced even when closing failed, so output_ does not become null.
  output_ = std::make_unique<NullOutput>();
  return ok;
}

void Mixer::Attach(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Mixer::Detach(AudioSource* source) { std::erase(sources_, source); }

void Mixer::ListenerEnabled(AudioListener* listener, bool enabled) {
  // Erasing first keeps a listener from being listed twice.
  std::erase(listeners_, listener);
  if (enabled) listeners_.push_back(listener);
}

void Mixer::Render(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.f);
  // When paused or without a listener, sources are still mixed, at gain 0.
  const float master = heardByListener() && !paused ? volume : 0.f;
  // Indexes, not iterators: a source's voices may end while mixing, never the list itself.
  for (size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i]->HasVoices()) sources_[i]->MixInto(out, frames, kRate, master);
}

void Mixer::Skip(size_t frames) {
  for (size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i]->HasVoices()) sources_[i]->Skip(frames, kRate);
}

void Mixer::Advance(double seconds) {
  // Written this way round, the test turns away NaN too.
  if (!(seconds > 0)) return;
  carried_ += seconds * kRate;
  // A hair of slack so that a frame time such as 1/50 s gives its whole 960 frames.
  const double whole = std::floor(carried_ + 1e-6);
  // At 959.9999999 the slack gives 960 and the remainder would be negative, so it is held at 0;
  // 100.5 leaves 0.5 for the next call.
  carried_ = std::max(0.0, carried_ - whole);
  size_t frames = static_cast<size_t>(whole);
  if (frames == 0) return;
  if (!output_->Hears()) {
    Skip(frames);
    return;
  }
  buffer_.resize(frames * 2);
  Render(buffer_.data(), frames);
  output_->Write(buffer_.data(), frames);
}

}  // namespace engine::audio
