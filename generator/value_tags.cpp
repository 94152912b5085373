// Value tags: settings, fields of the current article and of the current group, and the
// pieces of HTML built around them.
#include <array>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/text.h"
#include "generator/generator_context.h"
#include "generator/page_names.h"
#include "generator/template_interpreter.h"

namespace quarvel {

namespace {

// The lines of a text as splitLines cuts them, as views into the text.
void splitLineViews(std::string_view text, std::vector<std::string_view>& lines) {
  // The views point into `text`, so they stay valid only while that text does; the vector is
  // cleared first because callers reuse one scratch vector (ctx_.scratch.lineViews).
  lines.clear();
  // The next CR and the next LF are each looked for with one search, not per character.
  size_t start = 0, cr = text.find('\r'), lf = text.find('\n');
  while (cr != std::string_view::npos || lf != std::string_view::npos) {
    // npos is the largest size_t, so taking the smaller of the two positions picks whichever
    // terminator comes first even when the other is absent. For "a\r\nb\n": cr=1 and lf=2, so i=1
    // and "a" is pushed.
    size_t i = cr < lf ? cr : lf;
    lines.push_back(text.substr(start, i - start));
    // A CR directly followed by LF ends a single line. In the example, i moves from 1 to 2 and
    // start becomes 3, so no empty line appears between "a" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
    // Only a search result that now lies behind `start` is repeated. In the example, cr=1 is
    // searched again from 3 (npos) and lf=2 becomes 4. The other result is still ahead and is
    // kept.
    if (cr != std::string_view::npos && cr < start) cr = text.find('\r', start);
    if (lf != std::string_view::npos && lf < start) lf = text.find('\n', start);
  }
  // A final line without a terminator is added here. A text ending in a terminator gets no empty
  // last line, and an empty text yields no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
}

// The text behind the last backslash, slash or drive colon.
std::string_view fileNamePart(std::string_view value) {
  // For "C:\pics\a.jpg" the cut is the last backslash and the result is "a.jpg". For "C:a.jpg" the
  // colon cuts. A value with no separator is returned whole.
  const size_t cut = value.find_last_of("\\/:");
  return cut == std::string_view::npos ? value : value.substr(cut + 1);
}

}  // namespace

// ---- reading the current records --------------------------------------------------------

std::string_view TemplateInterpreter::text(int field) {
  // Text values are returned as views of the field's own text, and a null value as an empty view;
  // neither uses a buffer.
  const Value& v = ctx_.articles().field(field).value();
  if (v.kind == Value::Kind::Text) return v.text;
  if (v.kind == Value::Kind::Null) return {};
  // Fields that are not stored as text (rare) are converted into a small ring of buffers,
  // so that a few such values can be held at once.
  std::string& buffer = fieldScratch_[fieldScratchNext_++ % 4];
  buffer = ctx_.articles().field(field).asString();
  return buffer;
}

bool TemplateInterpreter::isFilledField(int field) { return isFilled(text(field)); }

bool TemplateInterpreter::flag(int field) { return ctx_.articles().field(field).asBoolean(); }

// A closed article cursor counts as 0 products, so PRODUCTSONPAGE then writes "0".
long long TemplateInterpreter::articleCount() {
  ArticleCursor& a = ctx_.articles();
  return a.isOpen() ? a.recordCount() : 0;
}

std::string_view TemplateInterpreter::groupName() {
  GroupCursor& g = ctx_.groups();
  // A closed cursor, or bookmark 0, gives an empty name. Every group tag built on groupName then
  // writes nothing.
  if (!g.isOpen() || g.bookmark() == 0) return {};
  const SnapshotField name = g.field(ctx_.groupFields().ProductGroup);
  if (name.value().kind == Value::Kind::Text) return name.value().text;
  if (name.value().kind == Value::Kind::Null) return {};
  std::string& buffer = fieldScratch_[fieldScratchNext_++ % 4];
  buffer = name.asString();
  return buffer;
}

const std::string& TemplateInterpreter::groupPageName(char prefix) { return ctx_.currentPageBaseName(prefix); }

const std::string& TemplateInterpreter::groupPageFile(bool escaped) {
  // The variant passed is 0 when not escaped; when escaped it is 2 in XmlMode and 1 outside it.
  return ctx_.currentPageFile(!escaped ? 0 : state_.XmlMode ? 2 : 1);
}

// ---- settings -------------------------------------------------------------------------------

void TemplateInterpreter::settingsTag(TagAction action) {
  const ShopSettings& s = ctx_.settings;
  switch (action) {
    case TagAction::ShopTitle: return emitEscaped(s.edShopName);
    case TagAction::ShopSlogan: return emitEscaped(s.edSlogan);
    case TagAction::ShopAddress: return emitEscaped(s.edShopAddress);
    case TagAction::ShopTel: return emitEscaped(s.edPhone);
    case TagAction::Email: return emitEscaped(s.edEMail);
    case TagAction::OrderEmail: return emitEscaped(s.edOrderEmail);
    case TagAction::OrderButtonText: return emitEscaped(s.edOrderButton);
    case TagAction::OrderDialogText:
      // A leading space is added unless already present: "Order now" becomes " Order now", and an
      // empty setting becomes " ".
      return emitEscaped(startsWith(s.edOrderDialog, " ") ? s.edOrderDialog : " " + s.edOrderDialog);
    case TagAction::ShopLogo:
    case TagAction::ShopLogoSmall: {
      const std::string& logo = action == TagAction::ShopLogo ? s.edLogo1 : s.edLogo2;
      if (logo.empty()) return;
      // An empty logo writes nothing. In XmlMode only the lower-cased file name is written;
      // otherwise it is wrapped in an img tag under ImagesUrl.
      if (state_.XmlMode) return Emit(lowerCase(logo));
      return Emit("<img src=\"" + ctx_.folders.ImagesUrl + lowerCase(logo) + "\">");
    }
    case TagAction::MailScriptUrl: return Emit(ctx_.derived.OrderScriptUrl);
    case TagAction::SearchScriptUrl: return Emit(s.edSearchScriptURL);
    case TagAction::IndexPageName: return Emit(s.edIndexPageName);
    case TagAction::IclearShopId: return Emit(s.edIclearID);
    case TagAction::PayboxUrl: {
      // The search runs on an upper-cased copy so "/qz/" in any case matches. The position found
      // is then used in the original, and the 4 characters of "/QZ/" are replaced: ".../qz/x"
      // becomes ".../BASIC/x". Without a match nothing is written.
      const size_t at = upperCase(s.edPayboxID).find("/QZ/");
      if (at == std::string::npos) return;
      std::string converted = s.edPayboxID;
      converted.replace(at, 4, "/BASIC/");
      return Emit(converted);
    }
    // The settings window captions the iclear shop identifier "ShopID:"; it is the one
    // identifier of the shop that the settings hold.
    case TagAction::ShopId: return Emit(s.edIclearID);
    case TagAction::Payment: {
      bool first = true;
      // Each payment line becomes one option on its own output line; only the first is marked
      // selected.
      for (const auto& line : ctx_.derived.paymentLines) {
        emitEscapedLine((first ? "<option selected value=\"" : "<option value=\"") + line + "\">" + line + "</option>");
        first = false;
      }
      return;
    }
    // Any other action reaching this switch writes nothing.
    default: return;
  }
}

// ---- the current article ----------------------------------------------------------------------

void TemplateInterpreter::articleTag(TagAction action, uint8_t arg) {
  const ArticleFields& f = ctx_.articleFields();
  // The running product number makes the form field names unique per product. With ProductNumber 7
  // they are "box7", "no7" and "textfield7".
  const std::string n = std::to_string(state_.ProductNumber);
  switch (action) {
    case TagAction::ProductNumber: return emitEscaped(text(f.ItemNumber));
    case TagAction::ProductText: {
      const std::string_view link = text(f.ItemLink);
      // Without a link only the description is written. With one, the whole anchor is passed
      // through emitEscaped.
      if (link.empty()) return emitEscaped(text(f.ItemDescription));
      std::string a = "<a href=\"";
      a += link;
      a += "\">";
      a += text(f.ItemDescription);
      a += "</a>";
      return emitEscaped(a);
    }
    case TagAction::ProductName: return productName();
    case TagAction::ProductShortName:
    case TagAction::ProductValidName: {
      // The space is added only when there is an item number. SHORTNAME keeps spaces
      // (Spaces::Keep), VALIDNAME replaces them (Spaces::Replace).
      std::string name(text(f.ItemNumber));
      if (!name.empty()) name += ' ';
      name += text(f.ItemDescription);
      return Emit(ReplaceSpecialChars(name, action == TagAction::ProductShortName ? Spaces::Keep : Spaces::Replace));
    }
    case TagAction::ProductDescription: return textBlock(f.ItemText, 0);
    case TagAction::ProductDesc1: return textBlock(f.ItemText, 1);
    case TagAction::ProductDesc2: return textBlock(f.ItemText, 2);
    case TagAction::DetailText1: return textBlock(f.DetailText1, 0);
    case TagAction::DetailText2: return textBlock(f.DetailText2, 0);
    case TagAction::Picture: return picture(static_cast<PictureSize>(arg));
    case TagAction::PictureFileName: {
      const auto size = static_cast<PictureSize>(arg);
      // Medium and Small pick their own field and folder URL; every other size falls to the big
      // image.
      const int field = size == PictureSize::Medium ? f.MediumImageFile
                        : size == PictureSize::Small ? f.SmallImageFile : f.BigImageFile;
      const std::string& url = size == PictureSize::Medium ? ctx_.folders.MediumImagesUrl
                               : size == PictureSize::Small ? ctx_.folders.SmallImagesUrl : ctx_.folders.BigImagesUrl;
      const std::string_view file = text(field);
      if (!isFilled(file)) return;
      return Emit(url + lowerCase(fileNamePart(file)));
    }
    case TagAction::PictureLink: {
      const auto size = static_cast<PictureSize>(arg);
      return Emit(text(size == PictureSize::Medium ? f.MediumImageLink
                       : size == PictureSize::Small ? f.SmallImageLink : f.BigImageLink));
    }
    case TagAction::ProductLink: return Emit(text(f.ItemLink));
    case TagAction::AmountBoxName:
      // Besides the name, AMOUNTBOXNAME sets amountBoxFlag_ for the rest of this instance.
      Emit("box" + n);
      amountBoxFlag_ = true;
      return;
    case TagAction::ItemCount: return Emit("no" + n);
    case TagAction::TextFieldName:
      // Without a text input field the two characters '' are written, an empty JavaScript string
      // literal.
      return Emit(flag(f.IsTextInput) ? "document.itemsform.textfield" + n + ".value" : std::string("''"));
    case TagAction::TextFieldShortName:
      return Emit(flag(f.IsTextInput) ? "textfield" + n : std::string("''"));
    case TagAction::Attribut: return attributeList(arg);
    case TagAction::AttField: {
      // `arg` counts attributes from 1. For arg 2 and product 7 the result is
      // document.itemsform.ATTR7X2[document.itemsform.ATTR7X2.selectedIndex].value, naming the
      // select that attributeList writes. An empty attribute gives ''.
      if (!isFilled(EscapeText(text(f.Attribute[arg - 1])))) return Emit("''");
      const std::string box = "document.itemsform.ATTR" + n + "X" + std::to_string(arg);
      return Emit(box + "[" + box + ".selectedIndex].value");
    }
    case TagAction::DetailPageName: {
      // The detail page name is written only when detail pages are forced or the article has its
      // HasDetail flag.
      if (!state_.ForceDetailPages && !flag(f.HasDetail)) return;
      return Emit(ctx_.currentDetailPageFile());
    }
    default: return;
  }
}

void TemplateInterpreter::productName() {
  const ArticleFields& f = ctx_.articleFields();
  std::string piece(text(f.ItemNumber));
  if (!piece.empty()) piece += ' ';
  std::string name = "<b>";
  name += text(f.ItemDescription);
  name += "</b>";
  const std::string link(text(f.ItemLink));
  // The link wraps only the bold description; the item number stays in front of the anchor.
  if (!link.empty()) name = "<a href=\"" + link + "\">" + name + "</a>";
  Emit(piece + name);
  // Without item text only the name is written. Otherwise the paragraph is closed, and the text
  // goes into a new one with each line unescaped on its own output line and an empty line as <br>.
  if (text(f.ItemText).empty()) return;
  Emit("</p>");
  NewLine();
  Emit("<p>");
  std::vector<std::string_view>& lines = ctx_.scratch.lineViews;
  splitLineViews(text(f.ItemText), lines);
  for (const std::string_view line : lines) {
    Emit(line.empty() ? std::string_view("<br>") : line);
    NewLine();
  }
  Emit("</p>");
}

void TemplateInterpreter::textBlock(int field, int part) {
  const std::string_view value = text(field);
  if (value.empty()) return;
  std::vector<std::string_view>& all = ctx_.scratch.lineViews;
  splitLineViews(value, all);
  // With part 0 every line is written, "/-/" included. Otherwise the first line that is exactly
  // "/-/" splits the text.
  size_t begin = 0, end = all.size();
  if (part != 0) {
    size_t separator = 0;
    while (separator < all.size() && all[separator] != "/-/") ++separator;
    // For lines "a", "/-/", "b": part 1 writes "a" and part 2 writes "b". Without a separator,
    // part 1 writes everything and part 2 returns at once. Later separators count as text in part
    // 2.
    if (part == 1) {
      end = separator;
    } else {
      if (separator == all.size()) return;
      begin = separator + 1;
    }
  }
  for (size_t i = begin; i < end; ++i) emitEscapedLine(all[i].empty() ? std::string_view("<br>") : all[i]);
}

void TemplateInterpreter::picture(PictureSize size) {
  const ArticleFields& f = ctx_.articleFields();
  const int field = size == PictureSize::Medium ? f.MediumImageFile
                    : size == PictureSize::Small ? f.SmallImageFile : f.BigImageFile;
  const std::string& url = size == PictureSize::Medium ? ctx_.folders.MediumImagesUrl
                           : size == PictureSize::Small ? ctx_.folders.SmallImagesUrl : ctx_.folders.BigImagesUrl;
  const std::string_view file = text(field);
  if (!isFilled(file)) return;
  std::string img = "<img src=\"" + url + lowerCase(fileNamePart(file)) + "\">";
  // The anchor target is read from the medium image link field for every size.
  const std::string link(text(f.MediumImageLink));
  if (isFilled(link)) {
    std::string target;
    // A link with no backslash is used as written. "C:\shop\files\doc.pdf" becomes FilesUrl +
    // "doc.pdf" (7 is the length of "\files\"). "files\doc.pdf" also gives FilesUrl + "doc.pdf" (6
    // is the length of "files\"). Any other path keeps only its file name.
    if (link.find('\\') == std::string::npos) {
      target = link;
    } else if (const size_t at = link.find("\\files\\"); at != std::string::npos) {
      target = ctx_.folders.FilesUrl + link.substr(at + 7);
    } else if (startsWith(link, "files\\")) {
      target = ctx_.folders.FilesUrl + link.substr(6);
    } else {
      target = std::string(fileNamePart(link));
    }
    img = "<a href=\"" + target + "\">" + img + "</a>";
  }
  Emit(img);
}

void TemplateInterpreter::attributeList(int n) {
  const std::string list(text(ctx_.articleFields().Attribute[n - 1]));
  if (!isFilled(list)) return;
  const std::vector<std::string>& values = ctx_.attributeList(list);
  const std::string number = std::to_string(state_.ProductNumber);
  // The select name ATTR<product>X<n> is the one the ATTFIELD expression reads; only the first
  // option is preselected.
  emitEscaped("<select name=\"ATTR" + number + "X" + std::to_string(n) + "\" size=\"1\" class=\"select\">");
  bool first = true;
  for (const auto& value : values) {
    emitEscapedLine((first ? "<option selected value=\"" : "<option value=\"") + value + "\">" + value + "</option>");
    first = false;
  }
  emitEscaped("</select>");
}

// ---- the current group ----------------------------------------------------------------------

void TemplateInterpreter::groupTag(TagAction action) {
  switch (action) {
    case TagAction::GroupName: return emitEscaped(groupName());
    case TagAction::SubcategoryName:
      // The subcategory tags write nothing while subcategoryEnded_ is set, and it starts out set.
      if (subcategoryEnded_) return;
      return emitEscaped(groupName());
    case TagAction::GroupId: {
      const std::string_view name = groupName();
      // The text behind the last tab is written: "Tools\tT42" gives "T42". A name without a tab is
      // written whole.
      const size_t tab = name.find_last_of('\t');
      return emitEscaped(tab == std::string_view::npos ? name : name.substr(tab + 1));
    }
    // GROUPPAGENAME writes the plain file name; the two link tags use the escaped variant.
    case TagAction::GroupPageName: return Emit(groupPageFile());
    case TagAction::MainCategoryPageLink: return Emit(groupPageFile(true));
    case TagAction::SubcategoryPageLink:
      if (subcategoryEnded_) return;
      return Emit(groupPageFile(true));
    case TagAction::CategoryValidName: return Emit(groupPageName('C'));
    case TagAction::ProductsOnPage: return Emit(std::to_string(articleCount()));
    case TagAction::GroupLinks: return groupLinks();
    default: return;
  }
}

void TemplateInterpreter::groupLinks() {
  const GroupTree& tree = ctx_.tree();
  const auto& nodes = tree.nodes();
  // Node 0 is never linked; with one node or none, no links are written and no group is selected.
  if (nodes.size() > 1) {
    std::string link;
    for (size_t i = 1; i < nodes.size(); ++i) {
      const GroupNode& node = nodes[i];
      // Tabs in the group path become '_' before the page base name is made from it.
      std::string path = tree.groupPath(node.count);
      for (char& c : path)
        if (c == '\t') c = '_';
      link.clear();
      // Each level above 1 indents by two &nbsp;, so a level-3 group gets four.
      for (int k = 1; k < node.level; ++k) link += "&nbsp;&nbsp;";
      link += "<a href=\"";
      link += PageBaseName(path, "P", ctx_.longNameLimit(), node.count);
      link += ".htm\">";
      appendEscaped(link, node.name, state_.XmlMode);
      link += "</a><br>";
      Emit(link);
    }
    // Every node's group became current in turn; only the last one stays so.
    ctx_.selectGroup(nodes.back().count);
  }
  // The following template line is emptied in this instance's owned lines, so its text and tags
  // are not interpreted. On the template's last line nothing is cleared.
  if (lineIndex_ + 1 < lines().size()) ownedLines()[lineIndex_ + 1].clear();
}

}  // namespace quarvel
