#include <gtest/gtest.h>

#include "QXFiles.h"
#include "TestSupport.h"

using namespace qx;
using qxtest::ReadFile;
using qxtest::TTempDir;
using qxtest::WriteFile;

// Byte access: short reads at the end succeed and leave the rest of the buffer;
// a seek past the end fails and so do the reads after it.
TEST(Files, ByteAccess) {
  TTempDir dir;
  const std::string path = dir.File("a.bin");
  WriteFile(path, "0123456789");
  TQXFile file(path, false, fmReadWriteDenyWrite);
  ASSERT_TRUE(file.Opened());
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_TRUE(file.Seek(7));
  EXPECT_TRUE(file.Read(buffer, 8));
  EXPECT_EQ(file.BytesMoved(), 3u);
  EXPECT_EQ(std::string(buffer, 8), "789xxxxx");
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(file.Seek(11));
  EXPECT_NE(file.LastError(), 0);
  EXPECT_FALSE(file.Read(buffer, 1));
  ASSERT_TRUE(file.Seek(4));
  EXPECT_TRUE(file.Write("ab", 2));
  EXPECT_TRUE(file.Truncate());
  EXPECT_EQ(file.Size(), 6);
  EXPECT_EQ(ReadFile(path), "0123ab");
}

// Reads are served from a buffer of the file: runs that cross its edges, jump
// back and forth, or follow a write to bytes already buffered must all read
// what the file holds.
TEST(Files, BufferedReadsMatchTheFile) {
  TTempDir dir;
  const std::string path = dir.File("big.bin");
  std::string bytes(40000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  WriteFile(path, bytes);
  TQXFile file(path, false, fmReadWriteDenyWrite);
  ASSERT_TRUE(file.Opened());
  struct TRun {
    int64_t At;
    size_t Count;
  };
  for (const TRun run : {TRun{0, 10}, TRun{16380, 10}, TRun{5, 40000}, TRun{39990, 10}, TRun{100, 33000}, TRun{0, 1}}) {
    std::string got(run.Count, 'x');
    ASSERT_TRUE(file.Seek(run.At));
    ASSERT_TRUE(file.Read(got.data(), run.Count));
    const std::string want = bytes.substr(static_cast<size_t>(run.At), run.Count);
    EXPECT_EQ(file.BytesMoved(), want.size()) << run.At;
    EXPECT_EQ(got.substr(0, want.size()), want) << run.At;
    EXPECT_EQ(file.Position(), run.At + static_cast<int64_t>(want.size()));
  }
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Write("AB", 2));
  ASSERT_TRUE(file.Seek(0));
  char head[5] = {};
  ASSERT_TRUE(file.Read(head, 5));
  EXPECT_EQ(std::string(head, 5), bytes.substr(0, 2) + "AB" + bytes.substr(4, 1));
  ASSERT_TRUE(file.Seek(40000));
  EXPECT_TRUE(file.Write("Z", 1));
  EXPECT_EQ(file.Size(), 40001);
  EXPECT_EQ(ReadFile(path).size(), 40001u);
}

// Objects that did not open answer false or 0 to everything.
TEST(Files, NotOpenedDoesNothing) {
  TQXFile missing("/nonexistent/x", false, fmReadShareAll);
  char c;
  EXPECT_FALSE(missing.Opened());
  EXPECT_FALSE(missing.Read(&c, 1));
  EXPECT_FALSE(missing.Write(&c, 1));
  EXPECT_FALSE(missing.Seek(0));
  EXPECT_EQ(missing.Size(), 0);
  EXPECT_EQ(missing.Position(), 0);
  EXPECT_FALSE(missing.Eof());
  TQXFile empty("", false, fmReadShareAll);
  EXPECT_FALSE(empty.Opened());
  TQXTextFile noName("", false, fmReadShareAll);
  std::string line;
  EXPECT_FALSE(noName.ReadLine(line));
  EXPECT_FALSE(noName.Eof());
}

// Text files: lines end at LF, CR LF or a lone CR (also where a CR LF straddles
// two reads); a missing file is created empty; writing appends unless asked to
// overwrite.
TEST(Files, TextLines) {
  TTempDir dir;
  const std::string path = dir.File("a.txt");
  WriteFile(path, "one\r\ntwo\n\nthree\rx\nlast");
  {
    TQXTextFile file(path, false, fmReadShareAll);
    std::string line;
    std::vector<std::string> lines;
    while (file.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three", "x", "last"}));
    EXPECT_TRUE(file.Eof());
  }
  {
    const std::string first(65535, 'a');
    WriteFile(dir.File("long.txt"), first + "\r\nb\r");
    TQXTextFile file(dir.File("long.txt"), false, fmReadShareAll);
    std::string line;
    std::vector<std::string> lines;
    while (file.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{first, "b"}));
  }
  {
    TQXTextFile missing(dir.File("new.txt"), false, fmReadShareAll);
    std::string line;
    EXPECT_TRUE(missing.Opened());
    EXPECT_FALSE(missing.ReadLine(line));
    EXPECT_EQ(ReadFile(dir.File("new.txt")), "");
  }
  { TQXTextFile append(path, false, fmWriteDenyWrite); EXPECT_TRUE(append.WriteLine("more")); }
  EXPECT_EQ(ReadFile(path), "one\r\ntwo\n\nthree\rx\nlastmore\r\n");
  { TQXTextFile replace(path, true, fmWriteDenyWrite); EXPECT_TRUE(replace.WriteLine("only")); }
  EXPECT_EQ(ReadFile(path), "only\r\n");
}
