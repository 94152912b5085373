// Uploads every file of a local folder into a new remote folder with TFtpClient, one
// connection, one file after the other, as the publishing run does; prints the time.
//   quarvel_bench_ftp HOST PORT USER PASSWORD LOCAL-FOLDER REMOTE-FOLDER passive|active [TLS-FINGERPRINT]
// With a fingerprint the upload uses explicit TLS and accepts that server certificate.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "publish/ftp_client.h"

int main(int argc, char** argv) {
  if (argc != 8 && argc != 9) {
    std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD LOCAL-FOLDER REMOTE-FOLDER passive|active [TLS-FINGERPRINT]\n",
                 argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  quarvel::TFtpClient client;
  client.setHostName(argv[1]);
  client.setPort(argv[2]);
  client.setUserName(argv[3]);
  client.setPassWord(argv[4]);
  client.setPassive(std::string(argv[7]) == "passive");
  client.setTimeout(120);
  if (argc == 9) {
    client.setUseTls(true);
    client.setTrustedFingerprint(argv[8]);
  }
  // QUARVEL_BENCH_TRACE=1 prints every protocol line with its time, to find stalls.
  QElapsedTimer traceClock;
  traceClock.start();
  if (qEnvironmentVariableIsSet("QUARVEL_BENCH_TRACE"))
    client.events().display = [&](const std::string& text) {
      std::fprintf(stderr, "%8.3f %s\n", traceClock.nsecsElapsed() / 1e6, text.c_str());
    };
  const QDir local(QString::fromLocal8Bit(argv[5]));
  const QStringList names = local.entryList(QDir::Files, QDir::Name);

  QElapsedTimer clock;
  clock.start();
  if (!client.open() || !client.binaryType()) {
    std::fprintf(stderr, "login: %s\n", client.errorMessage().c_str());
    return 1;
  }
  client.setHostFileName(argv[6]);
  client.makeDirectory();
  client.setHostDirName(argv[6]);
  if (!client.changeDirectory()) {
    std::fprintf(stderr, "cwd: %s\n", client.errorMessage().c_str());
    return 1;
  }
  long long bytes = 0;
  for (const QString& name : names) {
    const QString path = local.filePath(name);
    client.setLocalFileName(QFile::encodeName(path).toStdString());
    client.setHostFileName(name.toLocal8Bit().toStdString());
    if (!client.put()) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), client.errorMessage().c_str());
      return 1;
    }
    bytes += QFileInfo(path).size();
  }
  client.quit();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf("%.3f %lld %lld\n", seconds, static_cast<long long>(names.size()), bytes);
  return 0;
}
