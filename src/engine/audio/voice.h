#pragma once
// One sound playing: its play position, and, once it is first heard, a decoder and a rate converter for
// clip rate and pitch. A voice that is never heard (the null output only skips) never decodes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/sound_stream.h"

typedef struct SRC_STATE_tag SRC_STATE;

namespace engine::audio {

class Voice {
 public:
  Voice(std::shared_ptr<const SoundData> data, bool loop);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Adds `frames` stereo frames at `rate`, scaled by `gain`, into `out`; decoding as it goes.
  void MixInto(float* out, size_t frames, int rate, float gain, float pitch);
  // Moves on by `frames` output frames without decoding (an output that hears nothing).
  void Skip(size_t frames, int rate, float pitch);

  bool ended() const { return ended_; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  double seconds() const;
  void SetSeconds(double seconds);
  const std::shared_ptr<const SoundData>& data() const { return data_; }

  // The work done so far: whether a decoder was opened, and the clip frames asked of it (each costs the
  // clip's channels in samples). Frames asked never run past what the clip holds.
  bool decoding() const { return stream_ != nullptr; }
  int64_t framesDecoded() const { return framesAsked_; }

 private:
  static long Supply(void* self, float** data);
  bool Open();
  long Fill();
  void Reposition();

  std::shared_ptr<const SoundData> data_;
  std::unique_ptr<SoundStream> stream_;
  SRC_STATE* converter_ = nullptr;
  std::vector<float> decoded_;  // the clip's channels
  std::vector<float> stereo_;   // what the converter is given
  std::vector<float> scratch_;  // converted frames before mixing
  double position_ = 0;         // in clip frames
  int64_t framesAsked_ = 0;
  bool loop_ = false;
  bool ended_ = false;
  bool repositionPending_ = false;
  bool direct_ = true;    // copying straight, no conversion
  long pieceAt_ = 0;      // frames of the current piece already mixed (direct copy)
  long pieceLength_ = 0;
};

}  // namespace engine::audio
