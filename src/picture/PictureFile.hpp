// Reading picture files into season bitmaps through Qt's image reader (QtGui only; no display
// needed). Every format the reader knows serves, converted to 24-bit colour first; bitmaps are
// checked for sound structure first and run-length ones decoded by BitmapFile.
// Stateless; callable from any thread.
#pragma once

#include "world/Picture.hpp"

#include <string>

namespace morvale {

// Throws PictureError: "Cannot open file <path>" or "Bitmap image is not valid".
Picture LoadPictureFile(const std::string& path);

} // namespace morvale
