// Template lines taken apart once into text and tags. A build reads the same template
// lines for every page; splitting them anew each time was a fifth of its work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct TagEntry;

// One split of a line's remaining text, as the interpreter's main loop makes it: the text
// in front of the next tag, the tag (empty when there is none), and the text behind it.
struct TemplatePiece {
  std::string_view before, tag, after;
  std::size_t restSize = 0;          // length of the text it was split from
  const TagEntry* entry = nullptr;   // the tag's table entry; nullptr for other tags
  const TemplatePiece* next = nullptr;  // the line's following piece
};

// Per line, its pieces from the line's start, each taken from the text behind the one
// before. Views into `lines`, which must outlive them unchanged.
using TemplatePieces = std::vector<std::vector<TemplatePiece>>;

// `text` is a view of the end of `line` itself (not of a copy).
inline bool isTailOf(std::string_view text, const std::string& line) {
  const auto begin = reinterpret_cast<std::uintptr_t>(line.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  return at >= begin && at + text.size() == begin + line.size();
}
TemplatePieces splitTemplateLines(const std::vector<std::string>& lines);

}  // namespace quarvel
