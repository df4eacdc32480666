// The program loads the window front-end from its module only for --window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

std::string ModulePath() {
  std::string binary = BCNEWS_BINARY;
  return binary.substr(0, binary.find_last_of('/') + 1) + "bcnews-window.so";
}

TEST(WindowModule, TheProgramOpensTheWindowFromItsModuleAndASignalEndsItAsItWould) {
  if (!std::filesystem::exists(ModulePath())) GTEST_SKIP() << "built without the window front-end";
  for (int sig : {SIGTERM, SIGINT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    TempFolder folder;
    std::string errPath = folder.path() + "/.stderr";
    pid_t child = fork();
    if (child == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      execl(BCNEWS_BINARY, BCNEWS_BINARY, "--window", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The title picture waits for a key; the signal ends the program as it
    // would any other, not as a request to close the window (status 0).
    usleep(700'000);
    kill(child, sig);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    std::string err = folder.Read(".stderr");
    if (err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
    ASSERT_TRUE(WIFSIGNALED(raw)) << "exit status " << WEXITSTATUS(raw) << ": " << err;
    EXPECT_EQ(WTERMSIG(raw), sig);
    EXPECT_EQ(err, "");
  }
}

}  // namespace
