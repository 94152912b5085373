/*
 * Generates the whole shop from a style template in one run. Run prepares the tables, checks the
 * template, and sets up the progress window and context. It then hands off to a Pass, which copies
 * or expands the template files and writes detail, shop, XML and category pages in that order.
 * Each stage moves the group and article cursors, expands a template into one reused OutputLines,
 * puts the cursors back and saves the page, and endStage logs time and pieces. Cancellation
 * travels as a RunCancelled or BuildCancelled exception, and a restore lambda puts tables, cursors
 * and windows back however Run ends.
 */
#include "generator/shop_build.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/event_pump.h"
#include "core/file_util.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/text.h"
#include "generator/file_lookup.h"
#include "generator/generator_context.h"
#include "generator/output_lines.h"
#include "generator/page_names.h"
#include "generator/template_interpreter.h"

namespace quarvel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompiling = "Datei wird compiliert...";
constexpr const char* kCopying = "Datei wird kopiert...";

// The result includes the dot, and only the last dot counts, so "a.tar.htm" gives ".htm". A name
// without a dot gives an empty string.
std::string extensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Regular files directly in `folder`: (name in lower case, name as stored), sorted by the
// lower-case name.
std::vector<std::pair<std::string, std::string>> listTemplateFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  // Errors end the listing quietly, so an unreadable folder yields an empty list rather than an
  // exception.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string stored = it->path().filename().string();
    files.emplace_back(lowerCase(stored), stored);
  }
  // Pairs sort by the lower-case name first, so files are handled in an order that does not depend
  // on letter case.
  std::sort(files.begin(), files.end());
  return files;
}

// Deletes the files directly in `folder`; subfolders and their files stay.
void deleteFilesIn(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    // A symlink itself is removed, not its target, and failures are ignored.
    if (it->is_regular_file(e) || it->is_symlink(e)) fs::remove(it->path(), e);
  }
}

void removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool copyReplacing(const std::string& source, const std::string& target) {
  std::error_code ec;
  // Any error, such as a missing source, returns false instead of throwing.
  return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
}

// Thrown inside the run when it is cancelled by "Abbrechen" or a page that cannot be
// written; the interpreter throws BuildCancelled itself for missing files.
struct RunCancelled {};

}  // namespace

bool hasTemplateExtension(const std::string& fileName) {
  const std::string ext = upperCase(extensionOf(fileName));
  // Example: ".htm" upper-cased is ".HTM", which is in the list. A name without a dot is never a
  // template.
  if (ext.empty()) return false;
  // A piece of the list, as the original rule was written: ".H" or ".SHT" count too.
  return std::string_view(".HTM.HTML.PHP.PHP3.XML.PHTML.SHTML").find(ext) != std::string_view::npos;
}

// One run: the context, the timers and the bookkeeping that steps 4 to 14 share.
class ShopBuild::Pass {
 public:
  // The Pass holds references to the build, the context and the result, so it must not outlive
  // them. The cursors come from the context.
  Pass(ShopBuild& build, GeneratorContext& context, ShopBuildResult& result)
      : b_(build), ctx_(context), result_(result), groups_(context.groups()), articles_(context.articles()) {}

  void templateFiles(const std::vector<std::pair<std::string, std::string>>& files);
  void detailPages();
  void shopPages();
  void xmlPages();
  void categoryPages();
  void endStage(const char* name);
  void restartStageTimer() {
    stageStart_ = std::chrono::steady_clock::now();
    // The piece count is remembered so that endStage reports only the pieces written during this
    // stage.
    stagePieces_ = b_.state_.pieceCount;
  }

 private:
  RunState& state() { return b_.state_; }
  const AppFolders& folders() const { return b_.folders_; }
  BuildProgressView* view() { return b_.progress_; }
  void status(const char* text) {
    if (view()) view()->setStatusLine(text);
  }
  void fileLine(const std::string& text) {
    if (view()) view()->setFileLine(text);
  }
  void step() {
    ++position_;
    if (view()) view()->setProgressPosition(position_);
  }
  void checkAbort() {
    // The throw unwinds straight to Run, which marks the result Cancelled. The stage loops check
    // this at each group or article.
    if (state().abortRequested) throw RunCancelled();
  }
  // The template file `name` of the style template, found without regard to case.
  // The template folder does not change during a run: each name is looked up once.
  const std::optional<std::string>& templateFile(const char* name) { return ctx_.findFile(folders().TemplatePath, name); }
  void expand(const std::string& source, OutputLines& out) {
    out.clear();
    // Each page gets a new interpreter, but they all share ctx_ and with it the run state.
    // Clearing out keeps its line buffers for reuse.
    TemplateInterpreter(ctx_).RunFile(source, out);
  }
  void save(const OutputLines& out, const std::string& target);
  // Back to the rows the interpreter may have moved away from.
  void returnTo(Table::Bookmark group, Table::Bookmark article = 0) {
    // A zero bookmark means there is no row to return to. A cursor is moved only when it is not
    // already on the row.
    if (group && groups_.bookmark() != group) groups_.gotoBookmark(group);
    if (article && articles_.bookmark() != article) articles_.gotoBookmark(article);
  }
  bool groupHasArticles() { return !articles_.isEmpty(); }

  ShopBuild& b_;
  GeneratorContext& ctx_;
  ShopBuildResult& result_;
  GroupCursor& groups_;
  ArticleCursor& articles_;
  OutputLines out_;
  int position_ = 0;
  std::chrono::steady_clock::time_point stageStart_;
  long long stagePieces_ = 0;
};

void ShopBuild::Pass::save(const OutputLines& out, const std::string& target) {
  if (out.saveToFile(target)) return;
  // A page that is not written would leave an old or missing page in a shop that looks
  // finished: the run stops and says so.
  BuildLog::instance().add("Datei " + target + " kann nicht geschrieben werden !!!!");
  status("Datei kann nicht geschrieben werden");
  fileLine(fileNameOf(target));
  showError("Die Datei " + target +
            " kann nicht geschrieben werden. Die Erzeugung des Onlineshops wurde abgebrochen.");
  // This stops every later stage; Run catches RunCancelled and still runs restore.
  throw RunCancelled();
}

void ShopBuild::Pass::endStage(const char* name) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stageStart_).count();
  // Example: a stage that started at 1000 pieces and is now at 1450 reports 450 lines.
  const long long pieces = state().pieceCount - stagePieces_;
  BuildLog::instance().add(std::string(name) + " : " + std::to_string(ms) + " ms");
  BuildLog::instance().add(std::to_string(pieces) + " lines");
  result_.stages.push_back({name, static_cast<long long>(ms), pieces});
  // Restarting here makes the next stage's time and pieces begin where this stage ended.
  restartStageTimer();
}

void ShopBuild::Pass::templateFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, stored] : files) {
    status(kCompiling);
    // Checked once per file, so a cancel stops the run before the next file starts.
    if (state().abortRequested) break;
    const std::string source = folders().TemplatePath + stored;
    std::string target = folders().ShopFolder + name;
    const bool xml = lowerCase(extensionOf(name)) == ".xml";
    if (xml) target = folders().XmlFolder + name;
    // The flag is set per file so that the interpreter uses XML escaping only while this file is
    // expanded. It is cleared after each file and again after the loop.
    state().XmlMode = xml;
    if (!hasTemplateExtension(name)) {
      status(kCopying);
      fileLine(fileNameOf(target));
      step();
      pumpEvents();
      // The preview files and the page templates named here are not copied into the shop. A failed
      // copy is logged and the run goes on.
      if (!isOneOf(name, {"preview.jpg", "preview.txt", "shoppage.htm", "detailpage.htm", "category.htm"}) &&
          !copyReplacing(source, target))
        BuildLog::instance().add("Datei " + source + " nicht kopiert");
      continue;
    }
    status(kCompiling);
    fileLine(fileNameOf(target));
    step();
    pumpEvents();
    // These page templates are skipped here because the later stages expand them once per group or
    // article.
    if (!isOneOf(name, {"shoppage.htm", "detailpage.htm", "shoppage.xml", "category.htm"})) {
      expand(source, out_);
      if (!xml)
        out_.edit([&](auto& lines) { DecorateHead(lines, "", b_.settings_); });
      else
        makeFolders(folders().XmlFolder);
      save(out_, target);
    }
    state().XmlMode = false;
  }
  state().XmlMode = false;
}

void ShopBuild::Pass::detailPages() {
  // Without detailpage.htm in the template, no detail pages are written.
  const auto source = templateFile("detailpage.htm");
  if (!source) return;
  const ArticleFields& f = ctx_.articleFields();
  for (groups_.first(); !groups_.atEnd(); groups_.next()) {
    articles_.first();
    fileLine("");
    step();
    pumpEvents();
    for (; !articles_.atEnd(); articles_.next()) {
      checkAbort();
      // An article gets a page only if its HasDetail field is true or template.ini forces detail
      // pages.
      if (!state().ForceDetailPages && !articles_.field(f.HasDetail).asBoolean()) continue;
      ++result_.statistics.detailPages;
      state().ProductNumber = 0;
      const std::string name = ctx_.currentDetailPageFile();
      fileLine(name);
      status(kCompiling);
      pumpEvents();
      // Both rows are remembered because expansion may move either cursor, and the loops continue
      // from them.
      const Table::Bookmark group = groups_.bookmark(), article = articles_.bookmark();
      expand(*source, out_);
      returnTo(group, article);
      save(out_, folders().ShopFolder + name);
      // byteSize is read after the save, so it counts the bytes written for this page.
      result_.statistics.detailBytes += static_cast<long long>(out_.byteSize());
    }
  }
}

void ShopBuild::Pass::shopPages() {
  const GroupFields& f = ctx_.groupFields();
  // keywordsByGroup is on only during this stage, and Run clears it again if the stage ends early.
  state().keywordsByGroup = true;
  for (groups_.first(); !groups_.atEnd(); groups_.next()) {
    checkAbort();
    std::string source;
    const std::string own = groups_.field(f.TemplateFile).asString();
    if (isFilled(own)) {
      // A group's own TemplateFile is used as given when that file exists; otherwise it is taken
      // relative to the template folder.
      source = fileExists(own) ? own : folders().TemplatePath + own;
    } else if (const auto found = templateFile("shoppage.htm")) {
      source = *found;
    } else {
      // The message comes once per group, and expansion is still tried with the plain path.
      showError("Error: " + std::to_string(ENOENT) + " shoppage.htm");
      source = folders().TemplatePath + "shoppage.htm";
    }
    // PageGroup is filled before expansion so that tags on the page see this group's Count and
    // path; DecorateHead reads the path again afterwards.
    state().PageGroup.Count = ctx_.currentGroupCount();
    state().PageGroup.GroupPath = ctx_.currentGroupPath();
    const std::string name = ctx_.currentPageBaseName('P') + ".htm";
    const std::string target = folders().ShopFolder + name;
    // The old page is removed up front, so a run that stops during expansion leaves no old page
    // for this group.
    removeFile(target);
    status(kCompiling);
    step();
    fileLine(name);
    pumpEvents();
    ++result_.statistics.cataloguePages;
    const Table::Bookmark group = groups_.bookmark();
    expand(source, out_);
    returnTo(group);
    out_.edit([&](auto& lines) { DecorateHead(lines, state().PageGroup.GroupPath, b_.settings_); });
    save(out_, target);
    result_.statistics.catalogueBytes += static_cast<long long>(out_.byteSize());
  }
  state().keywordsByGroup = false;
}

void ShopBuild::Pass::xmlPages() {
  const auto source = templateFile("shoppage.xml");
  if (!source) return;
  makeFolders(folders().XmlFolder);
  for (groups_.first(); !groups_.atEnd(); groups_.next()) {
    checkAbort();
    step();
    // Groups without articles in the cursor get no XML page, but step still counts them.
    if (!groupHasArticles()) continue;
    const std::string name = ctx_.currentPageBaseName('P') + ".xml";
    const std::string target = folders().XmlFolder + name;
    removeFile(target);
    status(kCompiling);
    fileLine(name);
    pumpEvents();
    const Table::Bookmark group = groups_.bookmark();
    // XmlMode is on only for this expansion. If expansion throws, Run clears the flag after its
    // catch handlers.
    state().XmlMode = true;
    expand(*source, out_);
    state().XmlMode = false;
    returnTo(group);
    save(out_, target);
  }
}

void ShopBuild::Pass::categoryPages() {
  const auto source = templateFile("category.htm");
  if (!source) return;
  for (groups_.first(); !groups_.atEnd(); groups_.next()) {
    checkAbort();
    step();
    if (!groupHasArticles()) continue;
    const std::string name = ctx_.currentPageBaseName('C') + ".htm";
    fileLine(name);
    status(kCompiling);
    pumpEvents();
    const Table::Bookmark group = groups_.bookmark();
    expand(*source, out_);
    returnTo(group);
    save(out_, folders().ShopFolder + name);
  }
}

ShopBuild::ShopBuild(Tdm& tdm, const ShopSettings& settings, const DerivedShopValues& derived, AppFolders& folders,
                     ShopBuildHooks hooks, BuildProgressView* progress)
    : tdm_(tdm), settings_(settings), derived_(derived), folders_(folders), hooks_(std::move(hooks)),
      progress_(progress) {}

// show decides only whether the statistics and browser hooks fire at the end.
ShopBuildResult ShopBuild::Run(bool show) {
  ShopBuildResult result;
  Table& groups = tdm_.ProductGroups;
  Table& articles = tdm_.Catalogue;
  Table& content = tdm_.ContentPool;
  auto call = [](const auto& hook, auto&&... args) {
    if (hook) hook(std::forward<decltype(args)>(args)...);
  };

  // 1. Prepare the tables.
  tdm_.PostPendingEdits();
  // These rows are 0 when a table is closed; restore puts the cursors back on them.
  const Table::Bookmark groupRow = groups.isOpen() ? groups.bookmark() : 0;
  const Table::Bookmark articleRow = articles.isOpen() ? articles.bookmark() : 0;
  const Table::Bookmark contentRow = content.isOpen() ? content.bookmark() : 0;
  state_.XmlMode = false;
  state_.abortRequested = false;
  call(hooks_.setBusy, true);
  // Controls of these tables are switched off for the run and switched on again in restore.
  Table* frozen[] = {&articles, &tdm_.KatTags, &content};
  for (Table* t : frozen) t->disableControls();
  // The group link is switched on only if it was off, and restore switches it off only in that
  // case.
  const bool switchedLinkOn = !tdm_.groupLinkActive();
  if (switchedLinkOn) tdm_.setGroupLinkActive(true);
  bool progressShown = false;

  // 15. Runs however the run ends.
  auto restore = [&] {
    removeFile(folders_.DataFolder + "$$$.tmp");
    if (articles.isOpen()) articles.setFiltered(false);
    if (groupRow && groups.isOpen()) groups.gotoBookmark(groupRow);
    // The link goes off before the article returns: switching it resets the cursor.
    if (switchedLinkOn) tdm_.setGroupLinkActive(false);
    if (articleRow && articles.isOpen()) articles.gotoBookmark(articleRow);
    if (contentRow && content.isOpen()) content.gotoBookmark(contentRow);
    for (Table* t : frozen) t->enableControls();
    call(hooks_.setBusy, false);
    call(hooks_.setMainWindowEnabled, true);
    if (progressShown && progress_) progress_->detach();
    if (state_.abortRequested) call(hooks_.focusMainWindow);
  };

  try {
    // 2. and 3. The style template.
    BuildLog::instance().add("Template: " + folders_.TemplatePath);
    auto hasStartPage = [&] {
      // index.html must be in the template folder, found without regard to case; an empty template
      // path never counts.
      return !folders_.TemplatePath.empty() && findFileIgnoringCase(folders_.TemplatePath, "index.html");
    };
    if (!hasStartPage()) {
      showInformation("Bitte wählen Sie eine Stilvorlage aus");
      // The user gets one chance to choose a template. A second miss ends the run as Cancelled.
      call(hooks_.chooseTemplate);
      if (!hasStartPage()) {
        // Nothing was generated: no "Fertig!", no statistics, no browser on an old shop.
        showInformation("Bitte wählen Sie eine Stilvorlage aus");
        result.end = ShopBuildResult::End::Cancelled;
        restore();
        return result;
      }
    }

    // 4. and 5.
    makeFolders(folders_.ShopFolder);
    // This is cleared again before the window gets a pointer to it, so that a cancel pressed in
    // the window reaches the stages.
    state_.abortRequested = false;
    if (progress_) {
      progress_->setCancelEnabled(true);
      progress_->showProgress(&state_.abortRequested);
      progressShown = true;
      progress_->setStatusLine("");
    }

    // 6. Options of the template.
    state_.ForceDetailPages = false;
    if (const auto ini = findFileIgnoringCase(folders_.TemplatePath, "template.ini"))
      state_.ForceDetailPages = IniFile(*ini).readInteger("OPTIONS", "FORCEDETAILPAGES", 0) != 0;

    // 7. Old pages go.
    if (settings_.cbDeleteAllFiles) {
      deleteFilesIn(folders_.ShopFolder);
      deleteFilesIn(folders_.XmlFolder);
    }

    // 8. and 9.
    const auto files = listTemplateFiles(folders_.TemplatePath);
    state_.resetPieces();
    const int groupCount = groups.isOpen() ? groups.recordCount() : 0;
    if (progress_) {
      // The maximum is one step per template file, three per group, and eight more. Example: 10
      // files and 20 groups give 78.
      progress_->setProgressMaximum(static_cast<int>(files.size()) + 3 * groupCount + 8);
      progress_->setProgressPosition(0);
    }
    // The filter is switched off before it is changed and on again after, so the stages see only
    // active articles. restore switches it off.
    articles.setFiltered(false);
    articles.setFilter("IsActive='True'");
    articles.setFiltered(true);
    call(hooks_.setMainWindowEnabled, false);

    BuildProgress interpreterProgress;
    if (progress_) {
      // The interpreter reaches the window only through these hooks; without a window they stay
      // unset and do nothing.
      interpreterProgress.setStatusLine = [this](const std::string& s) { progress_->setStatusLine(s); };
      interpreterProgress.setFileLine = [this](const std::string& s) { progress_->setFileLine(s); };
      interpreterProgress.setLineTotal = [this](long long n) { progress_->setLineTotal(n); };
    }
    GeneratorContext context(tdm_, settings_, derived_, folders_, state_, &interpreterProgress);
    Pass pass(*this, context, result);
    pass.restartStageTimer();

    // 10. to 12.
    pass.templateFiles(files);
    pass.endStage("Template files");
    // Each later stage runs only if no cancel was seen. A cancel inside a stage's loop throws
    // instead.
    if (!state_.abortRequested) {
      pass.detailPages();
      pass.endStage("Detail pages");
    }
    if (!state_.abortRequested) {
      pass.shopPages();
      pass.endStage("Shop pages");
    }
    if (!state_.abortRequested) {
      pass.xmlPages();
      pass.endStage("Shop pages (XML)");
    }
    if (!state_.abortRequested) {
      pass.categoryPages();
      pass.endStage("Category pages");
    }

    // 13. The start page gets its name.
    result.startPage = folders_.ShopFolder + settings_.edIndexPageName;
    if (!state_.abortRequested) {
      // An existing page under the chosen start page name is removed so the rename can take its
      // place. This is skipped when that name is index.html in any letter case.
      if (fileExists(result.startPage) && lowerCase(settings_.edIndexPageName) != "index.html")
        removeFile(result.startPage);
      std::error_code ec;
      // Rename errors are ignored; if the rename fails, the start page keeps the name index.html.
      fs::rename(folders_.ShopFolder + "index.html", result.startPage, ec);
    }

    // 14.
    if (progress_) {
      progress_->startCloseTimer();
      progress_->setStatusLine("Fertig!");
      progress_->setCancelEnabled(false);
      // The bar is set to its maximum whatever number of steps was counted.
      progress_->setProgressPosition(static_cast<int>(files.size()) + 3 * groupCount + 8);
    }
    pumpEvents();
    // Statistics and the browser come only for a run that was not cancelled, and only when show is
    // set.
    if (!state_.abortRequested && show) {
      call(hooks_.receiveStatistics, result.statistics);
      call(hooks_.openInBrowser, result.startPage);
    }
  } catch (const BuildCancelled&) {
    result.end = ShopBuildResult::End::Cancelled;
  } catch (const RunCancelled&) {
    result.end = ShopBuildResult::End::Cancelled;
  } catch (...) {
    // Any other exception clears the flags, restores, and is rethrown to the caller.
    state_.XmlMode = false;
    state_.keywordsByGroup = false;
    restore();
    throw;
  }
  state_.XmlMode = false;
  state_.keywordsByGroup = false;
  result.abortRequested = state_.abortRequested;
  // A run that threw before step 13 has no start page yet, so it gets the configured name here.
  if (result.startPage.empty()) result.startPage = folders_.ShopFolder + settings_.edIndexPageName;
  restore();
  return result;
}

}  // namespace quarvel
