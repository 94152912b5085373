// Loops and conditional blocks. Every loop but the product loop jumps back in the
// template: its start tag pushes (text behind it, line) onto PositionStack, its end tag
// either jumps back to that entry or removes it. Conditional blocks skip forward.
//
// An end or NEXT tag acts only on an entry pushed by its own kind of loop; any other one
// (an end tag without its start tag, loops crossing each other) is logged and ignored,
// which keeps a broken template from looping forever.
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/build_log.h"
#include "core/text.h"
#include "generator/generator_context.h"
#include "generator/page_names.h"
#include "generator/template_interpreter.h"
#include "generator/text_search.h"

namespace quarvel {

// ---- positions --------------------------------------------------------------------------

void TemplateInterpreter::pushPosition(LoopKind kind) {
  // A view into the template is kept only when after_ lies inside the current line of lines that
  // are not ownLines_, together with the piece to resume at; otherwise the remaining text is
  // copied into the entry.
  Position p;
  if (lines_ != &ownLines_ && isTailOf(after_, lines()[lineIndex_])) {
    p.afterView = after_;
    p.piece = pieceFor(lineIndex_, after_);
  } else {
    p.after = std::string(after_);
    p.copied = true;
  }
  p.line = lineIndex_;
  p.kind = kind;
  positionStack_.push_back(std::move(p));
}

bool TemplateInterpreter::topIs(LoopKind kind, std::string_view tag) {
  // An empty stack fails just like a wrong kind, so a stray end tag only logs.
  if (!positionStack_.empty() && positionStack_.back().kind == kind) return true;
  BuildLog::instance().add("Tag " + std::string(tag) + " ohne passenden Schleifenanfang in " + templatePath() +
                           ", ignoriert");
  return false;
}

void TemplateInterpreter::jumpBack() {
  // The entry stays on the stack; only the end tag that finds no further item pops it.
  const Position& top = positionStack_.back();
  lineIndex_ = top.line;
  // Copied text goes back through setAfter, while a kept view is restored together with its piece.
  if (top.copied) {
    setAfter(top.after);
  } else {
    after_ = top.afterView;
    resumeAt_ = top.piece;
  }
}

void TemplateInterpreter::popPosition() { positionStack_.pop_back(); }

void TemplateInterpreter::pushBookmarks() {
  // Each push adds two entries, the article bookmark first and the group bookmark second; 0 stands
  // for a closed table and is not followed on restore.
  bookmarkStack_.push_back(ctx_.articles().isOpen() ? ctx_.articles().bookmark() : 0);
  bookmarkStack_.push_back(ctx_.groups().isOpen() ? ctx_.groups().bookmark() : 0);
}

void TemplateInterpreter::restoreBookmarks() {
  // With fewer than two entries nothing is popped, so a restore without a matching push leaves the
  // stack alone.
  if (bookmarkStack_.size() < 2) return;
  const Table::Bookmark group = bookmarkStack_.back();
  bookmarkStack_.pop_back();
  const Table::Bookmark article = bookmarkStack_.back();
  bookmarkStack_.pop_back();
  // Groups are restored before articles.
  if (group && ctx_.groups().isOpen()) ctx_.groups().gotoBookmark(group);
  if (article && ctx_.articles().isOpen()) ctx_.articles().gotoBookmark(article);
}

// ---- loops ------------------------------------------------------------------------------------

void TemplateInterpreter::loopTag(TagAction action) {
  switch (action) {
    case TagAction::ForAllProducts: return forAllProducts();
    case TagAction::EndForAllProducts: return endForAllProducts();
    case TagAction::ForAllGroups: return forAllGroups();
    case TagAction::EndForAllGroups: return endForAllGroups();
    case TagAction::ForAllCategories: return forAllCategories();
    case TagAction::EndForAllCategories: return endForAllCategories();
    case TagAction::ForAllMainCategories: return forAllMainCategories();
    // The end tag and the NEXT tag share one method: both advance, but only the end tag jumps
    // back, while NEXT lets the body go on with the new item.
    case TagAction::EndForAllMainCategories: return nextMainCategory(true);
    case TagAction::NextMainCategory: return nextMainCategory(false);
    case TagAction::ForAllSubcategories: return forAllSubcategories();
    case TagAction::EndForAllSubcategories: return nextSubcategory(true);
    case TagAction::NextSubcategory: return nextSubcategory(false);
    case TagAction::ForAllPathParts: return forAllPathParts(false);
    case TagAction::ForAllSubPathParts: return forAllPathParts(true);
    case TagAction::EndForAllPathParts:
    case TagAction::EndForAllSubPathParts: return endForAllPathParts();
    case TagAction::ForAllPathPartLevels: return forAllPathPartLevels();
    case TagAction::EndForAllPathPartLevels: return endForAllPathPartLevels();
    case TagAction::PathPartName: return Emit(pathPart(pathLevel_));
    case TagAction::PathPartPageLink: return pathPartPageLink();
    case TagAction::ForAllProductsOnMainPage: return forAllProductsOnMainPage();
    case TagAction::EndForAllProductsOnMainPage: return nextProductOnMainPage(true);
    case TagAction::NextProductOnMainPage: return nextProductOnMainPage(false);
    // Variants never expand: the whole block is skipped, and its end tag does nothing.
    case TagAction::ForAllVariants: SkipToTag("ENDFORALLVARIANTS"); return;
    case TagAction::EndForAllVariants: return;
    default: return;
  }
}

// The product loop expands its body once per active article of the current group, each
// time in a fresh nested instance, then passes over the body once more without writing.
void TemplateInterpreter::forAllProducts() {
  // The rest of the start tag's line and the output line written so far are both dropped.
  after_ = {};
  if (!out_->empty()) out_->last().clear();
  // The body ends at the first line holding either spelling of the end tag, matched without case;
  // if there is none, the body runs to the end of the template.
  size_t end = lineIndex_ + 1;
  while (end < lines().size()) {
    const std::string_view line = lines()[end];
    if (findNoCase(line, "forallproductsend") != std::string_view::npos ||
        findNoCase(line, "endforallproducts") != std::string_view::npos)
      break;
    ++end;
  }
  // Every article runs the same body: it is split once, and once per run where the lines
  // stay as they are for the whole run.
  const bool stable = linesStay_ && lines_ != &ownLines_;
  std::vector<std::string> ownBody;
  TemplatePieces ownPieces;
  const std::vector<std::string>* body = &ownBody;
  const TemplatePieces* bodyPieces = &ownPieces;
  if (stable) {
    const GeneratorContext::LoopBody& kept = ctx_.loopBody(lines(), lineIndex_ + 1, end);
    body = &kept.lines;
    bodyPieces = &kept.pieces;
  } else {
    ownBody.assign(lines().begin() + static_cast<std::ptrdiff_t>(lineIndex_ + 1),
                   lines().begin() + static_cast<std::ptrdiff_t>(end));
    ownPieces = splitTemplateLines(ownBody);
  }
  ArticleCursor& articles = ctx_.articles();
  const ArticleFields& f = ctx_.articleFields();
  // Both counters count only active articles. With three articles of which the second is inactive,
  // the body runs twice with ProductIndex 0 and 1, so the Even condition holds for the first.
  state_.ProductIndex = 0;
  state_.ProductNumber = 1;
  if (articles.isOpen()) {
    for (articles.first(); !articles.atEnd(); articles.next()) {
      if (state_.abortRequested) break;
      // Inactive articles are skipped without being counted.
      if (!articles.field(f.IsActive).asBoolean()) continue;
      const SnapshotField price = articles.field(f.Price);
      // NoPriceProduct holds during the nested run when the price is null or negative, and is
      // cleared once the loop ends.
      state_.NoPriceProduct = price.isNull() || price.asFloat() < 0;
      const Table::Bookmark row = articles.bookmark();
      // Each article gets a fresh nested interpreter with its own position stack, writing into the
      // same output.
      TemplateInterpreter nested(ctx_);
      nested.RunLines(*body, *out_, bodyPieces, stable);
      ++state_.ProductNumber;
      ++state_.ProductIndex;
      // A body that moved the article table (a group loop, a start page loop) must not
      // make this loop visit articles twice or forever.
      if (articles.bookmark() != row && !articles.gotoBookmark(row)) break;
    }
  }
  state_.NoPriceProduct = false;
  // suppressed_ makes this interpreter pass over the body lines without writing until
  // endForAllProducts clears it.
  suppressed_ = true;
}

void TemplateInterpreter::endForAllProducts() {
  // Only a product loop that has run sets suppressed_, so an end tag without one is logged and
  // ignored.
  if (!suppressed_) {
    BuildLog::instance().add("Tag FORALLPRODUCTSEND ohne passenden Schleifenanfang in " + templatePath() + ", ignoriert");
    return;
  }
  after_ = {};
  suppressed_ = false;
  if (!out_->empty()) out_->last().clear();
}

bool TemplateInterpreter::nextGroupWithArticles() {
  GroupCursor& groups = ctx_.groups();
  while (true) {
    // The cursor always advances at least once, then skips groups whose articleCount() is 0; the
    // result is false once the table ends.
    groups.next();
    if (groups.atEnd()) return false;
    if (articleCount() > 0) return true;
  }
}

void TemplateInterpreter::forAllGroups() {
  GroupCursor& groups = ctx_.groups();
  if (!groups.isOpen()) return;
  // This is the group the table stood on before the loop; it is returned to when the loop ends.
  groupReturnPoint_ = groups.bookmark();
  groups.first();
  // The first group is skipped only when it has no articles, so the body starts on the first group
  // that has some.
  if (!groups.atEnd() && articleCount() == 0) nextGroupWithArticles();
  pushPosition(LoopKind::Groups);
  // pass holds the group of the current pass, for endForAllGroups.
  positionStack_.back().pass = groups.bookmark();
}

void TemplateInterpreter::endForAllGroups() {
  if (!topIs(LoopKind::Groups, "FORALLGROUPSEND")) return;
  GroupCursor& groups = ctx_.groups();
  // Go on from this loop's own group, wherever the body left the table.
  Position& top = positionStack_.back();
  // A zero pass is not followed.
  if (top.pass && groups.bookmark() != top.pass) groups.gotoBookmark(top.pass);
  if (nextGroupWithArticles()) {
    top.pass = groups.bookmark();
    jumpBack();
    return;
  }
  // After the last group the table returns to where it stood before the loop, if that bookmark is
  // nonzero.
  if (groupReturnPoint_) groups.gotoBookmark(groupReturnPoint_);
  popPosition();
}

void TemplateInterpreter::forAllCategories() {
  pushBookmarks();
  pushPosition(LoopKind::Categories);
  // The walk starts at node 1, and node 0 is never selected: with nodes 0..3 the body runs for
  // nodes 1, 2 and 3.
  categoryIndex_ = 1;
  iterationLimit_ = INT_MAX;
  const auto& nodes = ctx_.tree().nodes();
  // With one node or none, the entry and bookmarks are dropped at once and either end tag spelling
  // closes the skip.
  if (nodes.size() > 1) {
    ctx_.selectGroup(nodes[1].count);
    return;
  }
  popPosition();
  restoreBookmarks();
  SkipToTag("ENDFORALLCATEGORIES", "FORALLCATEGORIESEND");
}

void TemplateInterpreter::endForAllCategories() {
  if (!topIs(LoopKind::Categories, "ENDFORALLCATEGORIES")) return;
  const auto& nodes = ctx_.tree().nodes();
  ++categoryIndex_;
  // Each pass selects its group by the node's count; after the last node, the bookmarks pushed by
  // the start tag are restored.
  if (categoryIndex_ < nodes.size()) {
    ctx_.selectGroup(nodes[categoryIndex_].count);
    jumpBack();
    return;
  }
  popPosition();
  restoreBookmarks();
}

bool TemplateInterpreter::nextTopLevelGroup() {
  GroupCursor& groups = ctx_.groups();
  if (!groups.isOpen()) return false;
  // A closed table ends the loop at once.
  return groups.nextTopLevel(ctx_.groupFields().Parent);
}

void TemplateInterpreter::forAllMainCategories() {
  pushBookmarks();
  pushPosition(LoopKind::MainCategories);
  iterationLimit_ = INT_MAX;
  // The first pass runs on the table's first group; later passes come from nextTopLevel.
  if (ctx_.groups().isOpen()) ctx_.groups().first();
}

void TemplateInterpreter::nextMainCategory(bool atEndTag) {
  if (!topIs(LoopKind::MainCategories, atEndTag ? "ENDFORALLMAINCATEGORIES" : "NEXTMAINCATEGORY")) return;
  if (nextTopLevelGroup()) {
    if (atEndTag) jumpBack();
    return;
  }
  popPosition();
  restoreBookmarks();
  // A NEXT tag that finds no further group has already popped the entry, so it skips ahead to the
  // block's end tag.
  if (!atEndTag) SkipToTag("ENDFORALLMAINCATEGORIES");
}

void TemplateInterpreter::forAllSubcategories() {
  pushBookmarks();
  pushPosition(LoopKind::Subcategories);
  iterationLimit_ = INT_MAX;
  iterationCount_ = 1;
  subcategoryEnded_ = false;
  // The children of the current group are taken once at the start, so selecting a child later does
  // not change this list.
  subcategoryList_ = ctx_.tree().children(ctx_.currentGroupCount());
  subcategoryIndex_ = 0;
  // With no children the block is skipped and subcategoryEnded_ is set.
  if (!subcategoryList_.empty()) {
    ctx_.selectGroup(subcategoryList_.front());
    return;
  }
  popPosition();
  restoreBookmarks();
  subcategoryEnded_ = true;
  SkipToTag("ENDFORALLSUBCATEGORIES");
}

void TemplateInterpreter::nextSubcategory(bool atEndTag) {
  if (!topIs(LoopKind::Subcategories, atEndTag ? "ENDFORALLSUBCATEGORIES" : "NEXTSUBCATEGORY")) return;
  ++subcategoryIndex_;
  // Advancing stops at the end of the list, or when iterationCount_ reaches iterationLimit_, which
  // the start tag sets to INT_MAX. With three children the passes use children 0, 1 and 2 while
  // iterationCount_ goes 1 to 3.
  if (subcategoryIndex_ < subcategoryList_.size() && iterationCount_ < iterationLimit_) {
    ctx_.selectGroup(subcategoryList_[subcategoryIndex_]);
    ++iterationCount_;
    subcategoryEnded_ = false;
    if (atEndTag) jumpBack();
    return;
  }
  popPosition();
  restoreBookmarks();
  subcategoryEnded_ = true;
  if (!atEndTag) SkipToTag("ENDFORALLSUBCATEGORIES");
}

std::string TemplateInterpreter::pathPart(int k) const {
  size_t begin = 0;
  // With path_ "A\tB\tC", k 1 gives "B" and k 3 gives "".
  for (int i = 0; i < k; ++i) {
    const size_t tab = path_.find('\t', begin);
    if (tab == std::string::npos) return {};
    begin = tab + 1;
  }
  const size_t tab = path_.find('\t', begin);
  return path_.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
}

void TemplateInterpreter::forAllPathParts(bool sub) {
  path_ = ctx_.currentGroupPath();
  pathPrefix_.clear();
  // For "Haushalt\tKüche\tTöpfe" the sub form keeps "Haushalt\t" as prefix and walks "Küche" and
  // "Töpfe".
  if (sub) {
    const size_t tab = path_.find('\t');
    if (tab != std::string::npos) {
      pathPrefix_ = path_.substr(0, tab + 1);
      path_.erase(0, tab + 1);
    } else {
      path_.clear();
    }
  }
  pathLevel_ = 0;
  pushPosition(LoopKind::PathParts);
  // A group with a single path part has no sub parts, so the block is skipped.
  if (sub && path_.empty()) {
    popPosition();
    SkipToTag("ENDFORALLSUBPATHPARTS");
  }
}

void TemplateInterpreter::endForAllPathParts() {
  if (!topIs(LoopKind::PathParts, "ENDFORALLPATHPARTS")) return;
  ++pathLevel_;
  // The loop ends at the first empty part, which also covers running past the last one.
  if (!pathPart(pathLevel_).empty()) {
    jumpBack();
    return;
  }
  popPosition();
}

void TemplateInterpreter::forAllPathPartLevels() {
  levelCounter_ = 0;
  pushPosition(LoopKind::PathPartLevels);
}

void TemplateInterpreter::endForAllPathPartLevels() {
  if (!topIs(LoopKind::PathPartLevels, "ENDFORALLPATHPARTLEVELS")) return;
  ++levelCounter_;
  // The body runs pathLevel_ + 1 times: with pathLevel_ 2 the counter takes 0, 1 and 2, and the
  // third end tag pops the entry.
  if (pathLevel_ < levelCounter_) {
    popPosition();
    return;
  }
  jumpBack();
}

void TemplateInterpreter::pathPartPageLink() {
  std::string text = pathPrefix_;
  // With prefix "Haushalt\t" and parts "Küche" and "Töpfe" at level 1, this gives
  // "Haushalt\tKüche_Töpfe" for pathPageBaseName.
  for (int i = 0; i <= pathLevel_; ++i) {
    if (i > 0) text += '_';
    text += pathPart(i);
  }
  // The context's scratch string is reused for every link rather than building a new one.
  std::string& file = ctx_.scratch.pageFile;
  file = ctx_.pathPageBaseName(text);
  file += ".htm";
  Emit(file);
}

// The start page loop walks the articles marked for the start page over the whole
// catalogue. It keeps the view's own restriction (the build shows only active articles)
// and gives the article table back exactly the view it had.
void TemplateInterpreter::forAllProductsOnMainPage() {
  ArticleCursor& articles = ctx_.articles();
  if (!articles.isOpen()) {
    SkipToTag("ENDFORALLPRODUCTSONMAINPAGE");
    return;
  }
  // The saved view settings go into a local Position first, because the entry is pushed only after
  // the emptiness test; the pushed entry then gets a copy of them.
  Position view;
  view.savedLink = articles.linkActive();
  view.savedStartPage = articles.startPageView();
  // The view is switched before the emptiness test, so an empty start page selection skips the
  // block and gets its view back at once.
  articles.setLinkActive(false);
  articles.setStartPageView(true);
  if (articles.isEmpty()) {
    endMainPageLoop(view);
    SkipToTag("ENDFORALLPRODUCTSONMAINPAGE");
    return;
  }
  articles.first();
  pushPosition(LoopKind::ProductsOnMainPage);
  Position& top = positionStack_.back();
  top.savedLink = view.savedLink;
  top.savedStartPage = view.savedStartPage;
}

// The view goes back, and the table to its first row, as lifting a restriction does.
void TemplateInterpreter::endMainPageLoop(const Position& loop) {
  ArticleCursor& articles = ctx_.articles();
  if (!articles.isOpen()) return;
  // The settings go back in the reverse order of setting.
  articles.setStartPageView(loop.savedStartPage);
  articles.setLinkActive(loop.savedLink);
  articles.first();
}

void TemplateInterpreter::nextProductOnMainPage(bool atEndTag) {
  if (!topIs(LoopKind::ProductsOnMainPage, atEndTag ? "ENDFORALLPRODUCTSONMAINPAGE" : "NEXTPRODUCTONMAINPAGE")) return;
  ArticleCursor& articles = ctx_.articles();
  articles.next();
  if (!articles.atEnd()) {
    if (atEndTag) jumpBack();
    return;
  }
  // The view goes back before the pop, because endMainPageLoop reads the saved settings from the
  // top entry.
  endMainPageLoop(positionStack_.back());
  popPosition();
  if (!atEndTag) SkipToTag("ENDFORALLPRODUCTSONMAINPAGE");
}

// ---- conditional blocks -----------------------------------------------------------------

bool TemplateInterpreter::thisMainCategory() {
  const std::string& path = state_.PageGroup.GroupPath;
  // Without a tab the whole path is the main part; the comparison with groupName() is exact, case
  // included.
  const std::string_view main = std::string_view(path).substr(0, path.find('\t'));
  return main == groupName();
}

bool TemplateInterpreter::condition(Family family) {
  const ShopSettings& s = ctx_.settings;
  auto picture = [&](int field) {
    const std::string_view v = text(field);
    // A value below "!" counts as no picture: "" and " x" do not count, while "!" and "a.jpg" do.
    return !v.empty() && v >= std::string_view("!");
  };
  const ArticleFields& f = ctx_.articleFields();
  switch (family) {
    case Family::Image: return picture(f.MediumImageFile);
    case Family::SmallImage: return picture(f.SmallImageFile);
    case Family::BigImage: return picture(f.BigImageFile);
    case Family::TextField: return flag(f.IsTextInput);
    case Family::Marked: return flag(f.IsMarked);
    // ProductIndex starts at 0, so the first product counts as even.
    case Family::Even: return state_.ProductIndex % 2 == 0;
    case Family::GroupHeader: return ctx_.articles().field(f.Price).isNull();
    case Family::ProductsInCategory: return articleCount() > 0;
    case Family::Subcategories: return !ctx_.tree().children(ctx_.currentGroupCount()).empty();
    case Family::DetailPage: return state_.ForceDetailPages || flag(f.HasDetail);
    case Family::AllowShippingAddress: return s.cbAllowShippingAddress;
    case Family::UseXmlSearch: return s.cbUseXMLSearch;
    case Family::ThisMainCategory: return thisMainCategory();
    case Family::UseJsMenue:
    case Family::UseJsSearch:
    case Family::IsVariant:
    // These families are always false, so their blocks always take the else path.
    case Family::HasVariant: return false;
    case Family::StPrice1: return !ctx_.articles().field(f.GraduatePriceScale[0]).isNull();
    case Family::StPrice2: return !ctx_.articles().field(f.GraduatePriceScale[1]).isNull();
    case Family::ShowVat: return s.cbShowVAT;
    case Family::Iclear: return s.cbUseIclear;
    case Family::Paybox: return s.cbUsePaybox;
    case Family::UseCurrency1: return s.cbUseCurrency1;
    case Family::UseCurrency2: return s.cbUseCurrency2;
    case Family::UseCurrency3: return s.cbUseCurrency3;
    case Family::UseCurrency4: return s.cbUseCurrency4;
    case Family::UseCurrency5: return s.cbUseCurrency5;
    case Family::ClearBasket: return s.cbDeleteBasket;
  }
  // Reached only for a value outside the listed families.
  return false;
}

void TemplateInterpreter::conditional(TagAction action, Family family) {
  const ElseRule rule = elseRule(family);
  auto skipToElse = [&] { SkipToTag(elseTagName(family), {}, elseTagEntry(family)); };
  auto skipToEnd = [&] { SkipToTag(endTagName(family), {}, endTagEntry(family)); };
  if (family == Family::ThisMainCategory) {
    // The IF part sees the page's own group; the else tag (or, when a template leaves it
    // out, the end tag) puts the positions back.
    switch (action) {
      case TagAction::If:
        // Bookmarks are pushed before the test and restored at once when it fails, so the stack
        // stays balanced on both paths.
        pushBookmarks();
        if (thisMainCategory()) {
          ctx_.selectGroup(state_.PageGroup.Count);
          thisMainCategoryOpen_ = true;
        } else {
          restoreBookmarks();
          skipToElse();
        }
        return;
      case TagAction::ElseIf:
        // The IF part's positions are given back before the test runs again; if it still holds,
        // the else part is skipped.
        if (thisMainCategoryOpen_) {
          restoreBookmarks();
          thisMainCategoryOpen_ = false;
        }
        if (thisMainCategory()) skipToEnd();
        return;
      default:
        // An end tag closes an IF part that had no else tag.
        if (thisMainCategoryOpen_) {
          restoreBookmarks();
          thisMainCategoryOpen_ = false;
        }
        return;
    }
  }
  switch (action) {
    case TagAction::If:
      if (condition(family)) return;
      // A family without an else tag skips to its end tag; the others stop at their else tag.
      if (rule == ElseRule::None) skipToEnd();
      else skipToElse();
      return;
    case TagAction::ElseIf:
      // With Skip, the else tag always leads to the end tag; with Retest, only when the condition
      // holds at this point; with any other rule, the else part runs.
      if (rule == ElseRule::Skip || (rule == ElseRule::Retest && condition(family))) skipToEnd();
      return;
    default: return;
  }
}

}  // namespace quarvel
