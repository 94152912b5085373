#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_schema.h"
#include "catalogue/group_tree_form.h"
#include "core/app_folders.h"
#include "core/qt_text.h"

namespace quarvel::test {

void ensureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quarvel-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Quarvel Professional"));
  QApplication::setStyle(QStringLiteral("Fusion"));
}

void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      action(modal);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no modal window appeared";
    }
  });
  timer->start(10);
}

std::string saveScreenshot(QWidget* widget, const std::string& name) {
  const QString folder = QStringLiteral(QUARVEL_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  widget->grab().save(path);
  return path.toStdString();
}

HostWindow::HostWindow(Tdm& tdm, std::vector<std::string>& articleClipboard, std::vector<std::string>& markedClipboard) {
  setWindowTitle(QStringLiteral("Trelmo Quarvel Professional"));
  resize(1180, 760);
  workspace = new CatalogueWorkspace(tdm, articleClipboard, markedClipboard, this);
  auto* tools = addToolBar(QStringLiteral("Werkzeuge"));
  tools->setMovable(false);
  searchField = new QLineEdit(tools);
  searchField->setObjectName("edSearch");
  searchField->setPlaceholderText(QStringLiteral("Volltextsuche in der Katalogdatenbank"));
  searchField->setFixedWidth(220);
  tools->addWidget(searchField);
  workspace->connectSearchField(searchField);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(workspace->treeWidget());
  pages = new QTabWidget(splitter);
  pages->setObjectName("PageControl1");
  pages->setDocumentMode(true);
  pages->addTab(workspace->standardPage(), QStringLiteral("&Standard"));
  pages->addTab(workspace->detailPage(), QStringLiteral("De&tail"));
  splitter->addWidget(pages);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({230, 950});
  setCentralWidget(splitter);
  const int widths[] = {300, 200, 200};
  for (int i = 0; i < 3; ++i) {
    status[i] = new QLabel(this);
    status[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
    status[i]->setFixedWidth(widths[i]);
    statusBar()->addWidget(status[i]);
  }
  workspace->setStatusPanels(status[0], status[1], status[2]);
  QObject::connect(pages, &QTabWidget::currentChanged, workspace, [this](int index) {
    workspace->setActivePage(index == 0 ? CatalogueWorkspace::Page::Standard : CatalogueWorkspace::Page::Detail);
  });
}

HostWindow::~HostWindow() { delete workspace; }

void WindowTest::SetUp() {
  ensureApplication();
  sink = std::make_unique<ScopedMessageSink>(&answers);
  setAppFolders(AppFolders::fromExecutable(dir.path() + "quarvel"));
  createMissingCatalogueTables(appFolders().DataFolder);
  tdm = std::make_unique<Tdm>(appFolders().DataFolder);
}

void WindowTest::TearDown() {
  window.reset();
  tdm.reset();
  sink.reset();
}

long long WindowTest::addGroup(const std::string& name, long long parent, int sequence) {
  Table& g = tdm->ProductGroups;
  g.append();
  g["ProductGroup"].setString(name);
  g["Parent"].setInteger(parent);
  g["Sequence"].setInteger(sequence);
  g.post();
  return g["Count"].asInteger();
}

long long WindowTest::addArticle(long long group, const std::string& number, const std::string& name, double price,
                                 const std::string& text, const std::string& picture) {
  Table& c = tdm->Catalogue;
  tdm->setGroupLinkActive(false);
  c.append();
  c["ProductGroup"].setInteger(group);
  c["ItemNumber"].setString(number);
  c["ItemDescription"].setString(name);
  c["Price"].setFloat(price);
  c["ItemText"].setString(text);
  c["MediumImageFile"].setString(picture);
  c.post();
  const long long count = c["Count"].asInteger();
  tdm->setGroupLinkActive(true);
  return count;
}

void WindowTest::fillCatalogue() {
  clothes = addGroup("Bekleidung", 0, 0);
  shoes = addGroup("Schuhe", clothes, 0);
  trousers = addGroup("Hosen", clothes, 1);
  household = addGroup("Haushalt", 0, 1);
  addArticle(shoes, "S-100", "Wanderschuh Alpin", 129.9, "Wasserdicht, mit Profilsohle.");
  addArticle(shoes, "S-101", "Laufschuh Sprint", 89.5, "Leicht und atmungsaktiv.");
  addArticle(shoes, "S-102", "Sandale Strand", 34, "Schnell trocknend.");
  addArticle(shoes, "S-103", "Hausschuh Filz", 24.95);
  addArticle(shoes, "S-104", "Stiefel Winter", 149);
  addArticle(trousers, "H-200", "Jeans Classic", 59.9);
  addArticle(trousers, "H-201", "Chino Sommer", 49.9);
}

std::string WindowTest::numbers() {
  Table& c = tdm->Catalogue;
  std::string out;
  const Table::Bookmark keep = c.bookmark();
  for (c.first(); !c.atEnd(); c.next()) out += (out.empty() ? "" : " ") + c["ItemNumber"].asString();
  if (keep) c.gotoBookmark(keep);
  return out;
}

void WindowTest::selectGroup(long long count) { window->workspace->tree().SelectGroupNode(count); }

QWidget* WindowTest::find(QWidget* in, const char* name) {
  QWidget* w = in->findChild<QWidget*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace quarvel::test
