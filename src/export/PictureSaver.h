#pragma once
// Saving the finished picture into the player's pictures folder. When the
// end screen comes up the line art is joined into the painted picture, which
// the player sees from then on, and an upright copy is made; each press of
// the save button writes that copy as a new PNG file.

#include <string>

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class Toast;

class PictureSaver : public Component {
 public:
  // The painted picture until the join, then the upright copy that is saved.
  TexturePtr Picture;
  TexturePtr Line;
  // The copy is turned a quarter clockwise for pictures that lie on their
  // side in their textures; a scene whose art is drawn upright turns it off.
  bool TurnQuarter = true;
  // Says on screen where the picture went, or that it could not be saved.
  Ref<Toast> Message;

  // Takes the picture and the line art, then joins them.
  void onStart() override;

  void SaveThePicture();

 private:
  void JoinPictures();
};

// "Pictures/Pindora": the end of the folder's path, as the player knows it.
std::string picturesFolderName(const std::string& folder);

// Blends line over every opaque pixel of picture by the line's alpha; the
// transparent surround stays as it is. Both must be the same size.
void joinLineArt(Texture& picture, const Texture& line);
// A new RGBA texture of picture turned a quarter clockwise: height wide and
// width high.
TexturePtr quarterTurnClockwise(const Texture& picture);

}  // namespace pindora
