// A page control whose tabs wrap onto several rows when they do not fit in one, as the
// settings window's thirteen pages need. Tabs are checkable buttons above a page stack.
#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;

namespace quarvel {

class PageControl : public QWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

  int addPage(QWidget* page, const QString& caption);
  int count() const;
  QWidget* page(int index) const;
  QAbstractButton* tab(int index) const;
  int indexOf(const QString& caption) const;  // without the "&" markers; -1 when none
  void setPageVisible(int index, bool visible);
  bool isPageVisible(int index) const;
  int currentIndex() const;
  QWidget* currentPage() const;
  void setCurrentIndex(int index);

 signals:
  void currentChanged(int index);

 private:
  QWidget* tabArea_;
  QButtonGroup* tabs_;
  QStackedWidget* stack_;
};

}  // namespace quarvel
