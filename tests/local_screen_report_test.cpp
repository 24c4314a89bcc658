// The built program, ended by a start-up error, repeats the local screen on
// stderr for the sysop; the screen's bytes must reach the terminal as glyphs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door_process.h"
#include "harness.h"

namespace {

/// Runs the program in `dir` with one argument and no console; returns its stderr and status.
std::string RunWithArgument(const std::string& dir, const std::string& argument, int& status) {
  std::vector<std::string> words = testing_support::ProgramWords(LORVO_BINARY);
  words.push_back(argument);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    setenv("LORVO_LOCAL", "none", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp(argv[0], argv.data());
    _exit(98);
  }
  close(pipe_fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  waitpid(pid, &status, 0);
  return out;
}

TEST(LocalScreenReport, ShowsScreenBytesAsGlyphs) {
  testing_support::TempDir dir;
  int status = 0;
  std::string err = RunWithArgument(dir.path(), "\x1b]2;owned\x07X.CFG", status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(err.find("Configuration file ( ←]2;OWNED•X.CFG ) not found!"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  EXPECT_EQ(err.find('\x07'), std::string::npos);
}

}  // namespace
