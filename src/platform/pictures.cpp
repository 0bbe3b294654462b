/*
 * Takes a picture from texture or encoded bytes to a time-stamped file in the private data folder,
 * and from there to the pictures folder. savePngToPictures does the encoding and hands over to
 * saveFileToPictures, which checks the folders, writes, moves and announces. Each failure is
 * logged and comes back in the result's error text.
 */
#include "platform/pictures.h"

#include "platform/files.h"
#include "platform/log.h"

namespace pindora {

PictureSave savePngToPictures(const Texture& texture, const std::string& stem,
                              const Services& services, PngOptions options) {
  // With no folder to save into, the picture is not worth encoding: the save
  // says which folder is missing.
  const Folders& folders = services.folders;
  if (folders.data.empty() || folders.pictures.empty()) {
    return saveFileToPictures({}, stem, ".png", "image/png", services);
  }
  std::vector<uint8_t> png = encodePng(texture, options);
  if (png.empty()) {
    PictureSave result;
    auto now = services.clock ? services.clock->now() : std::chrono::system_clock::now();
    result.error = stem + fileTimeStamp(now) + ".png: PNG encoding failed";
    logWarning("picture not saved: " + result.error);
    return result;
  }
  return saveFileToPictures(png, stem, ".png", "image/png", services);
}

PictureSave saveFileToPictures(const std::vector<uint8_t>& bytes, const std::string& stem,
                               const std::string& extension, const std::string& mime,
                               const Services& services) {
  PictureSave result;
  const Folders& folders = services.folders;
  auto now = services.clock ? services.clock->now() : std::chrono::system_clock::now();
  const std::string name = stem + fileTimeStamp(now) + extension;
  // Returns a copy of result as it stands, so a path filled in before the failing step goes back
  // to the caller with the error.
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    logWarning("picture not saved: " + result.error);
    return result;
  };
  // The folder checks come before the check for empty bytes because savePngToPictures passes no
  // bytes when a folder is missing; the other way round, its error would read "nothing to write".
  if (folders.data.empty()) return fail(name + ": there is no private data folder to write into");
  if (folders.pictures.empty()) return fail(name + ": there is no pictures folder");
  if (bytes.empty()) return fail(name + ": nothing to write");
  std::string error;
  if (!ensureFolder(folders.data, &error) ||
      !writeNewFile(folders.data, name, bytes, &result.path, &error, /*syncName=*/false)) {
    return fail(error);
  }
  std::string moved;
  if (!ensureFolder(folders.pictures, &error) ||
      !moveToFolder(result.path, folders.pictures, &moved, &error)) {
    return fail(error + "; the picture stays in " + result.path);
  }
  // Until here path named the private copy; saved turns true only once the move has succeeded.
  result.path = moved;
  result.saved = true;
  if (services.mediaIndex) services.mediaIndex->announce(result.path, mime);
  return result;
}

}  // namespace pindora
