#pragma once
// Saving a picture for the player to keep: a PNG in the pictures folder,
// named by the time of the save and announced to the media index. The game's
// save button and the window's screenshot key both go through here.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png.h"
#include "platform/services.h"
#include "platform/texture.h"

namespace pindora {

struct PictureSave {
  // The file reached the pictures folder.
  bool saved = false;
  // Where the file is: in the pictures folder, in the private data folder
  // when the move failed, or empty when nothing was written.
  std::string path;
  // The failing step: one line naming the path and the reason.
  std::string error;
};

// Writes texture as stem + local date and time + ".png" (e.g.
// "CutePicture2026-12-24_10-30-05.png", the time from services.clock) into
// the private data folder, creates the pictures folder when missing, moves
// the file there and tells the media index. No file is ever replaced: a
// taken name gets "-2", "-3", ... A failing step logs its line and leaves
// the written file where it is.
PictureSave savePngToPictures(const Texture& texture, const std::string& stem,
                              const Services& services, PngOptions options = {});

// The same for a file already encoded: stem + local date and time +
// extension (".webp"), announced as mime.
PictureSave saveFileToPictures(const std::vector<uint8_t>& bytes, const std::string& stem,
                               const std::string& extension, const std::string& mime,
                               const Services& services);

}  // namespace pindora
