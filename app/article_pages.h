// The right side of the main window: the article pages "&Standard", "De&tail",
// "Li&ste", "&Content zuordnen" and "Content &Pool". The first two are the catalogue's
// article pages, bound to the article table, taken in once the data module exists.
#pragma once

#include <QTabWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QSplitter;
class QTreeWidget;

namespace quarvel {

class DetailArticlePage;

// Lets the article panels and the detail view draw their pictures through the picture
// pipeline. A file is decoded once and again only when it changes on disk.
void installArticlePicturePainter();

class ArticlePages : public QTabWidget {
  Q_OBJECT

 public:
  enum Page { StandardPage, DetailPage, ListPage, ContentAssignPage, ContentPoolPage };

  explicit ArticlePages(QWidget* parent = nullptr);

  // Puts the bound article pages in the places of "&Standard" and "De&tail".
  void setArticlePages(QWidget* standard, DetailArticlePage* detail);

  // Hidden pages keep their tab index; a hidden tab is simply not shown.
  void setPageShown(Page page, bool shown);
  bool isPageShown(Page page) const;

  // Hides the controls this configuration does not offer: "Auf Hauptseite" in both
  // pages, "Variante", "Gewicht:" and the VAT rate choice with its label "UST-Satz:".
  void hideUnofferedControls();

  // The article VAT rate choice (values 0, 1, 2, ... are list positions).
  QComboBox* vatRateChooser() const;
  void setVatRates(const std::vector<std::string>& rates);

  // The keyword list of "&Content zuordnen" and its panel, whose sizes the window keeps.
  QTreeWidget* tagList() const { return tagListe_; }
  int panel21Height() const;
  void setPanel21Height(int height);
  int tagListWidth() const;
  void setTagListWidth(int width);

 private:
  QWidget* buildEmptyPage(const char* name);
  QWidget* buildListPage();
  QWidget* buildContentAssignPage();
  QWidget* buildContentPoolPage();

  DetailArticlePage* detail_ = nullptr;
  std::vector<std::string> vatRates_;
  QTreeWidget* tagListe_ = nullptr;
  QSplitter* contentSplitter_ = nullptr;  // Panel21 above, the content text below
  QSplitter* tagSplitter_ = nullptr;      // TagListe beside the content list
  // The sizes asked for while the page is hidden (a hidden splitter has no geometry).
  int panel21Height_ = 240;
  int tagListWidth_ = 300;
};

}  // namespace quarvel
