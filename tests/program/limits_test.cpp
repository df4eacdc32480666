// The real program under limits set in its own process (a file-size limit,
// too little memory): each ends the run with its reason and the status of
// the output's other failures, and leaves no file written in part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// Runs bcnews in the folder under the shell's limits ("ulimit -f 0"),
// standard output to out in the folder, standard error read through a pipe
// (which no file-size limit touches).
RunResult RunLimited(const TempFolder& folder, const std::string& limits, const std::vector<std::string>& args) {
  std::string cmd = "cd " + ShellQuote(folder.path()) + " && (" + limits + " && exec " + ShellQuote(BCNEWS_BINARY);
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  cmd += ") 2>&1 >out </dev/null";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.err.append(buffer, n);
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.err = WithoutNotes(r.err);
  return r;
}

// The names in the folder and its folders, but "out".
std::vector<std::string> Files(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || (prefix.empty() && name == "out")) continue;
    names.push_back(prefix + name);
    if (e->d_type == DT_DIR)
      for (const std::string& inner : Files(folder + "/" + name, prefix + name + "/")) names.push_back(inner);
  }
  closedir(dir);
  return names;
}

const char kLongRun[] = "x Down Down Down Down Down Down Down Down Down Down Down Enter a a a a Esc";

TEST(Limits, AFileSizeLimitIsAWriteFailureThatLeavesNoFileInPart) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string error;               // a line of standard error
    std::vector<std::string> files;  // what stays, each whole
  };
  const std::string issue = IssueFolder();
  const Case cases[] = {
      {"snapshot",
       {issue, "--headless", "--keys", "x snap:menu Esc", "--snap-dir", "."},
       2,
       "bcnews: cannot write ./menu.txt: File too large",
       {}},
      {"trace",
       {issue, "--headless", "--keys", kLongRun, "--trace", "t.txt"},
       2,
       "bcnews: cannot write the trace file t.txt: File too large",
       {}},
      {"GIF recording",
       {issue, "--headless", "--keys", kLongRun, "--record", "r.gif"},
       2,
       "bcnews: cannot write the recording r.gif: File too large",
       {}},
      {"cast recording",
       {issue, "--headless", "--keys", kLongRun, "--record", "r.cast"},
       2,
       "bcnews: cannot write the recording r.cast: File too large",
       {}},
      {"export", {issue, "--export-html", "web"}, 1, "", {"web"}},
      {"text", {issue, "--text"}, 1, "bcnews: cannot write the text to standard output: File too large", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (RecordsGif(c.args) && !VgaFontInstalled()) continue;  // a GIF recording needs the font
    TempFolder folder;
    RunResult r = RunLimited(folder, "ulimit -f 0", c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.error.empty()) EXPECT_NE(r.err.find(c.error + "\n"), std::string::npos) << r.err;
    else EXPECT_NE(r.err.find(": File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(Files(folder.path()), c.files);
  }
}

// A full disk (a small file system of its own, mounted in a namespace of the
// run's own): the outputs that fit are whole, the others absent, and the run
// ends with status 2 and their reasons.
TEST(Limits, AFullDiskLeavesEachOutputWholeOrAbsent) {
  TempFolder folder;
  const std::string disk = folder.path() + "/disk", copy = folder.path() + "/copy";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  const std::string mount = "unshare -rm sh -c " + ShellQuote("mount -t tmpfs -o size=16k none " + ShellQuote(disk));
  if (!VgaFontInstalled()) GTEST_SKIP() << "no VGA font is installed (fonts-pc): the run records a GIF";
  if (std::system((mount + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no file system of its own can be mounted here (unshare -rm, tmpfs)";
  std::string run = "mount -t tmpfs -o size=16k none " + ShellQuote(disk) + " && cd " + ShellQuote(disk) + " && " +
                    ShellQuote(BCNEWS_BINARY) + " " + ShellQuote(IssueFolder()) + " --headless --keys " +
                    ShellQuote(kLongRun) + " --record r.gif --trace t.txt --snap-dir . 2>" +
                    ShellQuote(folder.path() + "/err") + "; echo $? >" + ShellQuote(folder.path() + "/status") +
                    "; cp -a . " + ShellQuote(copy);
  ASSERT_EQ(std::system(("unshare -rm sh -c " + ShellQuote(run)).c_str()), 0);
  EXPECT_EQ(folder.Read("status"), "2\n");
  const std::string err = folder.Read("err");
  EXPECT_NE(err.find("No space left on device\n"), std::string::npos) << err;
  for (const std::string& name : Files(copy)) {
    SCOPED_TRACE(name);
    const std::string bytes = folder.Read("copy/" + name);
    EXPECT_EQ(name.find(".part"), std::string::npos);
    auto endsWith = [&](const std::string& end) {
      return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (name == "t.txt") {
      EXPECT_EQ(bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1), "end 2\n");
    } else if (name == "r.gif") {
      EXPECT_EQ(bytes.back(), ';');
    } else if (endsWith(".txt")) {
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 25);
    } else if (endsWith(".attr")) {
      EXPECT_EQ(bytes.size(), 25u * 161);
    }
  }
}

// Memory limits from little to enough: each run ends whole (status 0 and its
// recording written) or with its reason and status 2 and no recording, never
// by a signal; at least one limit is met where the program's own memory runs
// out, which it tells as "out of memory".
TEST(Limits, RunningOutOfMemoryEndsWithItsReasonAndNoOutput) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output;
  };
  const std::string issue = IssueFolder();
  const Case cases[] = {
      {"GIF recording", {issue, "--headless", "--keys", "x Enter Esc Esc", "--record", "r.gif"}, "r.gif"},
      {"export", {issue, "--export-html", "web"}, "web/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (RecordsGif(c.args) && !VgaFontInstalled()) continue;  // a GIF recording needs the font
    int outOfMemory = 0, whole = 0;
    for (int kb = 3000; kb <= 40000; kb += 1000) {
      SCOPED_TRACE(kb);
      TempFolder folder;
      RunResult r = RunLimited(folder, "ulimit -v " + std::to_string(kb), c.args);
      if (r.status == 127) continue;  // too little to start the program at all
      ASSERT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.err;
      if (r.status == 0) {
        ++whole;
        EXPECT_TRUE(folder.Exists(c.output));
        continue;
      }
      if (r.err == "bcnews: out of memory\n") ++outOfMemory;
      for (const std::string& name : Files(folder.path())) EXPECT_TRUE(name == "web") << name << "\n" << r.err;
    }
    EXPECT_GT(outOfMemory, 0);
    EXPECT_GT(whole, 0);
  }
}

}  // namespace
