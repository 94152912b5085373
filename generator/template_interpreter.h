// The template interpreter: reads the lines of a template, copies text to the page,
// recognises tags in braces and runs their handlers (value tags, loops and conditional
// blocks, prices). Nothing is compiled ahead: loops jump back in the template, blocks skip
// forward with SkipToTag. What the run keeps is the template's text, never its expansion:
// each file's lines split into text and tags (template_pieces.h), used wherever the text
// left is a piece's text, the file each inclusion names, and each product loop's body.
//
// One instance interprets one template (RunFile) or one list of lines (RunLines) and is
// discarded afterwards. Product loops and inclusions run further instances, nested in the
// running one, that share its OutputLines, the run's RunState and the context's scratch
// buffers, but nothing else.
//
// Main loop of an instance, per template line: split the remaining text at the next tag,
// write the text in front of it, run the tag's handler, go on with the text the handler
// left behind; at the end of the line start a new output line. Handlers may move the line
// index (loops jump back, SkipToTag moves forward) and change the remaining text.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/table_store.h"
#include "generator/output_lines.h"
#include "generator/run_state.h"
#include "generator/tag_table.h"
#include "generator/template_pieces.h"

namespace quarvel {

class GeneratorContext;
struct RunState;

class TemplateInterpreter {
 public:
  explicit TemplateInterpreter(GeneratorContext& context);
  TemplateInterpreter(const TemplateInterpreter&) = delete;
  TemplateInterpreter& operator=(const TemplateInterpreter&) = delete;

  // Reads the template file and interprets it into `output`. A file that cannot be read
  // is logged and throws BuildCancelled; so does a missing file included by it.
  void RunFile(const std::string& path, OutputLines& output);
  // Interprets `lines` into `output` (the body of a product loop); `pieces`, when given,
  // are the lines split ahead (splitTemplateLines) and must belong to `lines`. `stay`: the
  // lines exist unchanged until the run ends.
  void RunLines(const std::vector<std::string>& lines, OutputLines& output, const TemplatePieces* pieces = nullptr,
                bool stay = false);

  // Appends a piece of text to the page; counts it and lets events through every 100.
  void Emit(std::string_view piece) {
    if (++state_.pieceCount == state_.nextPump || suppressed_ || state_.NoPriceProduct) return emitRare(piece);
    if (!piece.empty()) out_->last().append(piece);
  }
  void NewLine();
  void EmitLine(std::string_view piece);

  // One tag split off the front of a text. `tag` is the text between the braces as written;
  // dispatch compares it in upper case.
  struct SplitResult {
    std::string_view before, tag, after;
    bool hasTag = false;  // a "{" ... "}" pair was found (the tag may still be empty)
  };
  static SplitResult SplitTag(std::string_view text);

  // Moves to just behind the next tag named `name` (or `otherName`), writing nothing. When
  // the template ends first, logs it, ends the template and returns false. `entry`, when
  // given, is the table entry of `name`.
  bool SkipToTag(std::string_view name, std::string_view otherName = {}, const TagEntry* entry = nullptr);

  // The text escaped for the page kind of the run (XmlMode).
  std::string EscapeText(std::string_view text) const;

 private:
  enum class LoopKind : uint8_t { Groups, Categories, MainCategories, Subcategories, PathParts, PathPartLevels,
                                  ProductsOnMainPage };
  struct Position {
    // The text behind the loop's start tag: a view of the template line while the lines
    // are the ones the run was given (they do not change), else a copy.
    std::string_view afterView;
    std::string after;
    bool copied = false;
    const TemplatePiece* piece = nullptr;  // the split piece of afterView, if any
    size_t line = 0;    // the start tag's line
    LoopKind kind = LoopKind::Groups;
    Table::Bookmark pass = 0;  // group loop: the group of the current pass
    // start page loop: the article table's view before it
    bool savedLink = false;
    bool savedStartPage = false;
  };

  void runTemplate(const std::string& path, const std::vector<std::string>* lines, const TemplatePieces* pieces,
                   const std::string& canonical, OutputLines& output);
  void run(OutputLines& output);
  void emitRare(std::string_view piece);  // Emit when events are due or the page is altered
  const std::string& templatePath() const {
    static const std::string none;
    return templatePath_ ? *templatePath_ : none;
  }
  const std::vector<std::string>& lines() const { return *lines_; }
  std::vector<std::string>& ownedLines();
  // The piece of line `line` split from exactly `rest`, when the lines were split ahead.
  const TemplatePiece* pieceFor(size_t line, std::string_view rest) const;
  void setAfter(std::string_view text);  // copies: `text` may be about to go away
  void endTemplate();                    // nothing more is interpreted (a missing end tag)
  void dispatch(std::string_view tag);
  void runAction(const TagEntry& entry, std::string_view tag);
  void removeOrderRow(std::string_view& piece);
  void emitEscaped(std::string_view text);
  void emitEscapedLine(std::string_view text);

  // positions
  void pushPosition(LoopKind kind);
  bool topIs(LoopKind kind, std::string_view endTag);
  void jumpBack();
  void popPosition();
  void pushBookmarks();
  void restoreBookmarks();

  // Verbatim regions and inclusion
  void tagsOff();
  void includeFile(std::string_view tag);
  void contentKeyword(std::string_view tag);
  void setIterationLimit(std::string_view tag);

  // value tags
  void settingsTag(TagAction action);
  void articleTag(TagAction action, uint8_t arg);
  void groupTag(TagAction action);
  void productName();
  void textBlock(int field, int part);  // part: 0 all, 1 before "/-/", 2 behind it
  void picture(PictureSize size);
  void attributeList(int n);
  void groupLinks();

  // loops and conditional blocks
  void loopTag(TagAction action);
  void forAllProducts();
  void endForAllProducts();
  void forAllGroups();
  void endForAllGroups();
  void forAllCategories();
  void endForAllCategories();
  void forAllMainCategories();
  void nextMainCategory(bool atEndTag);
  void forAllSubcategories();
  void nextSubcategory(bool atEndTag);
  void forAllPathParts(bool sub);
  void endForAllPathParts();
  void forAllPathPartLevels();
  void endForAllPathPartLevels();
  void pathPartPageLink();
  void forAllProductsOnMainPage();
  void nextProductOnMainPage(bool atEndTag);
  void endMainPageLoop(const Position& loop);
  void conditional(TagAction action, Family family);
  bool condition(Family family);
  bool thisMainCategory();
  bool nextTopLevelGroup();
  bool nextGroupWithArticles();
  std::string pathPart(int k) const;

  // prices
  void priceTag(TagAction action, uint8_t arg);
  void netGross(TagAction action);
  void shipping();
  double rate(int n) const;

  // reading the current records
  std::string_view text(int field);
  bool isFilledField(int field);
  bool flag(int field);
  long long articleCount();
  std::string_view groupName();
  const std::string& groupPageName(char prefix);  // 'P' or 'C'
  const std::string& groupPageFile(bool escaped = false);  // the "P" name with ".htm"

  GeneratorContext& ctx_;
  RunState& state_;
  OutputLines* out_ = nullptr;
  const std::vector<std::string>* lines_ = nullptr;
  const TemplatePieces* pieces_ = nullptr;  // of *lines_, when split ahead
  const TemplatePiece* resumeAt_ = nullptr;   // where the last jump back went
  bool linesStay_ = false;                    // *lines_ exists unchanged until the run ends
  std::vector<std::string> ownLines_;
  const std::string* templatePath_ = nullptr;  // the file being interpreted; empty for lines
  size_t lineIndex_ = 0;
  std::string_view rest_, after_;
  std::string afterStore_;
  std::string tagBuffer_;
  std::string fieldScratch_[4];
  unsigned fieldScratchNext_ = 0;
  bool suppressed_ = false;
  bool finished_ = false;  // the template ended early, its current line included
  bool amountBoxFlag_ = false;
  bool priceFlag_ = false;

  // loop registers
  std::vector<Position> positionStack_;
  std::vector<Table::Bookmark> bookmarkStack_;  // pairs: article, then group
  Table::Bookmark groupReturnPoint_ = 0;
  size_t categoryIndex_ = 0;
  std::vector<long long> subcategoryList_;
  size_t subcategoryIndex_ = 0;
  long long iterationCount_ = 0;
  long long iterationLimit_ = INT_MAX;
  bool subcategoryEnded_ = true;
  std::string path_, pathPrefix_;
  int pathLevel_ = 0;
  int levelCounter_ = 0;
  bool thisMainCategoryOpen_ = false;  // the IF part of THISMAINCATEGORY moved the group
};

}  // namespace quarvel
