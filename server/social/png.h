#pragma once
// The pictures of the social network: PNG written without a compression library (stored
// deflate blocks), the picture of a user who uploaded none, and the check of an upload.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sicbo::server::social {

// An 8-bit RGB picture of width × height (rgb holds 3 bytes a pixel, row by row) as PNG.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

// The picture of a user who uploaded none: a head and shoulders in a colour drawn from the
// user's id, `size` pixels square.
std::string GeneratedPicture(std::string_view publicId, int size);

// True when the bytes start as a PNG does (signature, then an IHDR chunk of a picture of 1
// to maxSide pixels a side); the rest of the file is the browser's business.
bool LooksLikePng(std::string_view bytes, int maxSide);

}  // namespace sicbo::server::social
