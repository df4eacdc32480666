// What a headless run writes when asked (the trace, the snapshots) is checked
// to the last byte: a write that fails ends with its reason and status 2,
// never with the program's own status as if all had been written.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HeadlessWrites, TheTraceIsWrittenWholeOrTheRunEndsWithStatus2) {
  TempFolder folder;
  RunResult good = RunHeadless(folder, "x Esc", {"--trace", folder.path() + "/trace"});
  ASSERT_EQ(good.status, 0) << good.err;
  std::string trace = folder.Read("trace");
  EXPECT_NE(trace.find("key x 2D78\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.substr(trace.size() - 6), "end 0\n");

  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  // A short trace fails only when it is closed; a long one (the windows page's
  // many frames) while the program runs, which ends it there.
  for (const char* script : {"x Esc", "x Down Down Down Down Down Down Down Down Down Down Down Enter a a a a Esc"}) {
    SCOPED_TRACE(script);
    RunResult r = RunHeadless(folder, script, {"--trace", "/dev/full"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Count(r.err, "bcnews: cannot write the trace file /dev/full: No space left on device\n"), 1) << r.err;
  }
}

TEST(HeadlessWrites, ASnapshotThatCannotBeWrittenEndsWithStatus2) {
  struct Case {
    const char* script;
    const char* blocked;  // a folder where the snapshot's file would go
  } cases[] = {
      {"x Esc", "exit.txt"},             // at the program's end
      {"x snap:menu Esc", "menu.attr"},  // on the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    TempFolder folder;
    ASSERT_EQ(mkdir((folder.path() + "/" + c.blocked).c_str(), 0755), 0);
    RunResult r = RunHeadless(folder, c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write " + folder.path() + "/" + c.blocked + ": Is a directory"), std::string::npos)
        << r.err;
  }
}

// No output may write over the issue being read: a snapshot, trace or
// recording that would be one of its files (letter case ignored, as its names
// are matched, or through a link) is refused before anything is shown. The
// snapshot folder may be the issue's own, as long as no snapshot is one of
// its files.
TEST(HeadlessWrites, NoOutputWritesOverTheIssue) {
  TempFolder folder, original;
  CopySampleIssue(folder);
  CopySampleIssue(original);
  ASSERT_EQ(symlink("dic.txt", (folder.path() + "/link.txt").c_str()), 0);
  ASSERT_EQ(mkdir((folder.path() + "/sub").c_str(), 0755), 0);
  const std::string at = folder.path() + "/";
  struct Case {
    const char* script;
    std::vector<std::string> extra;
    std::string refused;  // the reason, or "" when the run goes ahead
  } cases[] = {
      {"x snap:array Esc", {}, "the snapshot array " + at + "array.txt would write over the issue's file array.txt"},
      {"x snap:ARRAY Esc", {}, "the snapshot ARRAY " + at + "ARRAY.txt would write over the issue's file array.txt"},
      {"x Esc",
       {"--record", "sub/../News.gif"},
       "the recording sub/../News.gif would write over the issue's file news.gif"},
      {"x Esc", {"--trace", "link.txt"}, "the trace link.txt would write over the issue's file dic.txt"},
      {"x Esc", {"--trace", "Envir.TXT"}, "the trace Envir.TXT would write over the issue's file Envir.txt"},
      {"x snap:news snap:editor.txt Esc", {"--trace", "sub/array.txt"}, ""},  // news.txt, editor.txt.txt: no issue file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> extra = {folder.path()};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    RunResult r = RunHeadless(folder, c.script, extra);
    if (c.refused.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(folder.Exists("news.txt") && folder.Exists("sub/array.txt"));
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "bcnews: " + c.refused + "\n");
      EXPECT_FALSE(folder.Exists("exit.txt")) << "the program ran";
    }
    for (const char* name : kIssueFiles) EXPECT_EQ(folder.Read(name), original.Read(name)) << name;
  }
}

TEST(HeadlessWrites, AKeyScriptFileThatIsAFolderIsRefused) {
  TempFolder folder;
  RunResult r = RunHeadless(folder, "x", {"--keys-file", folder.path()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read the key script " + folder.path() + ": Is a directory"), std::string::npos) << r.err;
  EXPECT_FALSE(folder.Exists("exit.txt")) << "the program ran";
}

}  // namespace
