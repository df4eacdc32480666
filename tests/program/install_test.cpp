// The installed program: an install into a temporary prefix, the installed
// program run on the installed sample issue and finding its window module,
// the manual page as man renders it, and the Debian package made by CPack.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command with its output into the folder's file; true when it ends with 0.
bool RunShell(const TempFolder& folder, const std::string& command, const std::string& output) {
  return std::system((command + " >" + ShellQuote(folder.path() + "/" + output) + " 2>&1").c_str()) == 0;
}

TEST(Install, TheInstalledProgramReadsTheInstalledIssueAndFindsItsModule) {
  TempFolder prefix, here;
  ASSERT_TRUE(RunShell(here,
                       ShellQuote(BCNEWS_CMAKE) + " --install " + ShellQuote(BCNEWS_BUILD_DIR) + " --prefix " +
                           ShellQuote(prefix.path()),
                       "install.log"))
      << here.Read("install.log");
  const std::string program = prefix.path() + "/bin/bcnews";
  ASSERT_TRUE(std::filesystem::exists(program));
  EXPECT_TRUE(prefix.Exists("share/man/man1/bcnews.1"));
  RunResult run = RunHeadless(here, "x Enter snap:a Esc Esc", {prefix.path() + "/share/bcnews/issue"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The installed program itself, from a folder outside the build tree.
  std::string cmd = "cd " + ShellQuote(here.path()) + " && " + ShellQuote(program) + " " +
                    ShellQuote(prefix.path() + "/share/bcnews/issue") +
                    " --headless --keys 'x Down Enter snap:b Esc Esc' --snap-dir .";
  ASSERT_TRUE(RunShell(here, cmd, "run.log")) << here.Read("run.log");
  Snapshot b = ReadSnapshot(here, "b");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.Text(3, 24, 27), "INPUT  (BACK TO THE BASICS)");
  EXPECT_TRUE(RunShell(here, ShellQuote(program) + " --version", "version")) << here.Read("version");

  std::string binary = BCNEWS_BINARY;
  if (!std::filesystem::exists(binary.substr(0, binary.find_last_of('/') + 1) + "bcnews-window.so")) return;
  // The window module is found where it was installed: the window stays open.
  pid_t child = fork();
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    int quiet = open("/dev/null", O_WRONLY),
        err = open((here.path() + "/window.err").c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(quiet, 1);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(700'000);
  int raw = 0;
  bool ended = waitpid(child, &raw, WNOHANG) == child;
  if (!ended) kill(child, SIGKILL), waitpid(child, &raw, 0);
  const std::string err = here.Read("window.err");
  if (ended && err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
  EXPECT_FALSE(ended) << "the installed program ended: no window: " << err;
}

TEST(Install, TheManualPageRendersWithoutWarnings) {
  if (!Have("man")) GTEST_SKIP() << "man is not installed";
  TempFolder here;
  const std::string page = std::string(BCNEWS_SOURCE_DIR) + "/docs/bcnews.1";
  ASSERT_TRUE(std::system(("MANWIDTH=80 man --warnings -E UTF-8 -l " + ShellQuote(page) + " >" +
                           ShellQuote(here.path() + "/out") + " 2>" + ShellQuote(here.path() + "/err"))
                              .c_str()) == 0)
      << here.Read("err");
  EXPECT_EQ(here.Read("err"), "");
  const std::string out = here.Read("out");
  for (const char* section : {"SYNOPSIS", "OPTIONS", "KEYS", "EXIT STATUS", "ENVIRONMENT", "FILES", "COLORTERM"})
    EXPECT_NE(out.find(section), std::string::npos) << section;
}

TEST(Install, TheDebianPackageDeclaresItsDependencies) {
  if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-dev is not installed";
  if (!Have("file")) GTEST_SKIP() << "file is not installed (CPack finds the libraries with it)";
  TempFolder here;
  ASSERT_TRUE(RunShell(here,
                       "cd " + ShellQuote(here.path()) + " && " + ShellQuote(BCNEWS_CPACK) + " -G DEB --config " +
                           ShellQuote(std::string(BCNEWS_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                           ShellQuote(here.path()),
                       "cpack.log"))
      << here.Read("cpack.log");
  std::string deb;
  for (const auto& e : std::filesystem::directory_iterator(here.path()))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << here.Read("cpack.log");
  ASSERT_TRUE(RunShell(here, "dpkg-deb -f " + ShellQuote(deb) + " Package Depends Recommends", "fields"));
  ASSERT_TRUE(RunShell(here, "dpkg-deb -c " + ShellQuote(deb), "contents"));
  const std::string fields = here.Read("fields"), contents = here.Read("contents");
  EXPECT_NE(fields.find("Package: bcnews"), std::string::npos) << fields;
  EXPECT_NE(fields.find("libc6"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Recommends: fonts-pc"), std::string::npos) << fields;
#if BCNEWS_HAVE_LIBARCHIVE
  EXPECT_NE(fields.find("libarchive13"), std::string::npos) << fields;
#endif
  // Opened when first needed, not linked: declared all the same.
#if BCNEWS_HAVE_PNG
  EXPECT_NE(fields.find("libpng16"), std::string::npos) << fields;
#endif
#if BCNEWS_HAVE_FREETYPE
  EXPECT_NE(fields.find("libfreetype"), std::string::npos) << fields;
#endif
  for (const char* file : {"./usr/bin/bcnews", "./usr/share/man/man1/bcnews.1", "./usr/share/bcnews/issue/news.gif"})
    EXPECT_NE(contents.find(file), std::string::npos) << file << "\n" << contents;
}

}  // namespace
