#pragma once
// The classic tools' meshes, made from profiles and outlines in code.

#include <string>

namespace classicart {

// Writes every model as NAME.obj into folder; false with a message on failure.
bool writeModels(const std::string& folder, std::string& error);

}  // namespace classicart
