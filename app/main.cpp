// Placeholder start until the main window exists: shows the version and the folders.
#include <QApplication>
#include <QMessageBox>

#include "core/app_folders.h"
#include "core/program_version.h"
#include "core/qt_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quarvel Professional");
  const auto folders = quarvel::AppFolders::fromExecutable(QCoreApplication::applicationFilePath().toStdString());
  QMessageBox::information(nullptr, "Quarvel Professional",
                           QString("Quarvel Professional\nVersion %1\n\nProgrammordner: %2")
                               .arg(quarvel::ProgramVersion, QString::fromStdString(folders.ProgramFolder)));
  return 0;
}
