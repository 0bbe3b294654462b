#pragma once
// The names of the game's values in the store, written once. They sit in the
// painting layer, the lowest that reads them, so that services, flow, the
// gallery and the programs share the same names. Two names differ only in
// case on purpose: "actualLevel" is the level being played, "ActualLevel"
// the older level switch's own key.

namespace pindora::keys {

inline constexpr const char* kActualLevel = "actualLevel";
inline constexpr const char* kOldActualLevel = "ActualLevel";
inline constexpr const char* kMaxLevel = "MaxLevel";
inline constexpr const char* kMoney = "Money";
inline constexpr const char* kScene = "Scene";
inline constexpr const char* kTutorial = "Tutorial";
inline constexpr const char* kLangCode = "LangCode";
inline constexpr const char* kSound = "Sound0";
inline constexpr const char* kPlayFrom = "PlayFrom";
inline constexpr const char* kAds = "Ads";
inline constexpr const char* kColourHelp = "ColourHelp";
// The five keys of a gallery composition, each followed by its slot number.
inline constexpr const char* kPictureCode = "pictureCode";
inline constexpr const char* kLevelCode = "levelCode";
inline constexpr const char* kCanvasCode = "canvasCode";
inline constexpr const char* kFrameCode = "frameCode";
inline constexpr const char* kDecorCode = "decorCode";

}  // namespace pindora::keys
