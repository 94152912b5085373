// A catalogue in a temporary data folder with the group tree and the article commands
// on top, and short readers of what the tables hold.
#pragma once

#include <string>
#include <vector>

#include "catalogue/article_ops.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/group_tree.h"

namespace quarvel::test {

class TreeTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    hooks.setStatusText = [this](const std::string& text) { status = text; };
    tree = std::make_unique<ProductGroupTree>(*tdm, hooks);
    commands = std::make_unique<ArticleCommands>(*tdm, *tree, hooks, articleClipboard, markedClipboard);
  }
  void TearDown() override {
    commands.reset();
    tree.reset();
  }

  // The tree as text: "A(A1,A2),B"; the root is left out.
  static std::string shape(const GroupTreeNode* node) {
    std::string out;
    for (const auto& child : node->children) {
      if (!out.empty()) out += ",";
      out += child->text;
      if (!child->children.empty()) out += "(" + shape(child.get()) + ")";
    }
    return out;
  }
  std::string shape() { return shape(tree->root()); }

  // "name:Parent:Sequence" of every group in the table's order.
  std::string groupRows() {
    Table g(dataFolder(), "ProductGroups.DB");
    g.setIndexName("idxSequence");
    g.open();
    std::string out;
    for (g.first(); !g.atEnd(); g.next())
      out += (out.empty() ? "" : " ") + g["ProductGroup"].asString() + ":" + g["Parent"].asString() + ":" +
             g["Sequence"].asString();
    return out;
  }
  // Every article of the catalogue as "ItemNumber:Sequence", in group order.
  std::string allArticles() {
    Table c(dataFolder(), "Catalogue.DB");
    c.setIndexName("ProductsToGroups");
    c.open();
    std::string out;
    for (c.first(); !c.atEnd(); c.next())
      out += (out.empty() ? "" : " ") + c["ItemNumber"].asString() + ":" + c["Sequence"].asString();
    return out;
  }
  GroupTreeNode* node(long long count) { return tree->nodeByNumber(count); }
  // Selects the group (building the tree first when it does not know it).
  void select(long long count) {
    if (!node(count)) tree->BuildGroupTree();
    tree->SelectGroupNode(count);
  }
  std::string current() { return tdm->Catalogue["ItemNumber"].asString(); }
  std::vector<std::string> messageTexts() {
    std::vector<std::string> out;
    for (const auto& e : answers.log) out.push_back(e.text);
    return out;
  }

  CommandHooks hooks;
  std::string status;
  std::vector<std::string> articleClipboard, markedClipboard;
  std::unique_ptr<ProductGroupTree> tree;
  std::unique_ptr<ArticleCommands> commands;
};

}  // namespace quarvel::test
