// The bitmap (BMP) files that picture loading reads without the image library's help: the
// structure of every bitmap is checked before any pixel is decoded, and run-length-encoded
// bitmaps are decoded here, so that no pixel of a picture comes from memory the file did not
// define. Stateless; callable from any thread.
#pragma once

#include "world/Picture.hpp"

#include <optional>
#include <string_view>

namespace morvale {

// Whether the bytes start like a bitmap file ("BM"); other formats go to the image library.
bool LooksLikeBitmap(std::string_view bytes);

// Checks a bitmap's headers, palette, masks and pixel data against the file's length.
// Returns the decoded picture for run-length-encoded bitmaps, cropped to PictureExtent (pixels
// that a legal delta or an early end of line or of bitmap skips take palette entry 0's colour;
// pixels of a run beyond the row's width fall into the row's padding and are dropped; the
// whole stream is checked, the kept part alone is stored), or nothing for an
// uncompressed bitmap whose structure is sound and which the image library may decode.
// Throws PictureError::NotValid for a bitmap with missing or short pixel data, a pixel-data
// offset outside the file, missing masks or palette, runs below the last row, deltas that leave
// the image, palette indices the palette lacks, or a stream without its end-of-bitmap code.
std::optional<Picture> CheckBitmap(std::string_view bytes);

} // namespace morvale
