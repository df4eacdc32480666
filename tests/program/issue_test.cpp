// The real program, headless, on an issue given on its command line: a folder
// from another current folder, with the names as a DOS disk spells them, and
// what is no issue at all.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// The menu's items that are articles.
std::vector<int> ArticleTopics() {
  std::vector<int> topics;
  for (int i = 0; i < 15; ++i)
    if (kMenuTopics[i].file) topics.push_back(i);
  return topics;
}
const std::vector<int> kArticleTopics = ArticleTopics();

// The title picture, then every article in turn and back to the menu.
std::string EveryArticle() {
  std::string keys = "snap:title x snap:menu ";
  for (int topic : kArticleTopics) {
    for (int k = 0; k < topic; ++k) keys += "Down ";
    keys += "Enter snap:topic" + std::to_string(topic) + " Esc ";
  }
  return keys + "Esc";
}

std::vector<std::string> SnapshotNames() {
  std::vector<std::string> names = {"title.pgm", "title.pal", "menu.txt", "menu.attr"};
  for (int topic : kArticleTopics)
    for (const char* ext : {".txt", ".attr"}) names.push_back("topic" + std::to_string(topic) + ext);
  return names;
}

// The snapshots of every article of the bundled issue, read from another
// folder: made at the first use, shared by the tests after it, and removed
// with the folder when the test program ends.
const TempFolder& Reference() {
  static TempFolder folder;
  static const bool made = [] {
    RunResult run = RunHeadless(folder, EveryArticle(), {IssueFolder()});
    EXPECT_EQ(run.status, 0) << run.err;
    return true;
  }();
  (void)made;
  return folder;
}

// Expects the run's snapshots to be the reference's, file for file.
void ExpectSameAsReference(const TempFolder& folder, const std::string& what) {
  for (const std::string& name : SnapshotNames()) {
    ASSERT_TRUE(Reference().Exists(name)) << name;
    EXPECT_EQ(folder.Read(name), Reference().Read(name)) << what << ": " << name;
  }
}

std::string Spelled(const std::string& name, int (*letter)(int), bool firstUpper) {
  std::string s = name;
  for (size_t i = 0; i < s.size(); ++i) s[i] = char(firstUpper && i == 0 ? std::toupper(s[i]) : letter(s[i]));
  return s;
}

TEST(IssueArgument, AFolderGivenFromAnotherFolderReadsAsFromInsideIt) {
  const TempFolder& ref = Reference();
  Snapshot first = ReadSnapshot(ref, "topic0");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.Text(3, 24, 26), "ARRAYS ()  WHAT ARE THEY ?");
  EXPECT_EQ(ref.Read("title.pgm").size(), 15u + 320 * 200);  // the picture, not a blank screen
  TempFolder inside;
  for (const char* name : kIssueFiles) inside.CopyIn(IssueFolder() + "/" + name, name);
  RunResult run = RunHeadless(inside, EveryArticle());
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectSameAsReference(inside, "read from inside");
}

TEST(IssueArgument, NamesInUpperOrMixedCaseAreTheIssuesFiles) {
  struct Case {
    const char* what;
    int (*letter)(int);
    bool firstUpper;
  };
  const Case cases[] = {{"upper case", ::toupper, false}, {"mixed case", ::tolower, true}};
  for (const Case& c : cases) {
    TempFolder folder;
    ASSERT_EQ(mkdir((folder.path() + "/Issue").c_str(), 0755), 0);
    for (const char* name : kIssueFiles)
      folder.CopyIn(IssueFolder() + "/" + name, "Issue/" + Spelled(name, c.letter, c.firstUpper));
    ASSERT_TRUE(folder.Exists("Issue/ARRAY.TXT") || folder.Exists("Issue/Array.txt"));
    RunResult run = RunHeadless(folder, EveryArticle(), {"Issue"});  // relative to the current folder
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    ExpectSameAsReference(folder, c.what);
  }
}

TEST(IssueArgument, TheNameSpelledAsAskedWinsOverItsOtherCases) {
  struct Case {
    std::vector<std::string> names;  // each file holds its own name
    std::string shown;
  };
  const Case cases[] = {
      {{"ARRAY.TXT", "array.txt", "Array.txt"}, "array.txt"},
      {{"Array.txt", "ARRAY.TXT"}, "ARRAY.TXT"},  // none as asked: the first in byte order
      {{"aRRAY.TXT"}, "aRRAY.TXT"},
  };
  for (const Case& c : cases) {
    TempFolder issue, here;
    for (const std::string& name : c.names) issue.Write(name, name + "\r\n");
    RunResult run = RunHeadless(here, "x Enter snap:a Esc Esc", {issue.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    Snapshot a = ReadSnapshot(here, "a");
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.Text(3, 1, int(c.shown.size()) + 1), c.shown + " ") << c.names[0];
  }
}

// Each bad issue gets one line naming it and status 2, before anything is shown.
TEST(IssueArgument, WhatIsNoIssueIsOneLineNamingItAndStatus2) {
  TempFolder folder;
  folder.Write("notes.txt", "no archive\r\n");
  ASSERT_EQ(mkdir((folder.path() + "/locked").c_str(), 0), 0);
  struct Case {
    std::string issue;
    bool unlessRoot;  // the super-user reads what is locked
  };
  const Case cases[] = {
      {"missing", false}, {"notes.txt", false}, {folder.path() + "/missing/x", false}, {"locked", true}};
  for (const Case& c : cases) {
    if (c.unlessRoot && geteuid() == 0) continue;
    RunResult run = RunHeadless(folder, "x Esc", {c.issue});
    EXPECT_EQ(run.status, 2) << c.issue;
    EXPECT_EQ(run.err.rfind("bcnews: " + c.issue + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(folder.Exists("exit.txt")) << c.issue << ": the program ran";
  }
}

TEST(IssueArgument, TwoIssuesAreABadCommandLine) {
  TempFolder folder;
  RunResult run = RunHeadless(folder, "x Esc", {IssueFolder(), IssueFolder()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("more than one issue"), std::string::npos) << run.err;
}

TEST(CommandLine, VersionAndHelp) {
  TempFolder folder;
  std::string quoted = std::string("'") + BCNEWS_BINARY + "'";
  struct Case {
    const char* option;
    const char* starts;
  };
  const Case cases[] = {{"--version", "bcnews 1."}, {"--help", "usage: bcnews [ISSUE]"}};
  for (const Case& c : cases) {
    std::string out = folder.path() + "/out";
    int raw = std::system((quoted + " " + c.option + " >" + out + " 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.option;
    EXPECT_EQ(folder.Read("out").rfind(c.starts, 0), 0u) << folder.Read("out");
  }
}

}  // namespace
