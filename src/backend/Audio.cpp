/*
 * Plays the sounds of a scene's audio sources through SDL_mixer. open() must succeed first; until
 * then update() does nothing. Each update() compares the active sources with the voices kept for
 * them: a changed play count starts a clip, a stop request or a vanished source halts it. chunk()
 * supplies the samples, loaded once per clip and resampled once per pitch.
 */
#include "backend/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace pindora {

// Steps through the input at pitch frames per output frame and blends the two nearest, so a higher
// pitch is also shorter: 100 frames at 2.0 give 50. At 1.5, output frame 1 is half of frame 1 and
// half of frame 2.
std::vector<int16_t> resampleForPitch(const int16_t* in, size_t frames, int channels, float pitch) {
  std::vector<int16_t> out;
  // Written as a negation so that a NaN pitch is refused too.
  if (frames == 0 || channels <= 0 || !(pitch > 0)) return out;
  size_t outFrames = std::max<size_t>(1, static_cast<size_t>(std::llround(frames / pitch)));
  out.resize(outFrames * channels);
  for (size_t i = 0; i < outFrames; ++i) {
    double pos = i * static_cast<double>(pitch);
    size_t i0 = std::min(static_cast<size_t>(pos), frames - 1);
    // Past the last frame there is nothing to blend with, so it is repeated.
    size_t i1 = std::min(i0 + 1, frames - 1);
    double t = pos - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      double s = in[i0 * channels + c] * (1 - t) + in[i1 * channels + c] * t;
      out[i * channels + c] = static_cast<int16_t>(std::lround(std::clamp(s, -32768.0, 32767.0)));
    }
  }
  return out;
}

// Counts, per channel, the sounds that ended there, so a voice can tell that
// its channel has since been given to another sound.
static constexpr int kChannels = 32;
static std::array<std::atomic<uint32_t>, kChannels> gFinished{};
// SDL_mixer can call this from its audio thread, hence the atomic counters.
static void channelFinished(int channel) {
  if (channel >= 0 && channel < kChannels) ++gFinished[channel];
}

// A voice that started at count 4 loses the channel once the count is 5, even if another sound
// plays there by then.
static bool owns(int channel, uint32_t generation) {
  return channel >= 0 && channel < kChannels && gFinished[channel].load() == generation;
}

Audio::~Audio() {
  if (!open_) return;
  // The callback goes first and the channels fall silent before their chunks are freed.
  Mix_ChannelFinished(nullptr);
  Mix_HaltChannel(-1);
  for (auto& [path, c] : clips_) {
    for (auto& [p, ch] : c.pitched) Mix_FreeChunk(ch);
    if (c.base) Mix_FreeChunk(c.base);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("no sound: the audio system does not start: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    logWarning(std::string("no sound: the audio device does not open: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ChannelFinished(channelFinished);
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may differ from what was asked for, and chunk() sizes its frames by the real
  // values.
  Mix_QuerySpec(&freq, &format, &channels);
  format_ = format;
  channels_ = channels;
  open_ = true;
  return true;
}

Mix_Chunk* Audio::chunk(const AudioClip& clip, float pitch) {
  Clip& c = clips_[clip.path];
  if (!c.base) {
    c.base = Mix_LoadWAV(clip.path.c_str());
    if (!c.base) {
      if (!warned_[clip.path]) {
        warned_[clip.path] = true;
        logWarning("sound '" + clip.path + "' cannot be played: " + Mix_GetError());
      }
      return nullptr;
    }
  }
  // Pitches are cached in hundredths: 1.254 and 1.25 share key 125, and 1.004 plays the base
  // chunk.
  int key = static_cast<int>(std::lround(pitch * 100));
  if (key == 100 || key <= 0 || format_ != AUDIO_S16SYS) return c.base;
  auto it = c.pitched.find(key);
  if (it != c.pitched.end()) return it->second;
  size_t frames = c.base->alen / (sizeof(int16_t) * channels_);
  auto samples = resampleForPitch(reinterpret_cast<const int16_t*>(c.base->abuf), frames, channels_,
                                  key / 100.0f);
  if (samples.empty()) return c.base;
  c.buffers.push_back(std::move(samples));
  auto& buf = c.buffers.back();
  // The chunk points into buf without copying it, so the samples must stay in c.buffers as long as
  // the chunk exists.
  Mix_Chunk* ch = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf.data()),
                                    static_cast<Uint32>(buf.size() * sizeof(int16_t)));
  c.pitched[key] = ch;
  return ch;
}

void Audio::update(Scene& scene) {
  if (!open_) return;
  std::map<const void*, bool> seen;
  for (AudioSource* s : scene.findComponents<AudioSource>()) {
    if (!s->isActiveAndEnabled()) continue;
    seen[s] = true;
    Voice& v = voices_[s];
    // A new source can have the address of a destroyed one; the life token tells them apart.
    if (v.life.lock() != s->life()) v = Voice{s->life(), 0, -1, 0};
    // Must come before the halts below, which could otherwise cut off another source's sound.
    if (v.channel >= 0 && !owns(v.channel, v.generation)) v.channel = -1;
    int volume = static_cast<int>(std::lround(std::clamp(s->volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (s->playCount() != v.playCount) {
      // Recorded even when nothing can be played, so a missing clip is not retried every update.
      v.playCount = s->playCount();
      if (v.channel >= 0) Mix_HaltChannel(v.channel);
      v.channel = -1;
      Mix_Chunk* ch = s->clip && s->pitch > 0 ? chunk(*s->clip, s->pitch) : nullptr;
      if (ch) {
        // The volume goes on a free channel first, so it holds from the first sample.
        int channel = Mix_GroupAvailable(-1);
        if (channel >= 0 && channel < kChannels) {
          Mix_Volume(channel, volume);
          // Read before playing, since a very short sound could end before a later read.
          v.generation = gFinished[channel].load();
          channel = Mix_PlayChannel(channel, ch, s->loop ? -1 : 0);
        }
        if (channel >= 0 && channel < kChannels) {
          v.channel = channel;
        }
      }
    } else if (v.channel >= 0 && s->stopRequested()) {
      Mix_HaltChannel(v.channel);
      v.channel = -1;
    }
    if (v.channel >= 0) Mix_Volume(v.channel, volume);
  }
  // A source that went away or was switched off takes its sound with it.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!seen.count(it->first) || it->second.life.expired()) {
      if (owns(it->second.channel, it->second.generation)) Mix_HaltChannel(it->second.channel);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pindora
