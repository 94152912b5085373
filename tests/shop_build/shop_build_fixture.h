// A program folder made by the test: catalogue tables, shop settings, a style template
// folder written file by file, and a progress view that records what the run showed and
// can press "Abbrechen" when a given file line appears.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/messages.h"
#include "generator/shop_build.h"
#include "support/temp_dir.h"

namespace quarvel::test {

class RecordingProgress : public BuildProgressView {
 public:
  // Keeps the run's abort flag so setFileLine can press cancel later, and counts how often the
  // view was shown.
  void showProgress(bool* abortRequested) override {
    abort = abortRequested;
    ++shown;
  }
  void setCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
  void setStatusLine(const std::string& text) override { status = text; }
  void setFileLine(const std::string& text) override {
    file = text;
    fileLines.push_back(text);
    // Cancel is pressed only on an exact match with pressCancelAt and while a flag is attached.
    if (!pressCancelAt.empty() && text == pressCancelAt && abort) *abort = true;
  }
  void setProgressMaximum(int maximum) override { this->maximum = maximum; }
  void setProgressPosition(int position) override { this->position = position; }
  void startCloseTimer() override { timerStarted = true; }
  // Dropping the pointer keeps later file lines from writing into a flag the run no longer
  // watches.
  void detach() override { abort = nullptr; }

  bool* abort = nullptr;
  int shown = 0;
  bool cancelEnabled = false;
  bool timerStarted = false;
  std::string status, file, pressCancelAt;
  std::vector<std::string> fileLines;
  // -1 marks a value the run never set.
  int maximum = -1, position = -1;
};

class ShopBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingCatalogueTables(dir.path() + "data/");
    tdm = std::make_unique<Tdm>(dir.path() + "data/");
    folders = AppFolders::fromExecutable(dir.path() + "quarvel");
    folders.TemplatePath = dir.path() + "tpl/";
    settings.cbOptimize = false;  // expectations keep their blanks
    // The derived values are computed again in build(), so settings changed after SetUp still
    // count.
    deriveShopValues(settings, derived);
    // BuildLog is process-wide, so it is cleared for logHas to see only this test's lines.
    BuildLog::instance().clear();
    // The hooks only record their calls, so nothing opens a browser or sends statistics.
    hooks.openInBrowser = [this](const std::string& path) { opened.push_back(path); };
    hooks.receiveStatistics = [this](const BuildStatistics& s) { received.push_back(s); };
    hooks.chooseTemplate = [this] { ++choices; };
  }

  long long addGroup(const std::string& name, long long parent = 0, const std::string& templateFile = "") {
    Table& g = tdm->ProductGroups;
    g.append();
    g["ProductGroup"].setString(name);
    g["Parent"].setInteger(parent);
    // Sequence counts per parent from 0: the first two groups under parent 0 get 0 and 1.
    g["Sequence"].setInteger(sequence_[parent]++);
    if (!templateFile.empty()) g["TemplateFile"].setString(templateFile);
    g.post();
    // Read after post, where the table has given the new row its Count.
    return g["Count"].asInteger();
  }
  // An article in the current group.
  long long addArticle(const std::map<std::string, std::string>& fields) {
    Table& c = tdm->Catalogue;
    c.append();
    // Every field is set as a string, whatever its type.
    for (const auto& [name, value] : fields) c[name].setString(value);
    c.post();
    return c["Count"].asInteger();
  }
  void writeTemplate(const std::string& name, const std::string& text) { writeFile(folders.TemplatePath + name, text); }

  ShopBuildResult build(bool show = true) {
    deriveShopValues(settings, derived);
    ShopBuild run(*tdm, settings, derived, folders, hooks, &progress);
    const ShopBuildResult result = run.Run(show);
    // Copied out before the run object goes out of scope.
    lastState = run.state();
    return result;
  }

  // Files below the shop folder, relative and sorted ("xml/p.xml").
  std::set<std::string> shopFiles() const {
    std::set<std::string> files;
    std::error_code ec;
    // The error_code overload makes a missing shop folder give an empty set instead of an
    // exception.
    for (auto it = std::filesystem::recursive_directory_iterator(folders.ShopFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) files.insert(std::filesystem::relative(it->path(), folders.ShopFolder).string());
    return files;
  }
  std::string shop(const std::string& name) const { return readFile(folders.ShopFolder + name); }
  bool logHas(const std::string& text) const {
    for (const auto& l : BuildLog::instance().lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& e : answers.log) texts.push_back(e.text);
    return texts;
  }

  TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
  ShopSettings settings;
  DerivedShopValues derived;
  AppFolders folders;
  ShopBuildHooks hooks;
  RecordingProgress progress;
  RunState lastState;
  std::vector<std::string> opened;
  std::vector<BuildStatistics> received;
  int choices = 0;

 private:
  // operator[] starts a new parent's counter at 0.
  std::map<long long, int> sequence_;
};

}  // namespace quarvel::test
