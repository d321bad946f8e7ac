#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "UDebug.h"

using namespace qx;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct LogFixture : ::testing::Test {
  qxtest::TTempDir Dir;
  std::string File = Dir.File("debug.log");
  void SetUp() override { SetDebugLogFileName(File); }
  void TearDown() override { SetDebugLogFileName(""); }
};

}  // namespace

// The header's lines in order, framed by rules as long as the title; a second
// run appends a second header after the first run's exit line.
TEST_F(LogFixture, HeaderAndExitLinesAppend) {
  const TScreenInfo screen{1920, 1080, 24, 60, 2};
  DebugLogHeader(&screen);
  DebugLog("Initialize Main Window");
  DebugLogExit();
  DebugLogHeader();
  const auto lines = Lines(qxtest::ReadFile(File));
  ASSERT_GE(lines.size(), 20u);
  const std::string title = "Morvane Quavix3 (Night of the Reels) - Debug File";
  EXPECT_EQ(lines[0], std::string(title.size(), '-'));
  EXPECT_EQ(lines[1], title);
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[3].rfind("Starting: ", 0), 0u);
  EXPECT_EQ(lines[4].rfind("OS: ", 0), 0u);
  EXPECT_EQ(lines[5].rfind("GStreamer: ", 0), 0u);
  EXPECT_EQ(lines[6], "Screen Resolution: 1920x1080x24, 60Hz");
  EXPECT_EQ(lines[7], "Monitor Count: 2");
  EXPECT_EQ(lines[8], "CPU Caps:" + CPUCapsText(CPUCaps()));
  EXPECT_EQ(lines[9], "Initialize Main Window");
  EXPECT_EQ(lines[10].rfind("Exit: ", 0), 0u);
  EXPECT_EQ(lines[11], lines[0]);
}

// Entries from several threads are never torn or interleaved.
TEST_F(LogFixture, EntriesStayWholeAcrossThreads) {
  const std::string payload(3000, 'p');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) DebugLog("T" + std::to_string(t) + " " + payload);
    });
  for (auto& thread : threads) thread.join();
  const auto lines = Lines(qxtest::ReadFile(File));
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) EXPECT_EQ(line.size(), 3 + payload.size());
}

// Capability names come in table order, each with its leading blank, and the
// extended ones only when the processor reports them.
TEST(CPUCaps, TextFollowsTheTable) {
  TCPUCaps caps;
  caps.MMX = caps.SSE2 = caps.X64 = true;
  EXPECT_EQ(CPUCapsText(caps), " MMX SSE2 64");
  EXPECT_EQ(CPUCapsText(TCPUCaps{}), "");
}

// An unwritable log loses the entry and nothing else.
TEST(DebugLog, UnwritableLogIsSilent) {
  SetDebugLogFileName("/nonexistent/folder/debug.log");
  DebugLog("lost");
  SetDebugLogFileName("");
  SUCCEED();
}
