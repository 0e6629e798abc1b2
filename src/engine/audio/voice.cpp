#include "engine/audio/voice.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine::audio {
namespace {
constexpr long kPiece = 4096;  // frames decoded at a time
}

Voice::Voice(std::shared_ptr<const SoundData> data, bool loop) : data_(std::move(data)), loop_(loop) {}

Voice::~Voice() {
  if (converter_) src_delete(converter_);
}

double Voice::seconds() const { return position_ / data_->frequency(); }

void Voice::SetSeconds(double seconds) {
  double frames = std::clamp(seconds, 0.0, data_->length()) * data_->frequency();
  position_ = frames;
  ended_ = false;
  repositionPending_ = true;
}

// The decoder and its buffers, at the first frame that is heard. A sound whose bytes do not decode
// (its header was read, so this is rare) ends with one error line.
bool Voice::Open() {
  try {
    stream_ = std::make_unique<SoundStream>(data_);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    ended_ = true;
    return false;
  }
  if (data_->channels() != 2) decoded_.resize(static_cast<size_t>(kPiece * data_->channels()));
  stereo_.resize(kPiece * 2);
  repositionPending_ = true;
  return true;
}

void Voice::Reposition() {
  repositionPending_ = false;
  stream_->Seek(static_cast<int64_t>(position_));
  if (converter_) src_reset(converter_);
  pieceAt_ = pieceLength_ = 0;
}

// Decodes the next piece as stereo. Reads never ask past the clip's last frame (the decoder would clear
// the rest of the piece, work in proportion to the piece, not to the clip); a looping voice starts again
// at the end and goes on filling, so a clip of a few frames costs what it plays.
long Voice::Fill() {
  const int ch = data_->channels();
  const int64_t total = data_->frames();
  // Stereo decodes straight into the piece; other layouts go through the clip's own channels.
  float* into = ch == 2 ? stereo_.data() : decoded_.data();
  long filled = 0;
  bool rewoundEmpty = false;  // rewound, and nothing read since
  while (filled < kPiece && total > 0) {
    const int64_t left = total - stream_->position();
    int64_t n = 0;
    if (left > 0) {
      const int64_t want = std::min<int64_t>(kPiece - filled, left);
      n = stream_->Read(into + static_cast<size_t>(filled) * static_cast<size_t>(ch), want);
      framesAsked_ += want;
      filled += static_cast<long>(n);
      if (n > 0) rewoundEmpty = false;
      if (n == want) continue;  // the piece is full, or the clip is at its last frame
    }
    // The end of the clip, or of its data when that is shorter than the header said.
    if (!loop_ || rewoundEmpty || !stream_->Seek(0)) break;
    rewoundEmpty = true;
  }
  if (ch == 2) return filled;
  for (long i = 0; i < filled; ++i) {
    const float* f = &decoded_[static_cast<size_t>(i * ch)];
    stereo_[static_cast<size_t>(i * 2)] = f[0];
    stereo_[static_cast<size_t>(i * 2 + 1)] = ch > 1 ? f[1] : f[0];
  }
  return filled;
}

long Voice::Supply(void* self, float** data) {
  auto* v = static_cast<Voice*>(self);
  *data = v->stereo_.data();
  return v->Fill();
}

void Voice::MixInto(float* out, size_t frames, int rate, float gain, float pitch) {
  if (ended_ || frames == 0) return;
  if (!stream_ && !Open()) return;
  const double step = data_->frequency() * static_cast<double>(pitch) / rate;  // clip frames per output frame
  const bool direct = step == 1.0;
  if (direct != direct_) {
    // Switching between straight copy and conversion: start both from the play position.
    direct_ = direct;
    repositionPending_ = true;
  }
  if (!direct && step > 0 && !converter_) {
    int err = 0;
    converter_ = src_callback_new(&Voice::Supply, SRC_LINEAR, 2, &err, this);
    if (!converter_) {
      Log::Error(std::string("cannot start a rate converter: ") + src_strerror(err));
      ended_ = true;
      return;
    }
    repositionPending_ = true;
  }
  if (repositionPending_) Reposition();
  size_t done = 0;
  if (direct) {
    // Same rate, no pitch: straight from the decoder, keeping what a piece had beyond this frame.
    while (done < frames) {
      if (pieceAt_ == pieceLength_) {
        pieceLength_ = Fill();
        pieceAt_ = 0;
        if (pieceLength_ <= 0) {
          pieceLength_ = 0;
          break;
        }
      }
      long n = std::min<long>(pieceLength_ - pieceAt_, static_cast<long>(frames - done));
      const float* from = &stereo_[static_cast<size_t>(pieceAt_ * 2)];
      float* to = out + done * 2;
      for (long i = 0; i < n * 2; ++i) to[i] += from[i] * gain;
      pieceAt_ += n;
      done += static_cast<size_t>(n);
    }
  } else if (step > 0) {
    scratch_.resize(frames * 2);
    long n = src_callback_read(converter_, 1.0 / step, static_cast<long>(frames), scratch_.data());
    if (n > 0) {
      for (long i = 0; i < n * 2; ++i) out[static_cast<size_t>(i)] += scratch_[static_cast<size_t>(i)] * gain;
      done = static_cast<size_t>(n);
    }
  }
  position_ += static_cast<double>(done) * step;
  if (loop_ && data_->frames() > 0) position_ = std::fmod(position_, static_cast<double>(data_->frames()));
  // Ended when the decoder ran dry, or when this piece took the clip exactly to its last frame.
  if (!loop_ && (done < frames || position_ >= static_cast<double>(data_->frames()) - 0.5)) ended_ = true;
}

void Voice::Skip(size_t frames, int rate, float pitch) {
  if (ended_) return;
  const double step = data_->frequency() * static_cast<double>(pitch) / rate;
  position_ += static_cast<double>(frames) * step;
  const double total = static_cast<double>(data_->frames());
  if (position_ >= total) {
    if (loop_ && total > 0) {
      position_ = std::fmod(position_, total);
    } else {
      position_ = total;
      ended_ = true;
    }
  }
  repositionPending_ = true;
}

}  // namespace engine::audio
