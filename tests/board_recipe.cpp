#include "board_recipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "built_door.h"

namespace testing_support {

std::vector<std::string> FastClock() {
  std::vector<std::string> env;
  // At the start of a minute: a visit's minutes come out the same in every run.
  // Noon, so that no visit runs into the next day (see FastClockDate).
  for (const auto& [name, value] : DoorSettings({}, 10, "2026-12-21 12:00:00")) env.push_back(name + "=" + value);
#if defined(__SANITIZE_ADDRESS__)
  // A sanitized door keeps the run's sanitizer settings (DoorSettings has its ASAN_OPTIONS).
  if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
#endif
  return env;
}

std::string FastClockDate() { return *LORVO_FAKETIME_LIB == '\0' ? Today() : "12-21-2026"; }

DoorProcess::DoorProcess(const BoardStart& start) {
  int err_pipe[2] = {-1, -1};
  if (start.stderr_fd == BoardStart::kPipe && pipe2(err_pipe, O_CLOEXEC) != 0) return;
  // Everything the child needs is made before the fork: it may not allocate.
  std::vector<std::string> argv_text = ProgramWords(LORVO_BINARY);
  argv_text.insert(argv_text.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = start.env;
  for (const std::string& e : FastClock()) env_text.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* dir = start.dir.c_str();
  int wanted[3] = {start.stdin_fd, start.stdout_fd, start.stderr_fd == BoardStart::kPipe ? err_pipe[1] : start.stderr_fd};

  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir) != 0) _exit(120);
    if (start.controlling_terminal) setsid();
    int null = open("/dev/null", O_RDWR);
    // Above every descriptor the door gets, so that no dup2 below overwrites a source.
    int moved[3], inherited[8];
    for (int i = 0; i < 3; ++i) moved[i] = fcntl(wanted[i] >= 0 ? wanted[i] : null, F_DUPFD, 100);
    for (size_t i = 0; i < start.inherit.size() && i < 8; ++i) inherited[i] = fcntl(start.inherit[i].first, F_DUPFD, 100);
    for (int i = 0; i < 3; ++i) dup2(moved[i], i);
    for (size_t i = 0; i < start.inherit.size() && i < 8; ++i) dup2(inherited[i], start.inherit[i].second);
    if (start.controlling_terminal) ioctl(0, TIOCSCTTY, 0);
    for (int fd = 3; fd < 1024; ++fd) {
      bool keep = false;
      for (const auto& handed : start.inherit) keep = keep || handed.second == fd;
      if (!keep) close(fd);
    }
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signo : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) sigaction(signo, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  stderr_fd_ = err_pipe[0];
  if (stderr_fd_ >= 0) fcntl(stderr_fd_, F_SETFL, O_NONBLOCK);
}

}  // namespace testing_support
