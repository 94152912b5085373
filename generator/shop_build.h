// The build run: writes the whole shop folder from the chosen style template and the
// catalogue. A named pipeline of stages over one RunState:
//
//   prepare        post edits, remember rows, freeze views, link articles to groups
//   template check TemplatePath must hold "index.html" (else the template choice, once)
//   stage 1        every file of the template folder copied or expanded
//   stage 2        a detail page per article that wants one      ("detailpage.htm")
//   stage 3        a catalogue page per product group            ("shoppage.htm" or own)
//   stage 4        an XML page per group with articles           ("shoppage.xml")
//   stage 5        a category page per group with articles       ("category.htm")
//   finish         start page renamed, statistics handed on, start page opened
//   restore        always: restriction lifted, rows and views back, main window enabled
//
// States of a ShopBuild: idle -> running (Run) -> idle. A run is cancelled by a missing
// template or included file, by a page that cannot be written, or by "Abbrechen" in
// stages 2 to 5: finish is skipped, restore runs. "Abbrechen" in stage 1 ends that stage
// and skips the others and finish, but the run still ends normally.
//
// Everything the run asks of windows goes through BuildProgressView (the progress window)
// and ShopBuildHooks (the main window), so the program, the command-line tool and the
// tests run the same code; messages go through messages().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generator/run_state.h"

namespace quarvel {

class Tdm;
struct ShopSettings;
struct DerivedShopValues;
struct AppFolders;

// Pages of one build, handed to the shop summary. A page's size is its text with CR LF
// after every line.
struct BuildStatistics {
  long long cataloguePages = 0;
  long long catalogueBytes = 0;
  long long detailPages = 0;
  long long detailBytes = 0;
};

struct StageTiming {
  std::string name;  // "Template files", "Detail pages", ...
  long long milliseconds = 0;
  long long pieces = 0;  // pieces written in the stage
};

// The progress window as the run sees it. Default: nothing is shown.
class BuildProgressView {
 public:
  virtual ~BuildProgressView() = default;
  // Shows the window with its three lines empty and the bar at 0. Until the run ends,
  // "Abbrechen" sets *abortRequested.
  virtual void showProgress(bool* abortRequested) { (void)abortRequested; }
  virtual void setCancelEnabled(bool enabled) { (void)enabled; }
  virtual void setStatusLine(const std::string& text) { (void)text; }
  virtual void setFileLine(const std::string& text) { (void)text; }
  virtual void setLineTotal(long long pieces) { (void)pieces; }
  virtual void setProgressMaximum(int maximum) { (void)maximum; }
  virtual void setProgressPosition(int position) { (void)position; }
  // The window closes itself after 5000 ms.
  virtual void startCloseTimer() {}
  // The run is over; "Abbrechen" must no longer reach its RunState.
  virtual void detach() {}
};

// What the run asks of the main window. Unset hooks do nothing.
struct ShopBuildHooks {
  std::function<void(bool busy)> setBusy;
  std::function<void(bool enabled)> setMainWindowEnabled;
  std::function<void()> focusMainWindow;
  // Opens the template choice modally; afterwards TemplatePath ends with a separator.
  std::function<void()> chooseTemplate;
  // The statistics of a completed build started with show on.
  std::function<void(const BuildStatistics&)> receiveStatistics;
  // Opens the start page with the desktop's default program.
  std::function<void(const std::string& path)> openInBrowser;
};

struct ShopBuildResult {
  // Finished: the run ended normally (also after "Abbrechen" in stage 1).
  // Cancelled: no style template, a missing file, a page not written, or "Abbrechen" later.
  enum class End { Finished, Cancelled };
  End end = End::Finished;
  bool abortRequested = false;
  BuildStatistics statistics;
  std::vector<StageTiming> stages;
  std::string startPage;  // ShopFolder + edIndexPageName
  bool cancelled() const { return end == End::Cancelled; }
};

class ShopBuild {
 public:
  // `folders.TemplatePath` may change during the run (the template choice).
  ShopBuild(Tdm& tdm, const ShopSettings& settings, const DerivedShopValues& derived, AppFolders& folders,
            ShopBuildHooks hooks = {}, BuildProgressView* progress = nullptr);
  ShopBuild(const ShopBuild&) = delete;
  ShopBuild& operator=(const ShopBuild&) = delete;

  // `show`: true for "build and show", false for publishing (no statistics, no browser).
  // Table errors propagate after the tables were restored.
  ShopBuildResult Run(bool show);

  // The state of the last run (PageGroup keeps its value after the run).
  const RunState& state() const { return state_; }

 private:
  class Pass;

  Tdm& tdm_;
  const ShopSettings& settings_;
  const DerivedShopValues& derived_;
  AppFolders& folders_;
  ShopBuildHooks hooks_;
  BuildProgressView* progress_;
  RunState state_;
};

// True when a file with this name is expanded by the interpreter rather than copied:
// its upper-cased extension with the dot is a piece of ".HTM.HTML.PHP.PHP3.XML.PHTML.SHTML".
bool hasTemplateExtension(const std::string& fileName);

}  // namespace quarvel
