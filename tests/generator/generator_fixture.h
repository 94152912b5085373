// A catalogue, shop settings, a style template folder and a run state made by the test,
// and a helper that expands a template text into the page text it gives.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "catalogue/catalogue_schema.h"
#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "core/build_log.h"
#include "core/messages.h"
#include "generator/generator_context.h"
#include "generator/output_lines.h"
#include "generator/run_state.h"
#include "generator/template_interpreter.h"
#include "support/temp_dir.h"

namespace quarvel::test {

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingCatalogueTables(dir.path() + "data/");
    tdm = std::make_unique<Tdm>(dir.path() + "data/");
    folders = AppFolders::fromExecutable(dir.path() + "quarvel");
    folders.TemplatePath = dir.path() + "template/";
    settings.cbOptimize = false;  // most expectations keep their blanks
    BuildLog::instance().clear();
  }

  // Appends a group and returns its Count; it becomes the current group.
  long long addGroup(const std::string& name, long long parent = 0, int sequence = -1) {
    Table& g = tdm->ProductGroups;
    if (sequence < 0) sequence = siblings_[parent]++;
    g.append();
    g["ProductGroup"].setString(name);
    g["Parent"].setInteger(parent);
    g["Sequence"].setInteger(sequence);
    g.post();
    return g["Count"].asInteger();
  }
  // Appends an article to the current group with the given field texts; returns its Count.
  long long addArticle(const std::map<std::string, std::string>& fields) {
    Table& c = tdm->Catalogue;
    c.append();
    for (const auto& [name, value] : fields) c[name].setString(value);
    c.post();
    return c["Count"].asInteger();
  }
  void selectGroup(long long count) { ASSERT_TRUE(tdm->ProductGroups.locate("Count", std::to_string(count), false)); }
  void writeTemplate(const std::string& name, const std::string& text) { writeFile(folders.TemplatePath + name, text); }

  // Expands `text` as the template file "page.htm" into a page and returns the page's
  // bytes (every line followed by CR LF).
  std::string render(const std::string& text) {
    writeTemplate("page.htm", text);
    return renderFile(folders.TemplatePath + "page.htm");
  }
  std::string renderFile(const std::string& path) {
    deriveShopValues(settings, derived);
    GeneratorContext context(*tdm, settings, derived, folders, state, &progress);
    OutputLines out;
    TemplateInterpreter(context).RunFile(path, out);
    return out.text();
  }
  // The page of a one-line template without the trailing CR LF of the last empty line.
  std::string line(const std::string& text) {
    std::string page = render(text);
    if (page.size() >= 4 && page.compare(page.size() - 4, 4, "\r\n\r\n") == 0) page.resize(page.size() - 4);
    return page;
  }
  bool logHas(const std::string& text) const {
    for (const auto& l : BuildLog::instance().lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
  ShopSettings settings;
  DerivedShopValues derived;
  AppFolders folders;
  RunState state;
  BuildProgress progress;

 private:
  std::map<long long, int> siblings_;
};

}  // namespace quarvel::test
