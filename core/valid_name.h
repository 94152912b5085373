// File-name form of a text, shared by page names and picture file names.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// Lower case, umlauts spelled out, blanks and characters that file systems or URLs
// cannot hold replaced by "_": the group path "Haushalt\tKüche" gives "haushalt_kueche".
std::string MakeValidName(std::string_view text);

}  // namespace quarvel
