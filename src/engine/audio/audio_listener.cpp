/*
 * Tells the mixer when this listener starts or stops counting; the destructor removes it even
 * without an OnDisable call.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/mixer.h"

namespace engine::audio {

AudioListener::~AudioListener() { Mixer::Instance().ListenerEnabled(this, false); }
void AudioListener::OnEnable() { Mixer::Instance().ListenerEnabled(this, true); }
void AudioListener::OnDisable() { Mixer::Instance().ListenerEnabled(this, false); }

}  // namespace engine::audio
