// Timelines: the asset's JSON form, and the director playing animation, activation, signal and audio
// tracks over frames, with pause, speed, wrap modes and the stop notification.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animation_event.h"
#include "engine/anim/timeline.h"
#include "engine/assets/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/timeline_audio_tracks.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "support/log_capture.h"

namespace {

using namespace engine;
using Json = nlohmann::json;

// Records the signals as name, colon, text, so one comparison checks their order, number and
// argument. It answers false for names other than the two the cut scene sends. The fixture puts it
// on the same object as the director.
class Listener : public Behaviour, public AnimationEventReceiver {
 public:
  std::vector<std::string> heard;
  bool ReceiveAnimationEvent(const AnimationEvent& e) override {
    if (e.functionName != "TL_End" && e.functionName != "Say") return false;
    heard.push_back(e.functionName + ":" + e.stringParameter);
    return true;
  }
};

// The length comes from the track that ends last: the animation starts at 0.2 and its last key is
// at 0.5, giving 0.7. The activation ends at 0.6, the last signal is at 0.5 and the audio ends at
// 0.4.
const char* kCutScene = R"({
  "name": "enter",
  "tracks": [
    {"type": "animation", "target": "cat", "clips": [
      {"start": 0.2, "clip": {"curves": [{"property": "localPosition.x", "keys": [[0, 0], [0.5, 5]]}]}}]},
    {"type": "activation", "target": "tip", "intervals": [[0.3, 0.6]]},
    {"type": "signal", "signals": [{"time": 0, "method": "Say", "text": "hi"}, {"time": 0.5, "method": "TL_End"}]},
    {"type": "audio", "target": "cat", "clips": [{"start": 0.1, "duration": 0.3}]}
  ]
})";

// One second of 8-bit mono silence at 8 kHz, as a PCM WAV.
std::string SilentWav() {
  // WAV numbers are little-endian, so the low byte goes first, and the 32-bit form below writes
  // its low half first.
  auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xff), s += char((v >> 8) & 0xff); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xffff), u16(s, v >> 16); };
  const uint32_t frames = 8000;
  std::string w = "RIFF";
  // The RIFF size counts everything after this field: 36 bytes of remaining header plus the
  // samples, 8036 here.
  u32(w, 36 + frames);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);
  u16(w, 1);
  // The sample rate, then the bytes per second. They are equal because a frame is one channel of
  // one byte.
  u32(w, 8000);
  u32(w, 8000);
  u16(w, 1);
  u16(w, 8);
  w += "data";
  u32(w, frames);
  // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80 and not zero.
  w.append(frames, char(0x80));
  return w;
}

class TimelineTest : public ::testing::Test {
 protected:
  // The tracks name their targets cat and tip, and both are made children of the stage object that
  // carries the director. The asset is assigned last, when the targets, the audio source and the
  // listener are in place.
  void SetUp() override {
    root = SceneObject::Create("stage");
    cat = SceneObject::Create("cat");
    cat->transform()->SetParent(root->transform());
    tip = SceneObject::Create("tip");
    tip->transform()->SetParent(root->transform());
    source = cat->AddComponent<audio::AudioSource>();
    std::string error;
    // The fixture owns the decoded clip, and the source is given a plain pointer to it. A failed
    // decode ends the set-up here with the decoder's message.
    clip.reset(AudioClip::Decode(SilentWav(), error));
    ASSERT_TRUE(clip) << error;
    source->SetClip(clip.get());
    listener = root->AddComponent<Listener>();
    director = root->AddComponent<TimelineDirector>();
    director->asset = TimelineAsset::FromJson(Json::parse(kCutScene));
    // Counts the stop notifications, so tests can tell one from none and from several.
    director->stopped.push_back([this] { ++stops; });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  Engine engine{EngineOptions{0.1, true}};
  SceneObject *root = nullptr, *cat = nullptr, *tip = nullptr;
  audio::AudioSource* source = nullptr;
  std::unique_ptr<AudioClip> clip;
  Listener* listener = nullptr;
  TimelineDirector* director = nullptr;
  int stops = 0;
};

TEST_F(TimelineTest, TracksPlayInTimeAndTheEndIsReportedOnce) {
  EXPECT_FLOAT_EQ(static_cast<float>(director->duration()), 0.7f);
  Frames(1);  // starts at 0 and advances to 0.1
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"Say:hi"}));
  EXPECT_FALSE(tip->activeSelf());
  EXPECT_TRUE(source->isPlaying()) << "the audio clip starts at 0.1";
  Frames(2);  // 0.3
  // The interval includes its start: at 0.3 the tip is on, and at its end of 0.6 it is off again.
  // The cat is 0.1 s into a clip that covers 5 units in 0.5 s, so x is 1.
  EXPECT_TRUE(tip->activeSelf());
  EXPECT_NEAR(cat->transform()->localPosition().x, 1, 1e-4);
  Frames(2);  // 0.5
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"Say:hi", "TL_End:"})) << "each signal once";
  // The audio clip ran from 0.1 for 0.3 s and so ended at 0.4.
  EXPECT_FALSE(source->isPlaying());
  Frames(1);  // 0.6
  EXPECT_FALSE(tip->activeSelf());
  EXPECT_EQ(stops, 0);
  Frames(1);  // 0.7: the end
  // The animated position keeps its last value when the timeline stops; it is not put back to the
  // start.
  EXPECT_NEAR(cat->transform()->localPosition().x, 5, 1e-4);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(director->state(), TimelineDirector::State::Stopped);
  // Frames after the end must neither notify again nor repeat a signal.
  Frames(5);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(listener->heard.size(), 2u);
}

TEST_F(TimelineTest, PauseSpeedAndLoop) {
  Frames(2);  // 0.2
  // Speed 0 holds the time but leaves the director Playing, unlike Pause. The later frame at speed
  // 2 moves 0.2 to 0.4.
  director->SetSpeed(0);
  Frames(3);
  EXPECT_NEAR(director->time(), 0.2, 1e-6);
  EXPECT_EQ(director->state(), TimelineDirector::State::Playing);
  director->SetSpeed(2);
  Frames(1);
  EXPECT_NEAR(director->time(), 0.4, 1e-6);
  director->Pause();
  Frames(2);
  EXPECT_NEAR(director->time(), 0.4, 1e-6);
  // The speed is still 2, so two frames bring 0.4 to 0.8, and taking off the length of 0.7 leaves
  // 0.1. On the way the signal at 0.5 fires and then, after the wrap, the one at 0. A wrap is not
  // an end, so no stop is reported.
  director->extrapolation = TimelineDirector::WrapMode::Loop;
  director->Resume();
  Frames(2);  // 0.8 wraps to 0.1
  EXPECT_NEAR(director->time(), 0.1, 1e-5);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"Say:hi", "TL_End:", "Say:hi"}));
}

TEST_F(TimelineTest, AudioTracksFollowTheMute) {
  Frames(1);
  auto* tracks = director->audioTracks();
  ASSERT_TRUE(tracks);
  EXPECT_EQ(tracks->trackCount(), 1);
  EXPECT_EQ(tracks->TrackOutput(0), source);
  // The flag alone leaves a running source as it was. The source follows it only when the graph is
  // rebuilt.
  director->SetAudioTracksMuted(true);
  EXPECT_FALSE(source->mute) << "a mute reaches the source at the rebuild";
  director->RebuildGraph();
  EXPECT_TRUE(source->mute);
}

TEST(TimelineAsset, BadFormsNameThePlace) {
  // The reported place is as deep as the mistake allows: a missing field is named itself, a
  // negative start names its clip, and an interval with one number names the whole list.
  struct Case {
    const char* json;
    const char* where;
  } cases[] = {
      {R"({"tracks": [{"type": "video"}]})", "tracks[0].type"},
      {R"({"tracks": [{"type": "animation", "clips": [{"start": 0}]}]})", "tracks[0].clips[0].clip"},
      {R"({"tracks": [{"type": "signal", "signals": [{"time": 1}]}]})", "tracks[0].signals[0].method"},
      {R"({"tracks": [{"type": "activation", "intervals": [[1]]}]})", "tracks[0].intervals"},
      {R"({"tracks": [{"type": "audio", "clips": [{"start": -1}]}]})", "tracks[0].clips[0]"},
  };
  for (auto& c : cases) {
    try {
      TimelineAsset::FromJson(Json::parse(c.json));
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
