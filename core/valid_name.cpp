/*
 * Builds the file-name form of a text. The text is first lowered with the 1252 case table, then
 * the spelled-out replacements are applied in table order, and finally each listed special
 * character is turned into '_'. Because lowering comes first, capital umlauts get spelled out as
 * well.
 */
#include "core/valid_name.h"

#include "core/text.h"

namespace quarvel {

std::string MakeValidName(std::string_view text) {
  std::string name = lowerCase(text);
  // The replacements run one after the other, in this order.
  static const std::pair<const char*, const char*> spelled[] = {
      {" ", "_"},     {"\xE4", "ae"}, {"\xF6", "oe"}, {"\xFC", "ue"},
      {"\xDF", "ss"}, {"\xE9", "e"},  {"\xE8", "e"},  {"\xE1", "a"}};
  for (const auto& [from, to] : spelled) name = replaceAll(name, from, to);
  for (char& c : name) {
    switch (c) {
      case '"': case '&': case '{': case '}': case '/': case '\\': case '\t': case '*': case '?': case '#':
        c = '_';
        break;
      default:
        break;
    }
  }
  return name;
}

}  // namespace quarvel
