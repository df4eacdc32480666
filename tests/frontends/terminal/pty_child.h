// Test support for the terminal tests: a child process on a pseudo-terminal
// of its own, as the program runs in a real terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Forks a child on a new pseudo-terminal of columns x rows: the child has it
// as its controlling terminal on standard input and output and runs body,
// which must end the child (_exit). Returns the child's pid, or -1; *master
// is the terminal's other side. Where asked for, *name receives the
// terminal's name and *modes its modes before the child starts.
inline pid_t ForkOnPty(int columns, int rows, const std::function<void()>& body, int* master,
                       std::string* name = nullptr, termios* modes = nullptr) {
  winsize ws{};
  ws.ws_col = uint16_t(columns);
  ws.ws_row = uint16_t(rows);
  int slave = -1;
  if (openpty(master, &slave, nullptr, nullptr, &ws) != 0) return -1;
  if (name) *name = ttyname(slave);
  if (modes) tcgetattr(slave, modes);
  pid_t pid = fork();
  if (pid == 0) {
    close(*master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    if (slave > 1) close(slave);
    body();
    _exit(127);
  }
  close(slave);
  return pid;
}

// The modes of the terminal named name, read once the child has ended, must
// be those it had before the child started.
inline void ExpectModesAsBefore(const std::string& name, const termios& before) {
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios after{};
  ASSERT_EQ(tcgetattr(fd, &after), 0);
  close(fd);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}
