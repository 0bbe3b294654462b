#pragma once
// Plays the scene's audio sources through SDL2_mixer. A source starts its
// clip when its play count changes; pitch is made by resampling the clip.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace pindora {

class Scene;
struct AudioClip;
struct Life;

// Interleaved 16-bit frames played at pitch: linear resampling to
// frames / pitch frames, so the sound is that much higher and shorter.
std::vector<int16_t> resampleForPitch(const int16_t* samples, size_t frames, int channels,
                                      float pitch);

class Audio {
 public:
  Audio() = default;
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // A failed open leaves the game silent with one warning.
  bool open();
  bool isOpen() const { return open_; }
  // Starts, updates and stops sounds as the scene's sources ask.
  void update(Scene& scene);

 private:
  Mix_Chunk* chunk(const AudioClip& clip, float pitch);
  struct Voice {
    std::weak_ptr<Life> life;
    uint64_t playCount = 0;
    int channel = -1;
    uint32_t generation = 0;
  };
  struct Clip {
    Mix_Chunk* base = nullptr;
    std::map<int, Mix_Chunk*> pitched;  // pitch in hundredths
    std::vector<std::vector<int16_t>> buffers;
  };
  bool open_ = false;
  int format_ = 0;
  int channels_ = 2;
  std::map<const void*, Voice> voices_;
  std::map<std::string, Clip> clips_;
  std::map<std::string, bool> warned_;
};

}  // namespace pindora
