// Explicit TLS (AUTH TLS, PBSZ 0, PROT P) against pyftpdlib with a self-signed certificate.
#include <gtest/gtest.h>

#include <random>

#include "core/file_util.h"
#include "ftp_test_servers.h"
#include "publish/ftp_client.h"

namespace quarvel::test {
namespace {

// Drops every ':' and upper-cases the rest, so fingerprints match whatever separators or case each
// side uses; for example "ab:Cd" becomes "ABCD".
std::string normalized(std::string fingerprint) {
  std::string out;
  for (char c : fingerprint)
    if (c != ':') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// The bool parameter is the passive flag handed to configureClient: true means PASV, false means
// PORT.
class FtpClientTls : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ensureCoreApplication(); }
};

// Each run uploads a 3 MiB file (3 << 20 = 3,145,728 bytes) and an empty one, then lists the
// folder, all on one TLS control connection. Seed 5 makes the random payload the same on every
// run, and random bytes make sure every byte value crosses the data channel.
TEST_P(FtpClientTls, UploadAndListOverTlsResumingTheSession) {
  const bool passive = GetParam();
  TlsFtpServer server;
  TempDir local;
  std::mt19937 rng(5);
  std::string data(3 << 20, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  writeFile(local.file("data.bin"), data);
  writeFile(local.file("empty.bin"), "");

  TFtpClient client;
  configureClient(client, server.port(), passive);
  client.setUseTls(true);
  // The certificate is self-signed, so the client accepts it only because this fingerprint
  // matches. FtpClientTlsTrust shows the refusal when it does not match.
  client.setTrustedFingerprint(server.fingerprint());
  FtpRecorder rec(client);
  ASSERT_TRUE(client.open()) << client.errorMessage();
  ASSERT_TRUE(client.binaryType()) << client.errorMessage();
  for (const char* name : {"data.bin", "empty.bin"}) {
    client.setLocalFileName(local.file(name));
    client.setHostFileName(name);
    ASSERT_TRUE(client.put()) << name << ": " << client.errorMessage();
  }
  // An empty host name makes NLST list the current folder; the listing lands in the local file
  // "names".
  client.setHostFileName("");
  client.setLocalFileName(local.file("names"));
  ASSERT_TRUE(client.nameList()) << client.errorMessage();
  EXPECT_TRUE(client.quit());

  const std::string arrived = readFile(server.home() + "data.bin");
  EXPECT_EQ(arrived.size(), data.size());
  EXPECT_TRUE(arrived == data);
  EXPECT_EQ(readFile(server.home() + "empty.bin"), "");
  std::vector<std::string> names;
  ASSERT_TRUE(readTextLines(local.file("names"), names));
  // Sorted because the listing order is up to the server.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data.bin", "empty.bin"}));
  // There are three data connections (two STOR and one NLST). The server runs with
  // --require-reuse, so each of them must resume the control connection's TLS session.
  EXPECT_EQ(server.dataHandshakes(), (std::vector<std::string>{"reused", "reused", "reused"}));

  std::vector<std::string> verbs;
  // A PORT argument holds an address and port that change from run to run, so only the verb is
  // compared.
  for (const auto& c : rec.commands) verbs.push_back(c.rfind("PORT ", 0) == 0 ? "PORT" : c);
  const std::string d = passive ? "PASV" : "PORT";
  // AUTH TLS comes before USER, so the credentials never travel in clear. PBSZ 0 and PROT P come
  // after the login and before the first transfer, so every data connection is protected.
  EXPECT_EQ(verbs, (std::vector<std::string>{"AUTH TLS", "USER alice", "PASS secret", "PBSZ 0", "PROT P", "TYPE I", d,
                                             "STOR data.bin", d, "STOR empty.bin", d, "NLST", "QUIT"}));
  EXPECT_EQ(normalized(client.peerFingerprint()), normalized(server.fingerprint()));
}

// The names become the ".../Passive" and ".../Active" test suffixes.
INSTANTIATE_TEST_SUITE_P(Modes, FtpClientTls, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST(FtpClientTlsTrust, UnknownCertificateIsRefusedWithItsFingerprint) {
  ensureCoreApplication();
  TlsFtpServer server;
  // Two trusted values, neither equal to the server's fingerprint: an empty string and 64 'A's,
  // the length of a SHA-256 hex digest without colons. Both must end in refusal.
  for (const std::string& trusted : {std::string(), std::string(64, 'A')}) {
    TFtpClient client;
    configureClient(client, server.port(), true);
    client.setUseTls(true);
    client.setTrustedFingerprint(trusted);
    FtpRecorder rec(client);
    EXPECT_FALSE(client.open());
    // The client reports a refused certificate as code 500, with a message that starts "500 TLS:
    // ".
    EXPECT_EQ(client.errorCode(), 500);
    EXPECT_EQ(client.errorMessage().rfind("500 TLS: ", 0), 0u) << client.errorMessage();
    EXPECT_FALSE(client.isConnected());
    // Even after refusal, the client keeps the presented fingerprint, so it can be shown or
    // compared.
    EXPECT_EQ(normalized(client.peerFingerprint()), normalized(server.fingerprint()));
    // Nothing of the login went over the unprotected connection.
    EXPECT_EQ(rec.commands, std::vector<std::string>{"AUTH TLS"});
  }
}

// No setUseTls here, so the client tries a plain login. The server only takes TLS, so open() fails
// with a 5xx code and a message mentioning SSL.
TEST(FtpClientTlsTrust, PlainLoginRefusedByServerThatDemandsTls) {
  ensureCoreApplication();
  TlsFtpServer server;
  TFtpClient client;
  configureClient(client, server.port(), true);
  EXPECT_FALSE(client.open());
  EXPECT_GE(client.errorCode(), 500);
  EXPECT_NE(client.errorMessage().find("SSL"), std::string::npos) << client.errorMessage();
}

}  // namespace
}  // namespace quarvel::test
