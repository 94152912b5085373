/*
 * Gives each picture window test its own program folder in a temporary directory. The constructor
 * makes sure a GUI application exists and takes the program folders from an executable path inside
 * that directory. It creates the catalogue tables there, opens the data module on them with the
 * group link off, and only then installs the scripted message sink. The destructor releases the
 * data module before the sink. The helpers write photo-like JPEGs, append catalogue rows and read
 * back the message texts.
 */
#include "picture_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "catalogue/catalogue_schema.h"
#include "core/file_util.h"
#include "core/text.h"
#include "pictures/picture_fixtures.h"

namespace quarvel::pictures::test {

PictureWindowTest::PictureWindowTest() {
  ensureGuiApplication();
  // The executable path lies in the temporary directory, so every folder derived from it, and
  // every file the tests write, stays there.
  folders = AppFolders::fromExecutable(dir.path() + "quarvel");
  setAppFolders(folders);
  // The tables must exist before the data module is opened on them on the next line.
  createMissingCatalogueTables(folders.DataFolder);
  tdm = std::make_unique<Tdm>(folders.DataFolder);
  tdm->setGroupLinkActive(false);
  sink_ = std::make_unique<ScopedMessageSink>(&messages);
}

PictureWindowTest::~PictureWindowTest() {
  // The data module goes first, so the message sink is still installed while it shuts down.
  tdm.reset();
  sink_.reset();
}

std::string PictureWindowTest::photo(const std::string& name, int width, int height) {
  const std::string path = dir.file("fotos/" + name);
  quarvel::test::writeFile(path, jpegFile(photoLike(width, height)));
  return path;
}

void PictureWindowTest::addArticle(const std::string& number, const std::string& medium, const std::string& big) {
  Table& c = tdm->Catalogue;
  c.append();
  c["ItemNumber"].setString(number);
  c["ProductGroup"].setInteger(1);
  c["MediumImageFile"].setString(medium);
  c["BigImageFile"].setString(big);
  c.post();
}

std::vector<std::string> PictureWindowTest::shownMessages() const {
  std::vector<std::string> texts;
  // Message texts are kept in CP1252 and are converted here so tests can compare them with UTF-8
  // literals.
  for (const auto& entry : messages.log) texts.push_back(cp1252ToUtf8(entry.text));
  return texts;
}



}  // namespace quarvel::pictures::test
