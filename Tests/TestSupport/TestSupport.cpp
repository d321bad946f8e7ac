/*
 * Gives tests temporary folders, file access and shell commands with captured output. RunTool
 * quotes the tool's path and passes the line to RunCommand, which redirects both streams into
 * files in its own TTempDir and reads them back before that folder is removed.
 */
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qxtest {

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qxtest-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload reports failures without throwing, as a destructor must not throw.
  std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::File(std::string_view name) const { return FPath + "/" + std::string(name); }

bool WriteFile(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

TCommandResult RunCommand(const std::string& commandLine) {
  TTempDir dir;
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  const int status = std::system((commandLine + " >" + ShellQuote(out) + " 2>" + ShellQuote(err)).c_str());
  TCommandResult result;
  // -1 stands for a shell that did not exit normally or could not be started.
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Stdout = ReadFile(out);
  result.Stderr = ReadFile(err);
  return result;
}

TCommandResult RunTool(const std::string& arguments) {
  const char* tool = std::getenv("QX_TOOL");
  if (!tool || !*tool) throw std::runtime_error("QX_TOOL is not set (run the tests through ctest)");
  return RunCommand(ShellQuote(tool) + " " + arguments);
}

}  // namespace qxtest
