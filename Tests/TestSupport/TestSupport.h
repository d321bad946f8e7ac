#pragma once
// Helpers shared by the test programs: temporary folders, whole-file reads and
// writes, running the command-line tool.

#include <string>
#include <string_view>

namespace qxtest {

// A fresh folder under $TMPDIR, removed with everything in it on destruction.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  // Path() + "/" + Name.
  std::string File(std::string_view Name) const;

 private:
  std::string FPath;
};

// Sanitizer builds give every allocation a full stack walk (for leak stacks
// that reach past libraries built without frame pointers), which makes
// allocation-heavy code up to a hundred times slower: limits on how long the
// product takes hold only in the other builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTimingHolds = false;
#else
constexpr bool kTimingHolds = true;
#endif

bool WriteFile(const std::string& Path, std::string_view Data);
std::string ReadFile(const std::string& Path);  // "" when unreadable

struct TCommandResult {
  int ExitStatus = -1;
  std::string Stdout;
  std::string Stderr;
};

// Runs a shell command line, capturing both outputs.
TCommandResult RunCommand(const std::string& CommandLine);
// Runs quavix3-tool (path from $QX_TOOL) with Arguments already quoted.
TCommandResult RunTool(const std::string& Arguments);
// Single-quotes Text for the shell.
std::string ShellQuote(std::string_view Text);

}  // namespace qxtest
