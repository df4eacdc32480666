// The installed program: an install into a temporary prefix, the installed
// program run on the installed sample issue and finding its window module,
// the desktop entry and the AppStream metainfo as their validators read them,
// the manual page as man renders it, and the Debian packages made by CPack as
// lintian reads them.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// Checks an install of the build tree and its Debian packages from outside, through shell commands
// whose output lands in temporary folders and is read back for the assertions. The two install
// tests each fill prefixes of their own, so neither depends on the other. The package tests share
// one CPack run through the fixture's static members, and the fixture's SetUp skips or fails each
// of them before its body touches that folder. Where a tool or the window module is absent, a test
// skips or returns early, so a pass can cover less on one machine than on another.
bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command with its output into the folder's file; true when it ends with 0.
bool RunShell(const TempFolder& folder, const std::string& command, const std::string& output) {
  // The redirection is appended as text, so it binds to the last command only. In "cd X && prog"
  // it catches the output of prog, not a complaint from cd; in a pipe the status is that of the
  // last stage. Callers quote their own arguments, and a second call with the same output name
  // overwrites the first.
  return std::system((command + " >" + ShellQuote(folder.path() + "/" + output) + " 2>&1").c_str()) == 0;
}

// Whether the build made the window module beside the program.
bool BuiltWithWindow() {
  // Keeps the path up to and including its last slash: "/b/bcnews" gives "/b/" and so
  // "/b/bcnews-window.so".
  const std::string binary = BCNEWS_BINARY;
  return std::filesystem::exists(binary.substr(0, binary.find_last_of('/') + 1) + "bcnews-window.so");
}

TEST(Install, TheInstalledProgramReadsTheInstalledIssueAndFindsItsModule) {
  // One folder receives the install, the other the logs and snapshots, so that nothing the runs
  // write can pass for an installed file.
  TempFolder prefix, here;
  ASSERT_TRUE(RunShell(here,
                       ShellQuote(BCNEWS_CMAKE) + " --install " + ShellQuote(BCNEWS_BUILD_DIR) + " --prefix " +
                           ShellQuote(prefix.path()),
                       "install.log"))
      << here.Read("install.log");
  const std::string program = prefix.path() + "/bin/bcnews";
  ASSERT_TRUE(std::filesystem::exists(program));
  // Either form of the page will do, compressed or plain.
  EXPECT_TRUE(prefix.Exists("share/man/man1/bcnews.1.gz") || prefix.Exists("share/man/man1/bcnews.1"));
  EXPECT_TRUE(prefix.Exists("share/doc/bcnews/copyright"));
  RunResult run = RunHeadless(here, "x Enter snap:a Esc Esc", {prefix.path() + "/share/bcnews/issue"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The installed program itself, from a folder outside the build tree.
  std::string cmd = "cd " + ShellQuote(here.path()) + " && " + ShellQuote(program) + " " +
                    ShellQuote(prefix.path() + "/share/bcnews/issue") +
                    " --headless --keys 'x Down Enter snap:b Esc Esc' --snap-dir .";
  ASSERT_TRUE(RunShell(here, cmd, "run.log")) << here.Read("run.log");
  Snapshot b = ReadSnapshot(here, "b");
  ASSERT_TRUE(b.ok);
  // Row 3, from column 24, for the 27 characters of the expected title.
  EXPECT_EQ(b.Text(3, 24, 27), "INPUT  (BACK TO THE BASICS)");
  EXPECT_TRUE(RunShell(here, ShellQuote(program) + " --version", "version")) << here.Read("version");
  // With no ISSUE, from a folder that holds none of its files: the installed sample issue.
  TempFolder none;
  ASSERT_TRUE(RunShell(none,
                       "cd " + ShellQuote(none.path()) + " && " + ShellQuote(program) +
                           " --headless --keys 'x Enter snap:c Esc Esc' --snap-dir .",
                       "run.log"))
      << none.Read("run.log");
  // The whole output is compared, standard output included, since both streams go into run.log.
  // The path is made canonical because the message is expected to name the folder with symbolic
  // links resolved, which the temporary folder's own path need not be.
  EXPECT_EQ(WithoutNotes(none.Read("run.log")),
            "bcnews: no issue in the current folder: reading the sample issue in " +
                std::filesystem::canonical(prefix.path() + "/share/bcnews/issue").string() + "\n");

  // A plain return, not a skip: the checks above have run, and their result should stand as a
  // pass.
  if (!BuiltWithWindow()) return;
  // The window module is found where it was installed: the window stays open.
  pid_t child = fork();
  if (child == 0) {
    // SDL's dummy video driver needs no display, so the window can open on a machine without one.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    int quiet = open("/dev/null", O_WRONLY),
        err = open((here.path() + "/window.err").c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(quiet, 1);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), "--window", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit keeps the forked copy from going on as a second test
    // runner; the parent then sees an early end.
    _exit(127);
  }
  // Time enough for a failed start to show itself. The check is one-sided: a program still running
  // after 0.7 s counts as having its window open.
  usleep(700'000);
  int raw = 0;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. In the first
  // case the child must still be killed and then waited for, or it would outlive the test.
  bool ended = waitpid(child, &raw, WNOHANG) == child;
  if (!ended) kill(child, SIGKILL), waitpid(child, &raw, 0);
  const std::string err = here.Read("window.err");
  // Must come before the expectation: an early end that mentions a font tells of the machine, not
  // of the install.
  if (ended && err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
  EXPECT_FALSE(ended) << "the installed program ended: no window: " << err;
}

TEST(Install, TheManualPageRendersWithoutWarnings) {
  if (!Have("man")) GTEST_SKIP() << "man is not installed";
  TempFolder here;
  const std::string page = std::string(BCNEWS_SOURCE_DIR) + "/docs/bcnews.1";
  // Calls std::system itself because RunShell would merge the two streams. The warnings must be
  // apart from the rendered page to be checked for emptiness, and the fixed width keeps the layout
  // independent of the terminal.
  ASSERT_TRUE(std::system(("MANWIDTH=80 man --warnings -E UTF-8 -l " + ShellQuote(page) + " >" +
                           ShellQuote(here.path() + "/out") + " 2>" + ShellQuote(here.path() + "/err"))
                              .c_str()) == 0)
      << here.Read("err");
  EXPECT_EQ(here.Read("err"), "");
  const std::string out = here.Read("out");
  for (const char* section : {"SYNOPSIS", "OPTIONS", "KEYS", "EXIT STATUS", "ENVIRONMENT", "FILES", "COLORTERM"})
    EXPECT_NE(out.find(section), std::string::npos) << section;
}

// The window's desktop entry opens the installed sample issue (its folder
// quoted where the prefix holds a space); it and the metainfo pass their
// validators.
TEST(Install, TheDesktopEntryAndTheMetainfoValidate) {
  if (!BuiltWithWindow()) GTEST_SKIP() << "built without the window front-end";
  TempFolder top, here;
  const std::string prefix = top.path() + "/usr", spaced = top.path() + "/my apps";
  for (const std::string& to : {prefix, spaced})
    ASSERT_TRUE(RunShell(here,
                         ShellQuote(BCNEWS_CMAKE) + " --install " + ShellQuote(BCNEWS_BUILD_DIR) +
                             " --component window --prefix " + ShellQuote(to),
                         "install.log"))
        << here.Read("install.log");
  const std::string entry = "/share/applications/" BCNEWS_APP_ID ".desktop",
                    metainfo = "/share/metainfo/" BCNEWS_APP_ID ".metainfo.xml";
  ASSERT_TRUE(std::filesystem::exists(prefix + metainfo));
  EXPECT_TRUE(std::filesystem::exists(prefix + "/share/icons/hicolor/128x128/apps/bcnews.png"));
  const struct {
    std::string folder, exec;
  } entries[] = {{prefix, "Exec=bcnews --window " + prefix + "/share/bcnews/issue"},
                 {spaced, "Exec=bcnews --window \"" + spaced + "/share/bcnews/issue\""}};
  // Missing validators are gathered here and reported at the end, so that the absence of one does
  // not keep the other from running.
  std::string skipped;
  for (const auto& e : entries) {
    // The result can be ignored: if the file is missing, the output holds cat's error and the
    // search below fails.
    RunShell(here, "cat " + ShellQuote(e.folder + entry), "entry");
    // The newlines on both sides demand the whole line, so an Exec with anything after the folder
    // does not match.
    EXPECT_NE(here.Read("entry").find("\n" + e.exec + "\n"), std::string::npos) << here.Read("entry");
    if (!Have("desktop-file-validate")) continue;
    // Success alone is not enough: the log must be empty too, so a remark that leaves the exit
    // status at 0 also fails.
    EXPECT_TRUE(RunShell(here, "desktop-file-validate " + ShellQuote(e.folder + entry), "desktop.log") &&
                here.Read("desktop.log").empty())
        << here.Read("desktop.log");
  }
  if (!Have("desktop-file-validate"))
    skipped += "desktop-file-validate is not installed (Debian: desktop-file-utils); ";
  if (Have("appstreamcli"))
    EXPECT_TRUE(
        RunShell(here, "appstreamcli validate --no-net --pedantic " + ShellQuote(prefix + metainfo), "metainfo.log"))
        << here.Read("metainfo.log");
  else skipped += "appstreamcli is not installed (Debian: appstream)";
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The packages of this build, made once for the tests below.
class Package : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. It asserts nothing itself but leaves the
  // outcome in the static members, from which SetUp gives every test its own skip or failure with
  // the log.
  static void SetUpTestSuite() {
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) {
      skip_ = "dpkg-dev is not installed";
      return;
    }
    if (!Have("file")) {
      skip_ = "file is not installed (CPack finds the libraries with it)";
      return;
    }
    folder_ = new TempFolder;
    // The -B folder sends the packages to the temporary folder, where Deb looks for them.
    made_ = RunShell(*folder_,
                     "cd " + ShellQuote(folder_->path()) + " && " + ShellQuote(BCNEWS_CPACK) + " -G DEB --config " +
                         ShellQuote(std::string(BCNEWS_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                         ShellQuote(folder_->path()),
                     "cpack.log");
  }
  // After an early return above, folder_ is still null, and deleting null does nothing.
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // The order matters: when skip_ is set there is no folder_, and the assertion's message would
  // read through a null pointer.
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(made_) << folder_->Read("cpack.log");
  }
  // The file of the package, "" if none was made.
  static std::string Deb(const std::string& name) {
    // The underscore after the name tells the packages apart: "bcnews_" is no prefix of
    // "bcnews-window_". What follows the version, the architecture, is left open.
    const std::string path = folder_->path() + "/" + name + "_" BCNEWS_VERSION_TEXT "_";
    for (const auto& e : std::filesystem::directory_iterator(folder_->path()))
      if (e.path().string().rfind(path, 0) == 0 && e.path().extension() == ".deb") return e.path().string();
    return "";
  }
  // A field the package lacks comes back as "". The trailing newlines are dropped so that callers
  // can compare the value exactly.
  static std::string Field(const std::string& deb, const std::string& field) {
    RunShell(*folder_, "dpkg-deb -f " + ShellQuote(deb) + " " + field, "field");
    std::string value = folder_->Read("field");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // Takes the sixth column of the listing, the path, one to a line. Callers therefore search for a
  // path with "\n" after it, so that a longer name with the same start does not match.
  static std::string Contents(const std::string& deb) {
    RunShell(*folder_, "dpkg-deb -c " + ShellQuote(deb) + " | awk '{print $6}'", "contents");
    return folder_->Read("contents");
  }
  // Null until the tools have been found, and again after the suite; owned by the set-up and
  // tear-down of the suite.
  static TempFolder* folder_;
  static bool made_;
  static std::string skip_;
};
TempFolder* Package::folder_ = nullptr;
bool Package::made_ = false;
std::string Package::skip_;

TEST_F(Package, TheReaderDeclaresItsDependenciesAndLeavesTheWindowOut) {
  const std::string deb = Deb("bcnews");
  ASSERT_FALSE(deb.empty()) << folder_->Read("cpack.log");
  const std::string depends = Field(deb, "Depends"), contents = Contents(deb);
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  EXPECT_EQ(Field(deb, "Recommends"), "fonts-pc");
  // Each library the program was built with; all but the archive library are
  // opened when first needed, not linked: declared all the same.
  const std::vector<std::string> libraries = {
#if BCNEWS_HAVE_LIBARCHIVE
    "libarchive13",
#endif
#if BCNEWS_HAVE_PNG
    "libpng16",
#endif
#if BCNEWS_HAVE_FREETYPE
    "libfreetype",
#endif
#if BCNEWS_HAVE_ZLIB
    "zlib1g",
#endif
  };
  // The names are looked for as substrings, so a package name with a further suffix, such as
  // "libpng16-16", satisfies "libpng16".
  for (const std::string& library : libraries)
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  EXPECT_EQ(depends.find("sdl"), std::string::npos) << depends;
  for (const char* file : {"./usr/bin/bcnews", "./usr/share/man/man1/bcnews.1.gz", "./usr/share/bcnews/issue/news.gif",
                           "./usr/share/doc/bcnews/copyright", "./usr/share/doc/bcnews/changelog.gz"})
    EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents;
  EXPECT_EQ(contents.find("bcnews-window.so"), std::string::npos) << contents;
}

TEST_F(Package, TheWindowIsAPackageOfItsOwnThatTheReaderSuggests) {
  if (!BuiltWithWindow()) GTEST_SKIP() << "built without the window front-end";
  const std::string deb = Deb("bcnews-window");
  ASSERT_FALSE(deb.empty()) << folder_->Read("cpack.log");
  EXPECT_EQ(Field(Deb("bcnews"), "Suggests"), "bcnews-window");
  const std::string depends = Field(deb, "Depends"), contents = Contents(deb);
  // Position 0 requires this to be the first dependency, with the version pinned exactly to the
  // reader's.
  EXPECT_EQ(depends.rfind("bcnews (= " BCNEWS_VERSION_TEXT ")", 0), 0u) << depends;
  EXPECT_NE(depends.find("libsdl2"), std::string::npos) << depends;
  // The module's path has no "./usr" start, so the library folder above it may differ; the newline
  // still fixes its end.
  for (const char* file :
       {"/bcnews/bcnews-window.so", "./usr/share/applications/" BCNEWS_APP_ID ".desktop",
        "./usr/share/metainfo/" BCNEWS_APP_ID ".metainfo.xml", "./usr/share/icons/hicolor/128x128/apps/bcnews.png",
        "./usr/share/doc/bcnews-window/copyright"})
    EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents;
}

// lintian, pedantic: no error and no warning in any package made (the
// hardening flags are those of the package build, the package preset).
TEST_F(Package, LintianFindsNoErrorOrWarning) {
  if (!Have("lintian")) GTEST_SKIP() << "lintian is not installed";
  std::string debs;
  // The window package exists only in some builds, so a name without a file is passed over; the
  // assertion below requires at least one.
  for (const char* name : {"bcnews", "bcnews-window"})
    if (!Deb(name).empty()) debs += " " + ShellQuote(Deb(name));
  ASSERT_FALSE(debs.empty());
  // The exit status is ignored: the lines of the log decide. The -I and --pedantic remarks are in
  // the log too, but do not count by themselves.
  RunShell(*folder_, "lintian --pedantic -I" + debs, "lintian.log");
  const std::string log = folder_->Read("lintian.log");
  size_t at = 0;
  std::string findings;
  for (size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = log.substr(at, end - at);
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) findings += line + "\n";
#if BCNEWS_PACKAGE
    // Here a hardening remark counts at whatever level it is given. One that is also an error or
    // warning is added twice, which does not matter, as findings is only compared with "".
    if (line.find("hardening-") != std::string::npos) findings += line + "\n";
#endif
  }
  EXPECT_EQ(findings, "") << log;
}

}  // namespace
