#include "platform/pictures.h"

#include "platform/files.h"
#include "platform/log.h"

namespace pindora {

PictureSave savePngToPictures(const Texture& texture, const std::string& stem,
                              const Services& services, PngOptions options) {
  PictureSave result;
  const Folders& folders = services.folders;
  auto now = services.clock ? services.clock->now() : std::chrono::system_clock::now();
  const std::string name = stem + fileTimeStamp(now) + ".png";
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    logWarning("picture not saved: " + result.error);
    return result;
  };
  if (folders.data.empty()) return fail(name + ": there is no private data folder to write into");
  if (folders.pictures.empty()) return fail(name + ": there is no pictures folder");
  std::vector<uint8_t> png = encodePng(texture, options);
  if (png.empty()) return fail(name + ": PNG encoding failed");
  std::string error;
  if (!ensureFolder(folders.data, &error) ||
      !writeNewFile(folders.data, name, png, &result.path, &error, /*syncName=*/false)) {
    return fail(error);
  }
  std::string moved;
  if (!ensureFolder(folders.pictures, &error) ||
      !moveToFolder(result.path, folders.pictures, &moved, &error)) {
    return fail(error + "; the picture stays in " + result.path);
  }
  result.path = moved;
  result.saved = true;
  if (services.mediaIndex) services.mediaIndex->announce(result.path, "image/png");
  return result;
}

}  // namespace pindora
