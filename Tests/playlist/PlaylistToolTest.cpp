// quavix3-tool playlist: read, convert and export through the command line.

#include <gtest/gtest.h>

#include "TestSupport.h"

using qxtest::RunTool;
using qxtest::ShellQuote;

// read prints the format, the current entry and the entries; unknown formats
// give a null format; a missing file fails with status 1, bad usage with 2.
TEST(PlaylistTool, ReadPrintsTheLoadedList) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("a.pls"), "[playlist]\nFile1=/x.mp3\nTitle1=X \"quoted\"\nLength1=3\n"
                                       "NumberOfEntries=1\nVersion=2\n");
  const auto result = RunTool("playlist read " + ShellQuote(dir.File("a.pls")));
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  EXPECT_EQ(result.Stdout,
            "{\"format\": \"PLS\", \"current\": -1, \"entries\": [{\"file\": \"/x.mp3\", \"caption\": \"X \\\"quoted\\\"\", "
            "\"length\": 3000}]}\n");

  qxtest::WriteFile(dir.File("b.txt"), "hello\n");
  EXPECT_EQ(RunTool("playlist read " + ShellQuote(dir.File("b.txt"))).Stdout,
            "{\"format\": null, \"current\": -1, \"entries\": []}\n");
  EXPECT_EQ(RunTool("playlist read " + ShellQuote(dir.File("none.m3u"))).ExitStatus, 1);
  EXPECT_EQ(RunTool("playlist read").ExitStatus, 2);
  EXPECT_EQ(RunTool("playlist frobnicate x").ExitStatus, 2);
}

// convert writes a native list that reads back the same; export goes through
// the template to the file with the template's extension.
TEST(PlaylistTool, ConvertAndExport) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("in.m3u"), "#EXTM3U\n#EXTINF:61,Ünïcode\n/m/ü.mp3\n");
  const auto converted = RunTool("playlist convert " + ShellQuote(dir.File("in.m3u")) + " " +
                                 ShellQuote(dir.File("out.q3l")));
  EXPECT_EQ(converted.ExitStatus, 0) << converted.Stderr;
  EXPECT_EQ(RunTool("playlist read " + ShellQuote(dir.File("out.q3l"))).Stdout,
            "{\"format\": \"Q3L\", \"current\": -1, \"entries\": [{\"file\": \"/m/ü.mp3\", \"caption\": \"Ünïcode\", "
            "\"length\": 61000}]}\n");

  qxtest::WriteFile(dir.File("csv.exp"), "[Information]\nName=CSV\nExtension=.csv\nTime Format=m:ss\n"
                                         "[formatting]\nfile,title,length\n{beginrepeat}\n"
                                         "{$FileFullName},{$FileTitle},{$FileLength}\n");
  const auto exported = RunTool("playlist export " + ShellQuote(dir.File("in.m3u")) + " " +
                                ShellQuote(dir.File("csv.exp")) + " " + ShellQuote(dir.File("list")));
  EXPECT_EQ(exported.ExitStatus, 0) << exported.Stderr;
  EXPECT_EQ(qxtest::ReadFile(dir.File("list.csv")), "file,title,length\r\n/m/ü.mp3,Ünïcode,1:01\r\n");
  EXPECT_EQ(RunTool("playlist export " + ShellQuote(dir.File("in.m3u")) + " " + ShellQuote(dir.File("none.exp")) +
                    " " + ShellQuote(dir.File("x")))
                .ExitStatus,
            1);
}
