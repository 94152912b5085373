// A data folder with fresh catalogue tables and helpers to fill them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/catalogue_schema.h"
#include "catalogue/tdm.h"
#include "core/messages.h"
#include "support/temp_dir.h"

namespace quarvel::test {

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingCatalogueTables(dataFolder());
    tdm = std::make_unique<Tdm>(dataFolder());
  }
  std::string dataFolder() const { return dir.path() + "data/"; }

  // Appends a group under `parent` and returns its Count.
  long long addGroup(const std::string& name, long long parent = 0, int sequence = 0) {
    Table& g = tdm->ProductGroups;
    g.append();
    g["ProductGroup"].setString(name);
    g["Parent"].setInteger(parent);
    g["Sequence"].setInteger(sequence);
    g.post();
    return g["Count"].asInteger();
  }
  // Appends an article to the group that is current (link on) and returns its Count.
  long long addArticle(const std::string& number, long long sequence = 0) {
    Table& c = tdm->Catalogue;
    c.append();
    c["ItemNumber"].setString(number);
    if (sequence) c["Sequence"].setInteger(sequence);
    c.post();
    return c["Count"].asInteger();
  }
  // ItemNumbers of the articles in view, in order.
  std::string numbers() {
    Table& c = tdm->Catalogue;
    std::string out;
    for (c.first(); !c.atEnd(); c.next()) out += (out.empty() ? "" : " ") + c["ItemNumber"].asString();
    return out;
  }
  std::string sequences() {
    Table& c = tdm->Catalogue;
    std::string out;
    for (c.first(); !c.atEnd(); c.next()) out += (out.empty() ? "" : " ") + c["Sequence"].asString();
    return out;
  }

  TempDir dir;
  ScriptedMessages answers;
  ScopedMessageSink sink{&answers};
  std::unique_ptr<Tdm> tdm;
};

}  // namespace quarvel::test
