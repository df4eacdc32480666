// What a headless run writes when asked (the trace, the snapshots) is checked
// to the last byte: a write that fails ends with its reason and status 2,
// never with the program's own status as if all had been written.
#include <gtest/gtest.h>

#include <string>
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

TEST(HeadlessWrites, AKeyScriptFileThatIsAFolderIsRefused) {
  TempFolder folder;
  RunResult r = RunHeadless(folder, "x", {"--keys-file", folder.path()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read the key script " + folder.path() + ": Is a directory"), std::string::npos) << r.err;
  EXPECT_FALSE(folder.Exists("exit.txt")) << "the program ran";
}

}  // namespace
