// Reading a Windows bitmap file into a picture of the form model: what a renderer without a
// picture loader of its own (headless, win32) gives LoadPicture.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/forms.h"

namespace wendrix {

// Reads a Windows bitmap file (uncompressed 1, 4, 8, 24 and 32 bits per pixel).
std::optional<Picture> readBmpFile(const std::string& path);

}  // namespace wendrix
