// The two article pages of the main window: "&Standard", a scrolling grid of article
// panels with three rows visible, and "De&tail", one article with all its fields. Both
// are bound to the data module's article table through one RecordBinding; the panel of
// the current article is the bound one, the others show their article and make it
// current as soon as they are clicked or focused.
#pragma once

#include <QFrame>
#include <QWidget>
#include <functional>
#include <vector>

#include "catalogue/article_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QScrollBar;

namespace quarvel {

class ProductGroupTree;
class RecordBinding;
class Tdm;

// The box of an article's medium picture. It knows the picture file of its article and
// paints the empty look (grey, red green and blue 128: hatched with an outline on the
// standard page, plain on the detail page) unless a picture painter is installed and
// draws the picture; the picture code installs that painter.
class ArticlePictureView : public QWidget {
  Q_OBJECT

 public:
  enum class EmptyLook { Hatched, Plain };
  // Draws the picture of `file` (the full path) into `box`; false when there is none to
  // draw (missing or unreadable file), which leaves the box grey.
  using PicturePainter = std::function<bool(QPainter& painter, const QRect& box, const QString& file)>;
  static void setPicturePainter(PicturePainter painter);

  explicit ArticlePictureView(EmptyLook look, QWidget* parent = nullptr);
  // The article's MediumImageFile (Windows-1252); a name without a folder lies in the
  // medium pictures folder. Empty: no picture.
  void setPictureFile(const std::string& file);
  const QString& picturePath() const { return path_; }

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  EmptyLook look_;
  QString path_;
  bool painting_ = false;
};

// One article of the standard page.
class ArticlePanel : public QFrame {
  Q_OBJECT

 public:
  explicit ArticlePanel(QWidget* parent = nullptr);

  QLineEdit* itemNumber() const { return edItemNumber_; }
  QLineEdit* description() const { return edItemDescription_; }
  QLineEdit* price() const { return edPrice_; }
  QPlainTextEdit* text() const { return memoItemText_; }
  QCheckBox* active() const { return cbIsActive_; }
  QCheckBox* marked() const { return cbIsMarked_; }
  QCheckBox* textInput() const { return cbIsTextInput_; }
  QCheckBox* detail() const { return cbHasDetail_; }
  QComboBox* attribute(int n) const { return cbAttribute_[n]; }
  ArticlePictureView* picture() const { return picture_; }

  void bindTo(RecordBinding& binding);
  void unbindFrom(RecordBinding& binding);
  // Shows a row that is not the current article (texts by field position).
  void showRow(const ArticleRow& row, const std::vector<int>& fields);
  void setCurrent(bool current);
  void setLinked(bool linked);  // the product name underlined when the article has a link
  void setAttributeListNames(const QStringList& names);

 signals:
  // Pressed, focused or right-clicked: the grid makes its article current.
  void activated();
  void contextMenuWanted(const QPoint& globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* lblNumber_;
  QLabel* lblDescription_;
  QLabel* lblPrice_;
  QLabel* lblAttributes_;
  QLineEdit* edItemNumber_;
  QLineEdit* edItemDescription_;
  QLineEdit* edPrice_;
  QPlainTextEdit* memoItemText_;
  QCheckBox* cbIsActive_;
  QCheckBox* cbIsMarked_;
  QCheckBox* cbIsTextInput_;
  QCheckBox* cbHasDetail_;
  QComboBox* cbAttribute_[3];
  ArticlePictureView* picture_;
};

class StandardArticlePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kVisibleRows = 3;

  explicit StandardArticlePage(QWidget* parent = nullptr);
  ~StandardArticlePage() override;

  // Starts following the article table (nullptr: stops).
  void attach(Tdm* tdm, RecordBinding* binding);
  void setAttributeListNames(const QStringList& names);
  // Entries of the panels' popup menu (the article commands).
  void setPanelMenu(QMenu* menu) { panelMenu_ = menu; }

  int rowCount() const { return static_cast<int>(rows_.size()); }
  int topRow() const { return top_; }
  int currentRow() const { return current_; }
  ArticlePanel* panel(int index) const { return panels_[index]; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  // Reads the view's rows again and repaints the panels.
  void reload();

 signals:
  void pictureDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tableChanged(int change);
  void fillPanels();
  void placePanels();
  void scrolledTo(int top);
  void activatePanel(int index);
  int findCurrent() const;

  Tdm* tdm_ = nullptr;
  RecordBinding* binding_ = nullptr;
  int observer_ = 0;
  QWidget* area_;
  QScrollBar* scrollBar_;
  QLabel* emptyText_;
  ArticlePanel* panels_[kVisibleRows];
  int boundPanel_ = -1;
  QMenu* panelMenu_ = nullptr;
  std::vector<Table::Bookmark> rows_;  // 0: the new article being inserted
  int top_ = 0;
  int current_ = -1;
  bool placing_ = false;
};

class DetailArticlePage : public QWidget {
  Q_OBJECT

 public:
  explicit DetailArticlePage(QWidget* parent = nullptr);

  void attach(RecordBinding* binding);
  void setAttributeListNames(const QStringList& names);
  ArticlePictureView* picture() const { return picture_; }
  QComboBox* attribute(int n) const { return cbAttribute_[n]; }
  // The VAT rate chooser (hidden in this configuration).
  QComboBox* vatRateChooser() const { return cbVatRate_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeDetailTexts();

  ArticlePictureView* picture_;
  QComboBox* cbVatRate_;
  QComboBox* cbAttribute_[3];
  QGroupBox* detailGroup_;
  QLabel* lblDetail1_;
  QLabel* lblDetail2_;
  QPlainTextEdit* memoDetail1_;
  QPlainTextEdit* memoDetail2_;
};

}  // namespace quarvel
