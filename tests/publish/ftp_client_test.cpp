// TFtpClient against real servers on 127.0.0.1: pyftpdlib for the normal session in
// passive and active mode, the scripted server for what real servers rarely do.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <random>

#include "core/file_util.h"
#include "ftp_test_servers.h"
#include "publish/ftp_client.h"

namespace quarvel::test {
namespace {

// A fixed seed makes the data repeatable. Every byte value occurs, including zero, CR and LF, so
// any text-mode change or truncation in transit shows up in the byte comparison.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// NLST lists names in the server's own order, so they are sorted before comparing.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Commands with the data connection command reduced to its verb (the port varies).
std::vector<std::string> commandVerbs(const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  // The rfind at position 0 is a prefix test. A PORT command carries the address and a varying
  // port, so only its verb is kept; PASV is already a bare verb.
  for (const auto& c : commands) out.push_back(c.rfind("PORT ", 0) == 0 ? "PORT" : c);
  return out;
}

// The parameter is true for passive and false for active mode. The instantiation below runs every
// session test once in each mode.
class FtpClientSession : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ensureCoreApplication(); }
  bool passive() const { return GetParam(); }
};

// The whole subset of FTP the publishing run uses, checked command by command and byte by byte.
TEST_P(FtpClientSession, FullSessionAgainstPyftpdlib) {
  PyFtpServer server;
  TempDir local;
  const std::string data = randomBytes(100000, 7);
  const std::string exact = randomBytes(3 * 1514, 8);
  writeFile(local.file("empty.bin"), "");
  writeFile(local.file("exact.bin"), exact);
  writeFile(local.file("data.bin"), data);

  TFtpClient client;
  // It points the client at the local server in the chosen mode, with the login that the expected
  // transcripts show.
  configureClient(client, server.port(), passive());
  // The recorder collects what the client reports: sent commands, display lines, progress counts,
  // finished requests with their codes, and connect and close events.
  FtpRecorder rec(client);

  ASSERT_TRUE(client.open()) << client.errorMessage();
  EXPECT_EQ(client.state(), FtpState::Ready);
  EXPECT_TRUE(client.isConnected());
  ASSERT_TRUE(client.binaryType());
  // makeDirectory takes its name from HostFileName, while changeDirectory uses HostDirName.
  client.setHostFileName("site");
  ASSERT_TRUE(client.makeDirectory());
  client.setHostDirName("site");
  ASSERT_TRUE(client.changeDirectory());
  for (const char* name : {"empty.bin", "exact.bin", "data.bin"}) {
    client.setLocalFileName(local.file(name));
    client.setHostFileName(name);
    // Progress entries pile up over all puts, so this index separates the reports of data.bin from
    // those of the files before it.
    const std::size_t before = rec.progress.size();
    ASSERT_TRUE(client.put()) << name << ": " << client.errorMessage();
    if (std::string(name) == "data.bin") {
      // 1514-byte blocks, each reported.
      const std::vector<std::int64_t> steps(rec.progress.begin() + static_cast<long>(before), rec.progress.end());
      // (100000 + 1513) / 1514 = 67 reports: 66 full blocks of 1514 bytes (99924) and a last one
      // of 76 bytes. The last step is therefore capped at 100000. The exact file, 3 * 1514 bytes,
      // needs no partial block, and the empty file sends none.
      ASSERT_EQ(steps.size(), (data.size() + 1513) / 1514);
      for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], std::min<std::int64_t>(static_cast<std::int64_t>((i + 1) * 1514), 100000));
    }
  }
  // An empty host name sends NLST with no argument, which lists the current directory into the
  // local file.
  client.setHostFileName("");
  client.setLocalFileName(local.file("names.txt"));
  ASSERT_TRUE(client.nameList()) << client.errorMessage();
  client.setHostFileName("exact.bin");
  ASSERT_TRUE(client.deleteFile());
  ASSERT_TRUE(client.upOneLevel());
  ASSERT_TRUE(client.quit());
  EXPECT_FALSE(client.isConnected());
  // Eleven requests finish: open, type, mkdir, cwd, three puts, name list, delete, up one level
  // and quit. The last report may still be queued when quit returns, so the loop pumps events
  // until all have arrived.
  pumpUntil([&] { return rec.done.size() == 11; }, 2000);

  const std::string dataCommand = passive() ? "PASV" : "PORT";
  // Login sends two commands but finishes one Open request. Each STOR and the NLST is preceded by
  // its own data command, PASV or PORT.
  EXPECT_EQ(commandVerbs(rec.commands),
            (std::vector<std::string>{"USER alice", "PASS secret", "TYPE I", "MKD site", "CWD site", dataCommand,
                                      "STOR empty.bin", dataCommand, "STOR exact.bin", dataCommand, "STOR data.bin",
                                      dataCommand, "NLST", "DELE exact.bin", "CDUP", "QUIT"}));
  if (!passive()) {
    // Index 5 is the first data command. In active mode it must give the loopback address that the
    // control connection uses.
    EXPECT_EQ(rec.commands[5].rfind("PORT 127,0,0,1,", 0), 0u) << rec.commands[5];
  }
  // Every command is displayed as sent.
  for (const auto& c : rec.commands)
    EXPECT_NE(std::find(rec.displays.begin(), rec.displays.end(), "> " + c), rec.displays.end()) << c;

  EXPECT_EQ(readFile(server.home() + "site/empty.bin"), "");
  const std::string arrived = readFile(server.home() + "site/data.bin");
  EXPECT_EQ(arrived.size(), data.size());
  // This is compared with == rather than EXPECT_EQ, so a mismatch does not print 100000 random
  // bytes.
  EXPECT_TRUE(arrived == data);
  // The names file below still lists exact.bin because NLST ran before DELE.
  EXPECT_FALSE(fileExists(server.home() + "site/exact.bin"));
  std::vector<std::string> names;
  ASSERT_TRUE(readTextLines(local.file("names.txt"), names));
  EXPECT_EQ(sorted(names), (std::vector<std::string>{"data.bin", "empty.bin", "exact.bin"}));
  // On loopback the 100000 bytes take well under a second, so the displayed duration rounds to 0
  // seconds.
  EXPECT_NE(std::find(rec.displays.begin(), rec.displays.end(), "! 100000 bytes received/sent in 0 seconds"),
            rec.displays.end());

  using R = FtpRequest;
  const std::vector<std::pair<FtpRequest, int>> expectedDone = {
      {R::Open, 0}, {R::Type, 0},     {R::MakeDirectory, 0}, {R::ChangeDirectory, 0}, {R::Put, 0}, {R::Put, 0},
      {R::Put, 0},  {R::NameList, 0}, {R::Delete, 0},        {R::UpOneLevel, 0},      {R::Quit, 0}};
  EXPECT_EQ(rec.done, expectedDone);
  EXPECT_EQ(static_cast<int>(R::Put), 17);
  // One connect and one close event span the whole session; the close comes from QUIT.
  EXPECT_EQ(rec.connectedEvents, 1);
  EXPECT_EQ(rec.closedEvents, 1);
  EXPECT_EQ(client.state(), FtpState::NotConnected);
}

// Refusals of a real server fail the one request with the server's code; the session goes on.
TEST_P(FtpClientSession, ServerRefusalsFailOnlyTheirRequest) {
  PyFtpServer server;
  // The folder exists beforehand, so MKD of it must fail while a later CWD into it succeeds.
  makeFolders(server.home() + "exists/");
  TempDir local;
  writeFile(local.file("a.txt"), "abc");

  TFtpClient client;
  configureClient(client, server.port(), passive());
  client.setPassWord("wrong");
  EXPECT_FALSE(client.open());
  EXPECT_EQ(client.errorCode(), 530);
  // The message begins with the server's own reply line, here a 530 line.
  EXPECT_EQ(client.errorMessage().rfind("530 ", 0), 0u) << client.errorMessage();

  // The client is reset with abort after the failed login, and the same object then logs in with
  // the right password.
  client.abort();
  client.setPassWord("secret");
  ASSERT_TRUE(client.open()) << client.errorMessage();
  client.setHostFileName("exists");
  EXPECT_FALSE(client.makeDirectory());
  EXPECT_EQ(client.errorCode(), 550);
  client.setHostDirName("missing");
  EXPECT_FALSE(client.changeDirectory());
  EXPECT_EQ(client.errorCode(), 550);
  client.setHostFileName("missing.txt");
  EXPECT_FALSE(client.deleteFile());
  EXPECT_EQ(client.errorCode(), 550);
  client.setLocalFileName(local.file("a.txt"));
  // A path into a missing folder makes STOR fail with 550. The CWD and put that follow on the same
  // session show that the session survived.
  client.setHostFileName("missing/a.txt");
  EXPECT_FALSE(client.put());
  EXPECT_EQ(client.errorCode(), 550);
  client.setHostDirName("exists");
  EXPECT_TRUE(client.changeDirectory()) << client.errorMessage();
  client.setHostFileName("a.txt");
  EXPECT_TRUE(client.put()) << client.errorMessage();
  EXPECT_EQ(readFile(server.home() + "exists/a.txt"), "abc");
}

// A progress handler stops the transfer; the control connection stays usable.
TEST_P(FtpClientSession, ProgressHandlerAbortsTransfer) {
  PyFtpServer server;
  TempDir local;
  writeFile(local.file("big.bin"), randomBytes(2000000, 3));
  TFtpClient client;
  configureClient(client, server.port(), passive());
  FtpRecorder rec(client);
  ASSERT_TRUE(client.open());
  // The recorder's progress handler asks for an abort once the count reaches three blocks. The
  // last reported count equals exactly that, so no block is reported after the request.
  rec.abortAtBytes = 3 * 1514;
  client.setLocalFileName(local.file("big.bin"));
  client.setHostFileName("big.bin");
  EXPECT_FALSE(client.put());
  EXPECT_NE(client.errorCode(), 0);
  EXPECT_EQ(rec.progress.back(), 3 * 1514);
  EXPECT_EQ(rec.displaysStartingWith("! Abort requested").size(), 1u);
  rec.abortAtBytes = -1;
  // A TYPE that succeeds after the aborted transfer shows that the control connection is still in
  // step with the server.
  EXPECT_TRUE(client.binaryType()) << client.errorMessage();
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpClientSession, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// ---- starting requests --------------------------------------------------------------

TEST(FtpClientRequests, ProblemsFoundWhenStarting) {
  ensureCoreApplication();
  // An empty script means the scripted server uses its default replies throughout.
  ScriptedFtpServer server("{}");
  TempDir local;
  TFtpClient client;
  configureClient(client, server.port(), true);

  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> start;
    std::string message;
  };
  // Before login, the async starters throw FtpError at once instead of sending anything. Each
  // request family has its own message.
  const std::vector<Case> offline = {
      {"cwd", [&] { client.setHostDirName("x"); }, [&] { client.changeDirectoryAsync(); }, "FTP component not connected"},
      {"put", [&] { client.setLocalFileName(local.file("x")); }, [&] { client.putAsync(); }, "STOR/APPE: not connected"},
      {"nlst", [] {}, [&] { client.nameListAsync(); }, "NLST: not connected"},
      {"quit", [] {}, [&] { client.quitAsync(); }, "FTP component not connected"},
  };
  for (const auto& c : offline) {
    c.prepare();
    try {
      c.start();
      ADD_FAILURE() << c.name << " started";
    } catch (const FtpError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }

  ASSERT_TRUE(client.open()) << client.errorMessage();
  // After login, the starters check their arguments. A name with CR LF is refused, so "a\r\nDELE
  // b" cannot turn into a second command on the control connection.
  const std::vector<Case> online = {
      {"open twice", [] {}, [&] { client.openAsync(); }, "FTP component already connected"},
      {"cwd without name", [&] { client.setHostDirName(""); }, [&] { client.changeDirectoryAsync(); }, "HostDirName emtpy"},
      {"put without file", [&] { client.setLocalFileName(""); }, [&] { client.putAsync(); }, "LocalFileName empty"},
      {"line break in name", [&] { client.setHostFileName("a\r\nDELE b"); }, [&] { client.makeDirectoryAsync(); },
       "Ungültiges Zeichen (Zeilenumbruch) im Namen"},
  };
  for (const auto& c : online) {
    c.prepare();
    try {
      c.start();
      ADD_FAILURE() << c.name << " started";
    } catch (const FtpError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  // The synchronous form turns them into false.
  client.setHostDirName("");
  EXPECT_FALSE(client.changeDirectory());
  EXPECT_EQ(client.errorMessage(), "HostDirName emtpy");

  // Busy with one request: the next one is refused.
  client.setHostDirName("x");
  // The async CWD leaves the client busy, so starting TYPE throws. The test then pumps events
  // until the CWD has finished and the state is Ready again.
  client.changeDirectoryAsync();
  try {
    client.typeAsync();
    ADD_FAILURE() << "second request started";
  } catch (const FtpError& e) {
    EXPECT_EQ(std::string(e.what()), "FTP component not ready");
  }
  EXPECT_TRUE(pumpUntil([&] { return client.state() == FtpState::Ready; }, 5000));

  // A local file that cannot be opened fails the put with 426, reported through the event loop.
  FtpRecorder rec(client);
  client.setLocalFileName(local.file("missing.bin"));
  client.setHostFileName("missing.bin");
  client.putAsync();
  // The code and message are set before putAsync returns, but the done report is posted through
  // the event loop, so it is still missing until events are pumped.
  EXPECT_EQ(client.errorCode(), 426);
  EXPECT_EQ(client.errorMessage(), "426 Unable to open local file " + local.file("missing.bin"));
  EXPECT_TRUE(rec.done.empty()) << "request done must be posted, not called";
  pumpUntil([&] { return !rec.done.empty(); }, 2000);
  EXPECT_EQ(rec.done, (std::vector<std::pair<FtpRequest, int>>{{FtpRequest::Put, 426}}));
  // No PASV or STOR was sent, so the local file is checked before any command goes out. No TYPE
  // appears either, because the typeAsync above was refused.
  EXPECT_EQ(server.transcript(), (std::vector<std::string>{"USER alice", "PASS secret", "CWD x"}));
}

TEST(FtpClientRequests, LoginDataMissing) {
  ensureCoreApplication();
  ScriptedFtpServer server("{}");
  // The first run clears the user name and the second clears the password. Each run uses a fresh
  // client and aborts it before the next.
  for (const bool noUser : {true, false}) {
    TFtpClient client;
    configureClient(client, server.port(), true);
    if (noUser) client.setUserName("");
    else client.setPassWord("");
    EXPECT_FALSE(client.open());
    EXPECT_EQ(client.errorMessage(), noUser ? "UserName emtpy" : "Password emtpy");
    client.abort();
  }
}

TEST(FtpClientRequests, ConnectFailures) {
  ensureCoreApplication();
  struct Case {
    const char* name;
    std::string host, port;
    std::string prefix, suffix;
  };
  // A port nobody listens on: take one and give it back.
  int closedPort = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    closedPort = probe.serverPort();
  }
  // All three fail with code 500. Only the start and end of the message are fixed, because the
  // text in between varies.
  const std::vector<Case> cases = {
      {"refused", "127.0.0.1", std::to_string(closedPort), "500 ", "(Winsock error #10061)"},
      {"unknown host", "no-such-host.invalid", "21", "500 ", "(Winsock error #11001)"},
      {"unknown service", "127.0.0.1", "no-such-service", "500 Port: ", "\"no-such-service\""},
  };
  for (const auto& c : cases) {
    TFtpClient client;
    client.setHostName(c.host);
    client.setPort(c.port);
    client.setUserName("alice");
    client.setPassWord("secret");
    client.setTimeout(20);
    EXPECT_FALSE(client.open()) << c.name;
    EXPECT_EQ(client.errorCode(), 500) << c.name;
    const std::string& m = client.errorMessage();
    EXPECT_EQ(m.rfind(c.prefix, 0), 0u) << c.name << ": " << m;
    // The size check comes first, so compare never starts before the beginning of a message
    // shorter than the suffix.
    EXPECT_TRUE(m.size() >= c.suffix.size() && m.compare(m.size() - c.suffix.size(), c.suffix.size(), c.suffix) == 0)
        << c.name << ": " << m;
    // A failed connect leaves the client Ready, so another request can be started on it.
    EXPECT_EQ(client.state(), FtpState::Ready) << c.name;
  }
}

// ---- scripted misbehaviour ----------------------------------------------------------

// Replies that are well-formed but unusual: each case is a script and what must follow.
TEST(FtpClientQuirks, UnusualButValidReplies) {
  ensureCoreApplication();
  struct Case {
    const char* name;
    std::string script;
    // Every case below leaves this at true; the test with the option off follows further down.
    bool lineFeedOnly = true;  // the client's option
  };
  // Each script changes one thing about how the server talks. The same session must still succeed
  // and produce the same transcript.
  const std::vector<Case> cases = {
      {"multi-line greeting", R"({"greeting": ["220-Welcome", "220-to the test", "123 inside the text", "220 Ready"]})"},
      {"byte by byte", R"({"chunk": 1, "chunk_ms": 1, "replies": {"CWD": ["250-Directory", " changed", "250 ok"]}})"},
      {"line feed only", R"({"line_end": "\n", "chunk": 3, "chunk_ms": 1})"},
      {"foreign address in 227", R"({"pasv_address": "10.255.1.2"})"},
      {"names and replies in one piece", R"({"nlst_bundle": true, "nlst_names": ["a.txt", "b.txt"]})"},
  };
  for (const auto& c : cases) {
    ScriptedFtpServer server(c.script);
    TempDir local;
    writeFile(local.file("up.bin"), randomBytes(5000, 1));
    TFtpClient client;
    configureClient(client, server.port(), true);
    client.setAcceptBareLineFeed(c.lineFeedOnly);
    FtpRecorder rec(client);
    ASSERT_TRUE(client.open()) << c.name << ": " << client.errorMessage();
    EXPECT_EQ(rec.connectedEvents, 1) << c.name;
    client.setHostDirName("shop");
    EXPECT_TRUE(client.changeDirectory()) << c.name << ": " << client.errorMessage();
    client.setLocalFileName(local.file("up.bin"));
    client.setHostFileName("up.bin");
    EXPECT_TRUE(client.put()) << c.name << ": " << client.errorMessage();
    client.setHostFileName("");
    client.setLocalFileName(local.file("names"));
    EXPECT_TRUE(client.nameList()) << c.name << ": " << client.errorMessage();
    EXPECT_TRUE(client.quit()) << c.name;
    EXPECT_EQ(readFile(server.store() + "up.bin"), readFile(local.file("up.bin"))) << c.name;
    EXPECT_EQ(server.transcript(), (std::vector<std::string>{"USER alice", "PASS secret", "CWD shop", "PASV",
                                                             "STOR up.bin", "PASV", "NLST", "QUIT"}))
        << c.name;
    if (std::string(c.name) == "multi-line greeting") {
      // The greeting line "123 inside the text" does not end the reply, because it lacks the 220
      // code. The ten replies are USER, PASS, CWD, PASV, STOR with two, PASV, NLST with two, and
      // QUIT.
      EXPECT_EQ(rec.displaysStartingWith("< ").size(), 4u + 10u);  // 4 greeting lines, 10 replies
    }
    if (std::string(c.name) == "names and replies in one piece") {
      // The names arrive in the same piece as the reply lines, yet they are saved apart from them,
      // each ending in CR LF.
      EXPECT_EQ(readFile(local.file("names")), "a.txt\r\nb.txt\r\n");
    }
  }
}

TEST(FtpClientQuirks, UserAnsweredWith230LogsInWithoutPass) {
  ensureCoreApplication();
  // When USER is answered with 230 the login is complete, and the transcript shows that no PASS
  // follows.
  ScriptedFtpServer server(R"({"replies": {"USER": ["230 Logged in."]}})");
  TFtpClient client;
  configureClient(client, server.port(), false);
  ASSERT_TRUE(client.open()) << client.errorMessage();
  EXPECT_TRUE(client.quit());
  EXPECT_EQ(server.transcript(), (std::vector<std::string>{"USER alice", "QUIT"}));
}

// Codes the client does not accept fail the request with that code and the reply line.
TEST(FtpClientQuirks, UnexpectedCodes) {
  ensureCoreApplication();
  struct Case {
    const char* name;
    std::string script;
    std::function<bool(TFtpClient&)> request;
    int code;
    std::string shown;  // a "! " line the client must show, if any
  };
  TempDir local;
  writeFile(local.file("f.bin"), randomBytes(4000, 2));
  const auto put = [&](TFtpClient& c) {
    c.setLocalFileName(local.file("f.bin"));
    c.setHostFileName("f.bin");
    return c.put();
  };
  // A null request marks the greeting case: there the open itself must fail, and the session is
  // not expected to survive.
  const std::vector<Case> cases = {
      {"greeting refused", R"({"greeting": ["421 Too many users"]})", nullptr, 421, ""},
      {"type", R"({"replies": {"TYPE": ["500 Unknown type"]}})", [](TFtpClient& c) { return c.binaryType(); }, 500, ""},
      {"mkd exists", R"({"replies": {"MKD": ["550 Directory exists"]}})",
       [](TFtpClient& c) {
         c.setHostFileName("d");
         return c.makeDirectory();
       },
       550, ""},
      {"mkd answered like cwd", R"({"replies": {"MKD": ["250 ok"]}})",
       [](TFtpClient& c) {
         c.setHostFileName("d");
         return c.makeDirectory();
       },
       250, ""},
      {"pasv refused", R"({"replies": {"PASV": ["502 No passive mode"]}})", put, 502, ""},
      {"stor refused", R"({"replies": {"STOR": ["553 Not allowed"]}})", put, 553, ""},
      {"stor failed at the end", R"({"stor_final": "451 Local error"})", put, 451, "! STOR Failed"},
      {"pasv unreadable", R"({"replies": {"PASV": ["227 Entering Passive Mode"]}})", put, 550, ""},
  };
  for (const auto& c : cases) {
    ScriptedFtpServer server(c.script);
    TFtpClient client;
    configureClient(client, server.port(), true);
    FtpRecorder rec(client);
    if (!c.request) {
      EXPECT_FALSE(client.open()) << c.name;
      EXPECT_EQ(client.errorCode(), c.code) << c.name;
      EXPECT_FALSE(client.isConnected()) << c.name;
      continue;
    }
    ASSERT_TRUE(client.open()) << c.name;
    EXPECT_FALSE(c.request(client)) << c.name;
    EXPECT_EQ(client.errorCode(), c.code) << c.name;
    // 550 is skipped here because the unreadable 227 case gets the client's own message, which
    // does not start with the code.
    if (c.code != 550) {
      EXPECT_EQ(client.errorMessage().substr(0, 3), std::to_string(c.code)) << c.name;
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(rec.displaysStartingWith(c.shown).size(), 1u) << c.name;
    }
    // The session survives.
    EXPECT_TRUE(client.isConnected()) << c.name;
    // After every refusal a CWD on the same session must still succeed.
    client.setHostDirName("after");
    EXPECT_TRUE(client.changeDirectory()) << c.name << ": " << client.errorMessage();
  }
}

TEST(FtpClientQuirks, CdupAnsweredWith200AsRfc959Says) {
  ensureCoreApplication();
  ScriptedFtpServer server(R"({"replies": {"CDUP": ["200 CDUP ok"]}})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  ASSERT_TRUE(client.open());
  // CDUP is accepted with a 200 reply as well.
  EXPECT_TRUE(client.upOneLevel()) << client.errorMessage();
}

// ---- time-outs, hang-ups, abort -----------------------------------------------------

TEST(FtpClientFailures, ServerThatNeverAnswersTimesOut) {
  ensureCoreApplication();
  // The script never answers CWD, so only the client's timer can end the request.
  ScriptedFtpServer server(R"({"silent": ["CWD"]})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  FtpRecorder rec(client);
  ASSERT_TRUE(client.open());
  client.setTimeoutMilliseconds(600);
  client.setHostDirName("x");
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(client.changeDirectory());
  // The limit is 600 ms. The lower bound leaves 50 ms for timer inaccuracy, and the upper bound
  // shows the request did not hang.
  EXPECT_GE(clock.elapsed(), 550);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(client.errorCode(), 426);
  EXPECT_EQ(client.errorMessage(), "426 Timeout");
  EXPECT_EQ(client.state(), FtpState::Ready);
  // The timeout closes the connection and sends one close event, but the state returns to Ready so
  // the client can open again.
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(rec.closedEvents, 1);
}

// The limit is for inactivity: a slow but steady reply does not time out.
TEST(FtpClientFailures, SlowReplyWithinTheInactivityLimit) {
  ensureCoreApplication();
  // About 60 pieces 25 ms apart: 1.5 s in all, never more than a few ms of silence.
  ScriptedFtpServer server(
      R"({"chunk": 2, "chunk_ms": 25, "replies": {"CWD": ["250-One", "250-Two", "250-Three", "250-Four", "250-Five", "250 Done"]}})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  ASSERT_TRUE(client.open());
  // 700 ms is shorter than the whole reply but far longer than any gap between pieces, so the
  // request must not time out.
  client.setTimeoutMilliseconds(700);
  client.setHostDirName("x");
  EXPECT_TRUE(client.changeDirectory()) << client.errorMessage();
}

TEST(FtpClientFailures, OptionOffWaitsForCarriageReturn) {
  ensureCoreApplication();
  ScriptedFtpServer server(R"({"line_end": "\n"})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  // With the option off, a reply ending only in LF never completes a line. Even the greeting is
  // never read, so open times out.
  client.setAcceptBareLineFeed(false);
  client.setTimeoutMilliseconds(600);
  EXPECT_FALSE(client.open());
  EXPECT_EQ(client.errorMessage(), "426 Timeout");
}

TEST(FtpClientFailures, ServerHangsUpDuringTransfer) {
  ensureCoreApplication();
  TempDir local;
  // 16 << 20 is 16777216 bytes, enough that the put is still running when the scripted hang-up
  // happens.
  writeFile(local.file("big.bin"), randomBytes(16 << 20, 4));
  struct Case {
    const char* name;
    std::string script;
    bool stillConnected;
    std::string shown;
  };
  const std::vector<Case> cases = {
      // Control and data connection gone: the request fails, the session is closed.
      {"control connection", R"({"stor_hangup": 20000})", false, ""},
      // Data connection cut but 226 claimed: the file is incomplete, so it is a failure.
      {"data connection", R"({"stor_data_hangup": 20000})", true, "! Error #"},
  };
  for (const auto& c : cases)
    for (const bool passive : {true, false}) {
      ScriptedFtpServer server(c.script);
      TFtpClient client;
      configureClient(client, server.port(), passive);
      FtpRecorder rec(client);
      ASSERT_TRUE(client.open());
      client.setLocalFileName(local.file("big.bin"));
      client.setHostFileName("big.bin");
      EXPECT_FALSE(client.put()) << c.name;
      EXPECT_EQ(client.errorCode(), 426) << c.name << ": " << client.errorMessage();
      // Only losing the control connection ends the session and sends a close event. A cut data
      // connection leaves the session open.
      EXPECT_EQ(client.isConnected(), c.stillConnected) << c.name;
      EXPECT_EQ(rec.closedEvents, c.stillConnected ? 0 : 1) << c.name;
      if (!c.shown.empty()) {
        EXPECT_FALSE(rec.displaysStartingWith(c.shown).empty()) << c.name;
      }
      if (!c.stillConnected) {
        // A new session can be opened on the same client.
        EXPECT_TRUE(client.open()) << c.name << ": " << client.errorMessage();
      }
    }
}

TEST(FtpClientFailures, StalledTransferTimesOutAndAbortIsImmediate) {
  ensureCoreApplication();
  TempDir local;
  writeFile(local.file("big.bin"), randomBytes(16 << 20, 5));
  // The script stops taking data part way through the upload. With the 700 ms limit the put times
  // out, and the progress entries show that some data went out first.
  ScriptedFtpServer server(R"({"stor_stall": 10000})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  FtpRecorder rec(client);
  ASSERT_TRUE(client.open());
  client.setTimeoutMilliseconds(700);
  client.setLocalFileName(local.file("big.bin"));
  client.setHostFileName("big.bin");
  EXPECT_FALSE(client.put());
  EXPECT_EQ(client.errorMessage(), "426 Timeout");
  EXPECT_FALSE(rec.progress.empty());

  // Abort from outside while a put runs asynchronously.
  ASSERT_TRUE(client.open());
  rec.done.clear();
  client.putAsync();
  pumpUntil([&] { return rec.progress.size() > 10; }, 3000);
  // abort takes effect at once: the client is Ready and disconnected before returning. The put's
  // done report, with 426, arrives later through the event loop.
  client.abort();
  EXPECT_EQ(client.state(), FtpState::Ready);
  EXPECT_FALSE(client.isConnected());
  pumpUntil([&] { return rec.done.size() == 2; }, 2000);
  EXPECT_EQ(rec.done.back(), std::make_pair(FtpRequest::Put, 426));
}

// The publishing run's watchdog: a timer fires inside a waiting put, aborts, logs in again
// and goes on; the interrupted put then returns false and the new session is usable.
TEST(FtpClientFailures, RecoveryFromATimerInsideAWaitingPut) {
  ensureCoreApplication();
  TempDir local;
  writeFile(local.file("big.bin"), randomBytes(16 << 20, 6));
  ScriptedFtpServer server(R"({"stor_stall": 10000})");
  TFtpClient client;
  configureClient(client, server.port(), true);
  FtpRecorder rec(client);
  ASSERT_TRUE(client.open());
  bool reconnected = false, typed = false;
  // The timer fires while put waits inside its blocking call. The handler aborts, logs in again
  // and sets binary type from within that wait, and only then does the outer put return false.
  QTimer::singleShot(400, [&] {
    client.abort();
    reconnected = client.open();
    typed = client.binaryType();
  });
  client.setLocalFileName(local.file("big.bin"));
  client.setHostFileName("big.bin");
  EXPECT_FALSE(client.put());
  EXPECT_TRUE(reconnected);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(client.isConnected());
  EXPECT_EQ(client.state(), FtpState::Ready);
  EXPECT_EQ(rec.connectedEvents, 2);
  // The second login follows the STOR directly, with no QUIT in between, because abort drops the
  // connection instead of closing it politely.
  EXPECT_EQ(server.transcript(), (std::vector<std::string>{"USER alice", "PASS secret", "PASV", "STOR big.bin",
                                                           "USER alice", "PASS secret", "TYPE I"}));
}

TEST(FtpClientFailures, ExceptionInEventHandlerBecomesBackgroundError) {
  ensureCoreApplication();
  for (const bool allowClose : {false, true}) {
    ScriptedFtpServer server("{}");
    TFtpClient client;
    configureClient(client, server.port(), true);
    std::vector<std::string> errors;
    // The display handler throws only for the TYPE line. The exception must not escape binaryType;
    // it goes to the background error handler instead.
    client.events().display = [](const std::string& text) {
      if (text == "> TYPE I") throw std::runtime_error("Anzeige kaputt");
    };
    client.events().backgroundError = [&](const std::string& message, bool& canClose) {
      errors.push_back(message);
      // canClose decides the outcome. When it is true, the client closes the session and the TYPE
      // request fails. When it is false, the session stays open and TYPE succeeds.
      canClose = allowClose;
    };
    ASSERT_TRUE(client.open());
    const bool typed = client.binaryType();
    // The condition is never true, so this just pumps events for 100 ms to let posted reports
    // arrive.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(errors, std::vector<std::string>{"Anzeige kaputt"});
    EXPECT_EQ(client.isConnected(), !allowClose);
    EXPECT_EQ(typed, !allowClose);
  }
}

}  // namespace
}  // namespace quarvel::test
