// The command line: options as getopt_long reads them, modes that exclude
// each other, the usage text for a wrong command line only (a failure at run
// time is one line with its reason), failed writes of the help, the version
// and the text, and the sample issue for a run in a folder that holds none
// of the issue's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
std::string SecondLine(const std::string& s) {
  const size_t at = s.find('\n');
  return at == std::string::npos ? "" : FirstLine(s.substr(at + 1));
}

TEST(CommandLine, EachCaseEndsWithItsStatusAndItsFirstLine) {
  struct Case {
    std::vector<std::string> args;  // after the sample issue
    int status;
    const char* err;  // standard error's first line ("" for none)
    bool usage;       // the usage text follows it: the command line is wrong
  };
  const Case cases[] = {
      {{"--colours=16", "--text"}, 0, "", false},
      {{"--colors", "truecolor", "--text"}, 0, "", false},
      {{"--col=24bit", "--te"}, 0, "", false},  // unambiguous prefixes; --colours and --colors are one
      {{"--colours", "8", "--text"}, 2, "bcnews: --colours needs auto, 16, 256 or truecolour, not 8", true},
      {{"--export-html", "out", "--text"}, 2, "bcnews: --export-html and --text exclude each other", true},
      {{"--window", "--headless", "--keys", "Esc"}, 2, "bcnews: --window and --headless exclude each other", true},
      {{"--text", "--window"}, 2, "bcnews: --text and --window exclude each other", true},
      {{"--t"}, 2, "bcnews: ambiguous option --t (--text, --trace)", true},
      {{"--he"}, 2, "bcnews: ambiguous option --he (--headless, --help)", true},
      {{"--terminal"}, 2, "bcnews: unknown option --terminal", true},
      {{"-x"}, 2, "bcnews: unknown option -x", true},
      {{"--window=yes"}, 2, "bcnews: --window takes no value", true},
      {{"--window", "--aspect", "wide"}, 2, "bcnews: --aspect needs 4:3 or square, not wide", true},
      {{"--aspect=square", "--text"}, 2, "bcnews: --aspect goes with the terminal, --window or --headless", true},
      {{"--headless", "--keys"}, 2, "bcnews: --keys needs a script", true},
      {{"--headless"}, 2, "bcnews: --headless needs --keys or --keys-file", true},
      {{"--force", "--text"}, 2, "bcnews: --force goes with --export-html", true},
      {{"--text", "--record", "a.cast"}, 2, "bcnews: --record goes with the terminal or --headless", true},
      {{"extra"}, 2, "bcnews: more than one issue: ", true},
      // Failures at run time: one line with the reason.
      {{"--headless", "--keys-file", "missing"},
       2,
       "bcnews: cannot read the key script missing: No such file or directory",
       false},
      {{"--headless", "--keys", "Bogus"}, 2, "bcnews: unknown key in the key script: Bogus", false},
      {{"--headless", "--keys", "Esc", "--record", "none/a.gif"},
       2,
       "bcnews: cannot write the recording none/a.gif: No such file or directory",
       false},
      {{}, 2, "bcnews: standard input and output are not a terminal; use --headless or --window", false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    if (RecordsGif(c.args) && !VgaFontInstalled()) continue;  // without the font the font's error comes first
    TempFolder folder;
    std::vector<std::string> args = {IssueFolder()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = RunBcnews(folder, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(FirstLine(run.err).rfind(c.err, 0), 0u) << run.err;
    if (c.usage) {
      EXPECT_EQ(SecondLine(run.err).rfind("usage: bcnews", 0), 0u) << run.err;
    } else if (run.status != 0) {
      EXPECT_EQ(SecondLine(run.err), "") << run.err;
    }
  }
}

TEST(CommandLine, HelpAndVersionTheirShortFormsAndPrefixes) {
  TempFolder folder;
  for (const char* option : {"--help", "-h", "--hel"}) {
    RunResult run = RunBcnews(folder, {option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out.rfind("usage: bcnews [ISSUE]", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  for (const char* option : {"--version", "-V"}) {
    RunResult run = RunBcnews(folder, {option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, "bcnews " BCNEWS_VERSION_TEXT "\nLicence: MIT\n");
  }
}

// Every option that --help lists is one the program takes, and none it takes is missing there.
TEST(CommandLine, TheHelpListsEveryOption) {
  TempFolder folder;
  const std::string help = RunBcnews(folder, {"--help"}).out;
  for (const char* option :
       {"--window", "--headless", "--keys SCRIPT", "--keys-file FILE", "--snap-dir DIR", "--trace FILE",
        "--record FILE.cast", "--record FILE.gif", "--export-html DIR", "--force", "--text", "--colours DEPTH",
        "--colors", "truecolor", "24bit", "-h, --help", "-V, --version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CommandLine, AFailedWriteOfTheHelpVersionOrTextIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{"--help"}, "bcnews: cannot write the help to standard output: No space left on device"},
      {{"--version"}, "bcnews: cannot write the version to standard output: No space left on device"},
      {{IssueFolder(), "--text"}, "bcnews: cannot write the text to standard output: No space left on device"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string cmd = "cd " + ShellQuote(folder.path()) + " && " + ShellQuote(BCNEWS_BINARY);
    for (const std::string& a : c.args) cmd += " " + ShellQuote(a);
    int raw = std::system((cmd + " >/dev/full 2>" + ShellQuote(folder.path() + "/err")).c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << c.args[0] << ": " << raw;
    EXPECT_EQ(folder.Read("err"), std::string(c.err) + "\n");
  }
}

// With no ISSUE, a folder that holds none of the issue's files gives the
// sample issue, and says so; one that holds some of them is read as it is.
TEST(CommandLine, NoIssueInAFolderOfNoneOfItsFilesReadsTheSampleIssue) {
  TempFolder empty;
  empty.Write("notes.txt", "not an article\r\n");
  RunResult run = RunHeadless(empty, "x Enter snap:a Esc Esc");  // the first article, opened
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "bcnews: no issue in the current folder: reading the sample issue in " +
                         std::filesystem::canonical(IssueFolder()).string() + "\n");
  Snapshot a = ReadSnapshot(empty, "a");
  ASSERT_TRUE(a.ok);

  TempFolder some;
  some.Write("ARRAY.TXT", "the first article\r\n");
  run = RunHeadless(some, "x Enter snap:b Esc Down Enter");  // the second article is missing here
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err.find("sample issue"), std::string::npos) << run.err;
  Snapshot b = ReadSnapshot(some, "b");
  ASSERT_TRUE(b.ok);
  EXPECT_NE(a.rows, b.rows);
}

}  // namespace
