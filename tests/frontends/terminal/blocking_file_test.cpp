// The real program on a pseudo-terminal, with an article that is a link to a
// regular file whose read waits without end (the kernel's log, /proc/kmsg):
// the read does not hold the program, whose report follows at once, and
// Ctrl+C still ends it with the terminal put back as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/frontends/terminal/pty_child.h"

namespace {

const char* const kIssueFiles[] = {"input.txt", "news.gif"};
constexpr char kBlockingFile[] = "/proc/kmsg";

class BlockingFile : public testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    if (master_ >= 0) close(master_);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Reads the program's output until it holds text, for up to ms milliseconds.
  bool WaitOutput(const std::string& text, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return output_.find(text) != std::string::npos;
      output_.append(buf, size_t(n));
    }
    return true;
  }
  int WaitEnd(int ms) {
    int raw = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      WaitOutput("\x01never", 10);
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        ended_ = true;
        WaitOutput("\x01never", 50);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    return -1;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
  std::string slave_;
  termios before_{};
};

TEST_F(BlockingFile, AnArticleWhoseReadWouldWaitIsReportedAndCtrlCEndsTheProgram) {
  int probe = open(kBlockingFile, O_RDONLY | O_NONBLOCK);
  if (probe < 0)
    GTEST_SKIP() << kBlockingFile << " cannot be opened here (it needs the right to read the kernel's log)";
  close(probe);
  TempFolder issue;
  for (const char* name : kIssueFiles) issue.CopyIn(IssueFolder() + "/" + name, name);
  ASSERT_EQ(symlink(kBlockingFile, (issue.path() + "/array.txt").c_str()), 0);
  static std::string folder;
  folder = issue.path();
  pid_ = ForkOnPty(
      80, 25,
      [] {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);  // no probe of the character set: the picture in half blocks
        for (const char* name : {"COLORTERM", "TMUX", "STY"}) unsetenv(name);
        execl(BCNEWS_BINARY, BCNEWS_BINARY, folder.c_str(), static_cast<char*>(nullptr));
      },
      &master_, &slave_, &before_);
  ASSERT_GE(pid_, 0);
  ASSERT_TRUE(WaitOutput("\x1b[c")) << "no queries";
  Send("\x1b[?62;22c");
  ASSERT_TRUE(WaitOutput("\u2580")) << "no title picture";
  Send("x");
  ASSERT_TRUE(WaitOutput("PickList")) << "no menu";
  Send("\r");  // the first topic: array.txt, the link
  EXPECT_TRUE(WaitOutput("Path/File access error", 3000)) << "the read held the program";
  Send("\x03");
  EXPECT_EQ(WaitEnd(3000), 130) << "Ctrl+C did not end the program";
  ExpectModesAsBefore(slave_, before_);
  EXPECT_NE(output_.rfind("\x1b[?1049l"), std::string::npos) << "the alternate screen was not left";
}

}  // namespace
