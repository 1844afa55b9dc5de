// The PNG files that picture loading hands to the image library: their chunk lengths are
// checked against the file's length first. Stateless; callable from any thread.
#pragma once

#include <string_view>

namespace morvale {

// Whether the bytes start with the PNG signature.
bool LooksLikePng(std::string_view bytes);

// Throws PictureError::NotValid when a chunk claims more bytes than the file holds (or more
// than a PNG chunk may hold). The image library would set the claimed size aside, and clear
// it, before finding out: a gigabyte and seconds for a file of a few hundred bytes.
void CheckPngChunks(std::string_view bytes);

} // namespace morvale
