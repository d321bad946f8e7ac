/*
 * Runs the command-line tool through RunTool and checks the exit status, standard output and
 * standard error it hands back. Each call is a separate run, so a value set by one reaches the
 * next only through the settings file in the test's temporary folder. Status 0 means success, 1 a
 * file that could not be used, and 2 arguments that were rejected.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

using qxtest::RunTool;
using qxtest::ShellQuote;

// config get/set follow the store's rules on a real file.
TEST(Tool, ConfigGetAndSet) {
  qxtest::TTempDir dir;
  const std::string file = ShellQuote(dir.File("s.xml"));
  // The file does not exist yet, so the default is the answer and the run still succeeds.
  auto r = RunTool("config get " + file + " playback/audio --attr volume --default 100 --type int");
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, "{\"value\": 100}\n");
  r = RunTool("config set " + file + " playback/audio 42 --attr volume --type int");
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  r = RunTool("config get " + file + " playback/audio --attr volume --type int");
  EXPECT_EQ(r.Stdout, "{\"value\": 42}\n");
  // The stored 256 reads as false although it is nonzero; the default of 1 does not step in,
  // because the attribute exists.
  RunTool("config set " + file + " general/showin 256 --attr taskbar");
  r = RunTool("config get " + file + " general/showin --attr taskbar --type bool --default 1");
  EXPECT_EQ(r.Stdout, "{\"value\": false}\n");
  r = RunTool("config get " + file + " skin --attr file --default base");
  EXPECT_EQ(r.Stdout, "{\"value\": \"base\"}\n");
}

// time format/parse print the routines' results.
TEST(Tool, Time) {
  EXPECT_EQ(RunTool("time format 3723456 h:mm:ss").Stdout, "{\"text\": \"1:02:03\"}\n");
  // 1 minute, 30 seconds and a half: 60000 + 30000 + 500 = 90500.
  EXPECT_EQ(RunTool("time parse 1:30.5 --minutes-first").Stdout, "{\"ms\": 90500}\n");
  EXPECT_EQ(RunTool("time parse 90").Stdout, "{\"ms\": 0}\n");
}

// detect names each file's kind; an unreadable file gives status 1.
TEST(Tool, Detect) {
  qxtest::TTempDir dir;
  // The length 12 is needed because without it the string would end at the first zero byte, after
  // "RIFF".
  qxtest::WriteFile(dir.File("a.wav"), std::string("RIFF\0\0\0\0WAVE", 12));
  auto r = RunTool("detect " + ShellQuote(dir.File("a.wav")));
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_NE(r.Stdout.find("\"kind\": 2, \"name\": \"WAV\""), std::string::npos) << r.Stdout;
  r = RunTool("detect " + ShellQuote(dir.File("missing")));
  EXPECT_EQ(r.ExitStatus, 1);
  // Even on failure a result is printed, with kind 0.
  EXPECT_NE(r.Stdout.find("\"kind\": 0"), std::string::npos);
}

// Bad arguments: one line on stderr and status 2; --help explains and succeeds.
TEST(Tool, ArgumentErrorsAndHelp) {
  const char* bad[] = {"", "nosuchcommand", "config", "config get onlyfile", "config get f p --type float",
                       "time format abc m:ss", "time parse", "detect", "config get f p --bogus"};
  for (const char* args : bad) {
    const auto r = RunTool(args);
    EXPECT_EQ(r.ExitStatus, 2) << args;
    EXPECT_FALSE(r.Stderr.empty()) << args;
  }
  for (const char* command : {"config", "time", "detect"}) {
    const auto r = RunTool(std::string(command) + " --help");
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_NE(r.Stdout.find("usage:"), std::string::npos);
  }
}

// A malformed settings file is reported and never rewritten.
TEST(Tool, ConfigLeavesDamagedFileAlone) {
  qxtest::TTempDir dir;
  const std::string path = dir.File("s.xml");
  // The text breaks off inside a tag, so it cannot be parsed.
  qxtest::WriteFile(path, "<Quavix3.Configuration><a");
  const auto r = RunTool("config set " + ShellQuote(path) + " a b");
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(qxtest::ReadFile(path), "<Quavix3.Configuration><a");
}
