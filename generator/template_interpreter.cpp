// The scanning core of the interpreter: the main loop, the writing primitives with the
// order-row removal, SkipToTag, verbatim regions, inclusion, content keywords and the
// dispatch to the handlers (value_tags.cpp, block_tags.cpp, price_tags.cpp).
#include "generator/template_interpreter.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/numbers.h"
#include "core/text.h"
#include "generator/file_lookup.h"
#include "generator/generator_context.h"
#include "generator/page_names.h"
#include "generator/text_search.h"

namespace quarvel {

namespace {

// Inclusions deeper than this are refused (a chain of distinct files this long is a
// template error; it also keeps the stack bounded).
constexpr size_t kMaxIncludeDepth = 64;

constexpr std::array<char, 256> makeUpperTable() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    unsigned char c = static_cast<unsigned char>(i);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<unsigned char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) c = static_cast<unsigned char>(c - 16);
    else if (c == 0xFF) c = 0x9F;
    t[static_cast<size_t>(i)] = static_cast<char>(c);
  }
  return t;
}
constexpr auto kUpper = makeUpperTable();

// "<!--" stands at the very end of the text, and nowhere before.
bool endsWithCommentOpen(std::string_view before) {
  // The cheap end test first: the search of the whole text runs only when it passes.
  return before.size() >= 4 && before.substr(before.size() - 4) == "<!--" && before.find("<!--") == before.size() - 4;
}

// Splits like SplitTag, knowing where the first "{" of `text` is (npos: none), so that a
// long run of closing braces in front of an opening one is not searched again per brace.
TemplateInterpreter::SplitResult splitAt(std::string_view text, size_t open) {
  const size_t close = text.find('}');
  if (open != std::string_view::npos && close != std::string_view::npos) {
    if (open < close) return {text.substr(0, open), text.substr(open + 1, close - open - 1), text.substr(close + 1), true};
    return {text.substr(0, close + 1), {}, text.substr(close + 1), false};
  }
  return {text, {}, {}, false};
}

// Hands out splits of a text that only shrinks from its front between calls.
class Splitter {
 public:
  TemplateInterpreter::SplitResult next(std::string_view text) {
    if (!openKnown_ || (open_ && text.data() > open_)) {
      const size_t p = text.find('{');
      open_ = p == std::string_view::npos ? nullptr : text.data() + p;
      openKnown_ = true;
    }
    const size_t open = open_ ? static_cast<size_t>(open_ - text.data()) : std::string_view::npos;
    auto s = splitAt(text, open);
    if (s.hasTag) openKnown_ = false;
    return s;
  }
  void reset() { openKnown_ = false; }

 private:
  const char* open_ = nullptr;
  bool openKnown_ = false;
};

// The next piece of `text` as the main loop takes it: a tag written between "<!--" and
// "-->" loses the comment markers.
TemplateInterpreter::SplitResult nextPiece(Splitter& splitter, std::string_view text) {
  TemplateInterpreter::SplitResult s = splitter.next(text);
  if (!s.tag.empty() && endsWithCommentOpen(s.before) && startsWith(s.after, "-->")) {
    s.before.remove_suffix(4);
    s.after.remove_prefix(3);
  }
  return s;
}

// The tag's table entry, folded as dispatch folds it; nullptr for tags outside the table.
const TagEntry* tableEntry(std::string_view tag) {
  char local[64];
  if (tag.size() > sizeof local) return nullptr;
  for (size_t i = 0; i < tag.size(); ++i) local[i] = kUpper[static_cast<unsigned char>(tag[i])];
  return findTag(std::string_view(local, tag.size()));
}

}  // namespace

TemplatePieces splitTemplateLines(const std::vector<std::string>& lines) {
  TemplatePieces out(lines.size());
  Splitter splitter;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    splitter.reset();
    while (!rest.empty()) {
      const auto s = nextPiece(splitter, rest);
      out[i].push_back({s.before, s.tag, s.after, rest.size(), s.tag.empty() ? nullptr : tableEntry(s.tag)});
      rest = s.after;
      if (!s.tag.empty()) splitter.reset();
    }
    for (size_t k = 1; k < out[i].size(); ++k) out[i][k - 1].next = &out[i][k];
  }
  return out;
}

TemplateInterpreter::TemplateInterpreter(GeneratorContext& context) : ctx_(context), state_(context.state) {}

TemplateInterpreter::SplitResult TemplateInterpreter::SplitTag(std::string_view text) {
  return splitAt(text, text.find('{'));
}

void TemplateInterpreter::RunFile(const std::string& path, OutputLines& output) {
  const std::vector<std::string>* lines = ctx_.templateLines(path);
  runTemplate(path, lines, lines ? ctx_.templatePieces(path) : nullptr, ctx_.canonicalPath(path), output);
}

void TemplateInterpreter::runTemplate(const std::string& path, const std::vector<std::string>* lines,
                                      const TemplatePieces* pieces, const std::string& canonical,
                                      OutputLines& output) {
  if (!lines) {
    BuildLog::instance().add("Datei " + path + " nicht gefunden !!!!");
    if (ctx_.progress) {
      if (ctx_.progress->setStatusLine) ctx_.progress->setStatusLine("Datei nicht gefunden");
      if (ctx_.progress->setFileLine) ctx_.progress->setFileLine(fileNameOf(path));
    }
    throw BuildCancelled();
  }
  lines_ = lines;
  pieces_ = pieces;
  linesStay_ = true;
  templatePath_ = &path;
  ctx_.activeFiles.push_back(&canonical);
  try {
    run(output);
  } catch (...) {
    ctx_.activeFiles.pop_back();
    throw;
  }
  ctx_.activeFiles.pop_back();
}

void TemplateInterpreter::RunLines(const std::vector<std::string>& lines, OutputLines& output,
                                   const TemplatePieces* pieces, bool stay) {
  lines_ = &lines;
  pieces_ = pieces;
  linesStay_ = stay;
  templatePath_ = nullptr;
  run(output);
}

void TemplateInterpreter::run(OutputLines& output) {
  out_ = &output;
  auto finish = [&] {
    // A start page loop left open by a missing end tag must not leave the article table
    // restricted for the rest of the build.
    while (!positionStack_.empty()) {
      if (positionStack_.back().kind == LoopKind::ProductsOnMainPage) endMainPageLoop(positionStack_.back());
      positionStack_.pop_back();
    }
    if (ctx_.settings.cbOptimize) output.trimAll();
  };
  try {
    Splitter splitter;
    for (lineIndex_ = 0; lineIndex_ < lines().size(); ++lineIndex_) {
      rest_ = lines()[lineIndex_];
      splitter.reset();
      // The line's pieces split ahead serve whenever the text left is a piece's text: in
      // order along the line, and again after a handler jumped back or skipped forward.
      const TemplatePiece* known = pieces_ && !rest_.empty() ? &(*pieces_)[lineIndex_].front() : nullptr;
      while (!rest_.empty() && !state_.abortRequested) {
        if (!known || known->before.data() != rest_.data() || known->restSize != rest_.size())
          known = pieceFor(lineIndex_, rest_);
        if (known) {
          const TemplatePiece& p = *known;
          // The next piece of the line, if the handler leaves the text behind this one.
          known = p.next;
          if (!p.before.empty()) Emit(p.before);
          rest_ = p.after;
          if (p.tag.empty()) continue;
          after_ = p.after;
          if (p.entry) runAction(*p.entry, p.tag);
          else dispatch(p.tag);
          rest_ = after_;
          splitter.reset();
          continue;
        }
        const SplitResult s = nextPiece(splitter, rest_);
        if (!s.before.empty()) Emit(s.before);
        if (s.tag.empty()) {
          rest_ = s.after;
          continue;
        }
        after_ = s.after;
        dispatch(s.tag);
        rest_ = after_;
        splitter.reset();
      }
      if (finished_) break;
      NewLine();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

const TemplatePiece* TemplateInterpreter::pieceFor(size_t line, std::string_view rest) const {
  if (!pieces_ || line >= pieces_->size() || rest.empty()) return nullptr;
  // Only a tail of the line itself is a piece's text; a copy of one is not.
  if (!isTailOf(rest, lines()[line])) return nullptr;
  const std::vector<TemplatePiece>& known = (*pieces_)[line];
  if (resumeAt_ && resumeAt_->before.data() == rest.data() && resumeAt_->restSize == rest.size()) return resumeAt_;
  if (known.front().restSize == rest.size()) return &known.front();
  // Each piece's text is shorter than the one before it.
  const auto it = std::lower_bound(known.begin(), known.end(), rest.size(),
                                   [](const TemplatePiece& piece, size_t size) { return piece.restSize > size; });
  return it != known.end() && it->restSize == rest.size() ? &*it : nullptr;
}

std::vector<std::string>& TemplateInterpreter::ownedLines() {
  if (lines_ != &ownLines_) {
    ownLines_ = *lines_;
    lines_ = &ownLines_;
    pieces_ = nullptr;  // they describe the lines before the change
  }
  return ownLines_;
}

void TemplateInterpreter::setAfter(std::string_view text) {
  const bool inStore = text.data() >= afterStore_.data() && text.data() < afterStore_.data() + afterStore_.size();
  if (inStore) {
    std::string copy(text);
    afterStore_.swap(copy);
  } else {
    afterStore_.assign(text);
  }
  after_ = afterStore_;
}

void TemplateInterpreter::endTemplate() {
  after_ = {};
  if (!lines().empty()) lineIndex_ = lines().size() - 1;
}

// ---- writing ------------------------------------------------------------------------------

void TemplateInterpreter::emitRare(std::string_view piece) {
  if (state_.pieceCount == state_.nextPump) {
    state_.nextPump += 100;
    if (ctx_.progress && ctx_.progress->setLineTotal) ctx_.progress->setLineTotal(state_.pieceCount);
    pumpEvents();
  }
  if (suppressed_) return;
  if (state_.NoPriceProduct && (amountBoxFlag_ || priceFlag_)) {
    removeOrderRow(piece);
    if (out_->empty()) out_->addLine();
  }
  if (piece.empty()) return;
  out_->last().append(piece);
}

void TemplateInterpreter::NewLine() {
  if (!suppressed_) out_->addLine();
}

void TemplateInterpreter::EmitLine(std::string_view piece) {
  Emit(piece);
  NewLine();
}

// Takes the order row (quantity box) and the price paragraph of an article without a
// price out of the page again, once their closing tags arrive.
void TemplateInterpreter::removeOrderRow(std::string_view& piece) {
  auto cutBackTo = [&](std::string_view open) {
    OutputLines& lines = *out_;
    while (!lines.empty() && findNoCase(lines[lines.size() - 1], open) == std::string::npos) lines.removeLast();
    if (lines.empty()) return;
    std::string& last = out_->last();
    last.erase(findNoCase(last, open));
  };
  if (amountBoxFlag_) {
    const size_t end = findNoCase(piece, "</tr>");
    if (end != std::string_view::npos) {
      piece.remove_prefix(end + 5);
      cutBackTo("<tr");
      amountBoxFlag_ = false;
    }
  }
  if (priceFlag_) {
    const size_t end = findNoCase(piece, "</p");
    if (end != std::string_view::npos) {
      const size_t gt = piece.find('>', end + 3);
      piece = gt == std::string_view::npos ? std::string_view() : piece.substr(gt + 1);
      cutBackTo("<p");
      priceFlag_ = false;
    }
  }
}

std::string TemplateInterpreter::EscapeText(std::string_view text) const { return quarvel::EscapeText(text, state_.XmlMode); }

void TemplateInterpreter::emitEscaped(std::string_view text) {
  if (!needsEscaping(text, state_.XmlMode)) return Emit(text);
  std::string& escaped = ctx_.scratch.escaped;
  escaped.clear();
  appendEscaped(escaped, text, state_.XmlMode);
  Emit(escaped);
}

void TemplateInterpreter::emitEscapedLine(std::string_view text) {
  emitEscaped(text);
  NewLine();
}

// ---- scanning -------------------------------------------------------------------------------

bool TemplateInterpreter::SkipToTag(std::string_view name, std::string_view otherName, const TagEntry* entry) {
  auto wanted = [&](std::string_view tag) {
    return !tag.empty() && (sameText(tag, name) || (!otherName.empty() && sameText(tag, otherName)));
  };
  // A split piece knows its tag's table entry, and each name has its own entry.
  if (!entry) entry = findTag(name);
  const TagEntry* otherEntry = otherName.empty() ? entry : findTag(otherName);
  const bool byEntry = entry && otherEntry;
  std::string_view text = after_;
  size_t line = lineIndex_;
  Splitter splitter;
  while (true) {
    if (const TemplatePiece* piece = pieceFor(line, text)) {
      for (; piece; piece = piece->next) {
        if (byEntry ? piece->entry != entry && piece->entry != otherEntry : !wanted(piece->tag)) continue;
        lineIndex_ = line;
        after_ = piece->after;
        return true;
      }
      text = {};
    }
    while (!text.empty()) {
      const SplitResult s = splitter.next(text);
      if (wanted(s.tag)) {
        std::string_view behind = s.after;
        if (endsWithCommentOpen(s.before) && startsWith(behind, "-->")) behind.remove_prefix(3);
        lineIndex_ = line;
        after_ = behind;
        return true;
      }
      text = s.after;
    }
    if (++line >= lines().size()) break;
    text = lines()[line];
    splitter.reset();
  }
  BuildLog::instance().add("erwarteteter Tag " + std::string(name) + " nicht gefunden in " + templatePath());
  endTemplate();
  return false;
}

void TemplateInterpreter::dispatch(std::string_view tag) {
  // Tag names are short: they are folded on the stack; longer brace texts in the buffer.
  char local[64];
  char* folded = local;
  if (tag.size() > sizeof local) {
    tagBuffer_.resize(tag.size());
    folded = tagBuffer_.data();
  }
  for (size_t i = 0; i < tag.size(); ++i) folded[i] = kUpper[static_cast<unsigned char>(tag[i])];
  const std::string_view upper(folded, tag.size());
  if (const TagEntry* entry = findTag(upper)) {
    runAction(*entry, upper);
  } else if (startsWith(upper, "BREAK")) {
    setIterationLimit(upper);
  } else if (startsWith(upper, "INCLUDEFILE")) {
    includeFile(upper);
  } else {
    contentKeyword(upper);
  }
}

void TemplateInterpreter::runAction(const TagEntry& entry, std::string_view) {
  const TagAction a = entry.action;
  if (a <= TagAction::Payment) return settingsTag(a);
  if (a <= TagAction::DetailPageName) return articleTag(a, entry.arg);
  if (a <= TagAction::GroupLinks) return groupTag(a);
  if (a == TagAction::TagsOff) return tagsOff();
  if (a == TagAction::TagsOn) return;
  if (a <= TagAction::EndForAllVariants) return loopTag(a);
  if (a <= TagAction::EndIf) return conditional(a, static_cast<Family>(entry.arg));
  return priceTag(a, entry.arg);
}

// ---- verbatim regions ---------------------------------------------------------------------

void TemplateInterpreter::tagsOff() {
  EmitLine(after_);
  after_ = {};
  const size_t n = lines().size();
  size_t i = lineIndex_ + 1;
  if (i >= n) {
    finished_ = true;
    return;
  }
  while (i + 1 < n && findNoCase(lines()[i], "{tagson}") == std::string::npos) EmitLine(lines()[i++]);
  const std::string_view line = lines()[i];
  lineIndex_ = i;
  const size_t marker = findNoCase(line, "{tagson}");
  if (marker == std::string_view::npos) {
    // The template's last line without a marker is dropped, and the template ends.
    finished_ = true;
    return;
  }
  size_t begin = marker, end = marker + 8;
  if (begin >= 4 && line.substr(begin - 4, 4) == "<!--" && line.substr(end, 3) == "-->") {
    begin -= 4;
    end += 3;
  }
  EmitLine(line.substr(0, begin));
  after_ = line.substr(end);
}

// ---- inclusion and content ----------------------------------------------------------------

void TemplateInterpreter::includeFile(std::string_view tag) {
  after_ = {};
  if (suppressed_) return;
  if (!out_->empty()) out_->last().clear();
  const size_t eq = tag.find('=');
  if (eq == std::string_view::npos) {
    BuildLog::instance().add("Syntax Error in " + templatePath() + ": " + std::string(tag));
    return;
  }
  std::string_view name = tag.substr(eq + 1);
  std::string groupFile;
  if (startsWith(name, "$")) {
    const std::string group(groupName());
    // The name comes from catalogue data: it must not reach outside the template folder.
    if (leavesFolder(group)) {
      BuildLog::instance().add("Warengruppe " + group + ": Dateiname verweist aus dem Vorlagenordner, " +
                               "nichts eingefügt (" + templatePath() + ")");
      return;
    }
    groupFile = group + ".txt";
    name = groupFile;
  }
  const IncludeTarget& target = ctx_.includeTarget(name, [&] {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    const bool isScript = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) &&
                          sameText(name.substr(dot), ".JS");
    const std::string& templateFolder = ctx_.folders.TemplatePath;
    if (isScript) {
      if (const auto& p = ctx_.findFile(templateFolder + "javascript/", name)) return *p;
      return ctx_.findFile(ctx_.folders.JavascriptFolder, name).value_or(ctx_.folders.JavascriptFolder + std::string(name));
    }
    return ctx_.findFile(templateFolder, name).value_or(templateFolder + std::string(name));
  });
  for (const std::string* active : ctx_.activeFiles) {
    if (active != target.canonical && *active != *target.canonical) continue;
    BuildLog::instance().add("Datei " + target.path + " bindet sich selbst ein, nicht erneut eingefügt (" +
                             templatePath() + ")");
    return;
  }
  if (ctx_.activeFiles.size() >= kMaxIncludeDepth) {
    BuildLog::instance().add("Zu viele verschachtelte Dateien, " + target.path + " nicht eingefügt (" + templatePath() +
                             ")");
    return;
  }
  TemplateInterpreter nested(ctx_);
  nested.runTemplate(target.path, target.lines, target.pieces, *target.canonical, *out_);
}

void TemplateInterpreter::contentKeyword(std::string_view tag) {
  const std::vector<std::string>* content = nullptr;
  if (state_.keywordsByGroup) {
    if (const std::string* name = ctx_.keywordAssignment(state_.PageGroup.Count, tag))
      content = ctx_.contentText(*name);
    else
      content = ctx_.contentText(tag);
  } else {
    content = ctx_.contentText(tag);
  }
  if (!content) return;
  for (size_t i = 0; i < content->size(); ++i) {
    const std::string& line = (*content)[i];
    if (line.empty())
      emitEscaped("<br>");
    else if (i + 1 == content->size())
      emitEscaped(line);
    else
      emitEscapedLine(line);
  }
}

void TemplateInterpreter::setIterationLimit(std::string_view tag) {
  std::string_view number = tag.substr(5);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  const auto n = parseInt(number);
  iterationLimit_ = n ? *n : INT_MAX;
}

}  // namespace quarvel
