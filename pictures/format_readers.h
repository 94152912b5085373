// The decoders behind picture_loader.h, one per format (inside the library only).
#pragma once

#include <string_view>

#include "pictures/rgb_image.h"

namespace quarvel::pictures::detail {

RgbImage decodePng(std::string_view bytes);
RgbImage decodeGif(std::string_view bytes);
RgbImage decodeTiff(std::string_view bytes);
RgbImage decodeBmp(std::string_view bytes);

}  // namespace quarvel::pictures::detail
