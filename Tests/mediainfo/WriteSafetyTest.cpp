#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "QXAVITag.h"
#include "QXID3Tag.h"
#include "QXOggTag.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using namespace qxtest;

namespace {

// One way of changing a file's tag to one of two texts.
struct TWriter {
  const char* Name;
  std::string Source;
  std::function<bool(const std::string& Path, const std::string& Text)> Write;
};

std::vector<TWriter> Writers() {
  const std::string mp3 =
      MadeFile("safe.mp3", std::string(kSine) + " ! lamemp3enc ! id3mux v2-version=4 ! filesink location=%s");
  const std::string ogg = MadeFile("safe.ogg", std::string(kSine) + " ! vorbisenc ! oggmux ! filesink location=%s");
  const std::string avi = MadeFile("safe.avi", "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120 ! "
                                               "avenc_mpeg4 ! avimux ! filesink location=%s");
  return {
      {"id3v2", mp3, [](const std::string& p, const std::string& t) {
         TQXID3v2Tag tag(p);
         tag.Title = t;
         tag.Comment = std::string(t.size() * 300, 'c');  // the large one rebuilds the file
         return tag.Write();
       }},
      {"id3v1", mp3, [](const std::string& p, const std::string& t) {
         TQXID3v1Tag tag(p);
         tag.Title = t;
         return tag.Write();
       }},
      {"vorbis", ogg, [](const std::string& p, const std::string& t) {
         TQXOggTag tag(p);
         tag.Title = t;
         tag.Comment = std::string(t.size() * 3000, 'c');  // the large one repaginates
         return tag.Write();
       }},
      {"avi", avi, [](const std::string& p, const std::string& t) {
         TQXAVITag tag(p);
         tag.Info[0] = t;
         return tag.Write();
       }},
  };
}

// Runs Work in a child process and returns its exit status (-signal when killed
// by one). After KillAfter, the child is killed with SIGKILL.
int InChild(const std::function<bool()>& work, std::chrono::microseconds killAfter = std::chrono::microseconds(0)) {
  const pid_t child = fork();
  if (child == 0) _exit(work() ? 0 : 1);
  if (killAfter.count() > 0) {
    std::this_thread::sleep_for(killAfter);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

size_t FilesIn(const std::string& folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

}  // namespace

// A writer killed at any moment leaves the file as it was before or as it is
// after a complete write: never a mixture.
TEST(WriteSafety, KilledWriterLeavesAWholeFile) {
  std::mt19937 random(7);
  for (const TWriter& writer : Writers()) {
    ASSERT_FALSE(writer.Source.empty()) << writer.Name;
    TTempDir dir;
    const std::string a = CopyTo(writer.Source, dir.Path(), "a");
    const std::string b = CopyTo(writer.Source, dir.Path(), "b");
    ASSERT_TRUE(writer.Write(a, "Short")) << writer.Name;
    ASSERT_TRUE(writer.Write(b, "A much longer title")) << writer.Name;
    const std::string versionA = ReadFile(a), versionB = ReadFile(b);
    const std::string path = CopyTo(a, dir.Path(), "target");
    int killed = 0;
    for (int round = 0; round < 12; ++round) {
      const std::string before = ReadFile(path);
      const std::string text = before == versionA ? "A much longer title" : "Short";
      const int status = InChild([&] { return writer.Write(path, text); },
                                 std::chrono::microseconds(std::uniform_int_distribution<int>(100, 20000)(random)));
      killed += status == -SIGKILL;
      const std::string after = ReadFile(path);
      EXPECT_TRUE(after == versionA || after == versionB) << writer.Name << " round " << round;
      if (status == 0) {
      EXPECT_NE(after, before) << writer.Name;
    }
    }
    RecordProperty(std::string(writer.Name) + "_killed", killed);
  }
}

// A write that fails half-way (the file size limit stands for a full disk)
// reports the failure, leaves the original byte-identical and no temporary file.
TEST(WriteSafety, FailedWriteLeavesOriginal) {
  for (const TWriter& writer : Writers()) {
    TTempDir dir;
    const std::string path = CopyTo(writer.Source, dir.Path(), "f");
    const std::string before = ReadFile(path);
    const int status = InChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      return writer.Write(path, "A much longer title");
    });
    EXPECT_EQ(status, 1) << writer.Name;
    EXPECT_EQ(ReadFile(path), before) << writer.Name;
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << writer.Name;
  }
}

// A file the user may not write is refused, whatever the folder allows.
TEST(WriteSafety, ReadOnlyFileRefused) {
  for (const TWriter& writer : Writers()) {
    TTempDir dir;
    const std::string path = CopyTo(writer.Source, dir.Path(), "r");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const std::string before = ReadFile(path);
    EXPECT_FALSE(writer.Write(path, "x")) << writer.Name;
    EXPECT_EQ(ReadFile(path), before) << writer.Name;
  }
}

// A write through a symbolic link changes the file it points to and keeps the link.
TEST(WriteSafety, SymbolicLinkKept) {
  for (const TWriter& writer : Writers()) {
    TTempDir dir;
    const std::string target = CopyTo(writer.Source, dir.Path(), "target");
    const std::string link = dir.File("link");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(writer.Write(link, "Through a link")) << writer.Name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << writer.Name;
    EXPECT_NE(ReadFile(target), ReadFile(writer.Source)) << writer.Name;
  }
}
