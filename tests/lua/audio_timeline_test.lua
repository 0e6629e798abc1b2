-- A timeline sequence's audio tracks as scripts register them with the audio manager: hiding timeline
-- sound or an effect volume of 0 mutes the tracks' sources; an unregistered sequence is left alone.
local check = require("check")
local audio = Common.Utils.AudioManager.Instance

local sequence = Engine.SceneObject("sequence")
local tracks = sequence:AddComponent(Engine.TimelineAudioTracks)
local voice = sequence:AddComponent(Engine.AudioSource)
check.eq(tracks:AddTrack(voice), 0, "the first track's index")
check.eq(tracks.trackCount, 1, "trackCount")
check.eq(tracks:TrackOutput(0), voice, "the track plays through the source")

audio:AddTimelineAudioTrack(tracks)
check.eq(voice.mute, false, "heard when registered")
audio.VisibleTimeLineSound = false
check.eq(tracks:TrackMuted(0), true, "hidden: the track is muted")
check.eq(voice.mute, true, "hidden: its source is silent")
audio.VisibleTimeLineSound = true
check.eq(voice.mute, false, "shown again")
audio.SoundVolume = 0
check.eq(voice.mute, true, "effect volume 0 mutes it")
audio:SetSoundVolume(0.5)
check.eq(voice.mute, false, "effect volume above 0")

audio:RemoveTimelineAudioTrack(tracks)
audio.VisibleTimeLineSound = false
check.eq(voice.mute, false, "an unregistered sequence is left as it is")
audio.VisibleTimeLineSound = true

check.done()
