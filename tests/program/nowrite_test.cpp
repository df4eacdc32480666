// The program writes no file: a whole session (the title picture, every one
// of the fifteen topics, the end) run headless under strace, without a
// snapshot folder or a trace, makes no open for writing, creates, removes,
// renames or truncates nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// The system calls that would change the file system; open and openat are
// looked at for their flags.
const char kTraced[] =
    "open,openat,openat2,creat,unlink,unlinkat,rename,renameat,renameat2,mkdir,mkdirat,rmdir,"
    "truncate,ftruncate,link,linkat,symlink,symlinkat,mknod,mknodat";
const char* const kWriteFlags[] = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"};

// A key for the title picture, then each topic in turn and out again: Esc
// for an article, a key at each wait of a page; Esc in the menu at the end.
std::string WholeSession() {
  std::string keys = "x ";
  for (int n = 0; n < 15; ++n) {
    for (int i = 0; i < n; ++i) keys += "Down ";
    keys += "Enter PgDn Down Up PgUp ";
    keys += n == 11 ? "a a a a " : (n == 12 || n == 14) ? "a " : "Esc ";
  }
  return keys + "Esc";
}

// The name of the system call on a line of strace -f: "PID name(...".
std::string CallName(const std::string& line) {
  size_t at = line.find_first_not_of("0123456789 ");
  if (at == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[at]))) return "";
  size_t paren = line.find('(', at);
  return paren == std::string::npos ? "" : line.substr(at, paren - at);
}

// Runs the whole session under strace in the folder, with the extra
// arguments; checks that nothing was written and gives how many articles
// were opened as files.
void ExpectSessionWritesNothing(const TempFolder& folder, const std::string& extra, int* articlesOpened) {
  TempFolder logFolder;
  const std::string log = logFolder.path() + "/strace.log";
  // Leak detection of a sanitizer build does not work under a tracer.
  const std::string command = "cd " + ShellQuote(folder.path()) +
                              " && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=" + kTraced + " -o " +
                              ShellQuote(log) + " " + ShellQuote(BCNEWS_BINARY) + extra + " --headless --keys " +
                              ShellQuote(WholeSession()) + " </dev/null >/dev/null 2>" +
                              ShellQuote(logFolder.path() + "/stderr");
  int raw = std::system(command.c_str());
  std::ifstream in(log);
  if (!in) GTEST_SKIP() << "strace could not trace here: " << logFolder.Read("stderr");
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
      << "the session did not end with status 0: " << logFolder.Read("stderr");

  std::string line;
  *articlesOpened = 0;
  while (std::getline(in, line)) {
    const std::string call = CallName(line);
    if (call.empty()) continue;  // exits, signals, the ends of interrupted calls
    if (call == "open" || call == "openat" || call == "openat2") {
      for (const char* flag : kWriteFlags) EXPECT_EQ(line.find(flag), std::string::npos) << line;
      if (line.find(".txt\"") != std::string::npos) ++*articlesOpened;
    } else {
      ADD_FAILURE() << "the program changed the file system: " << line;
    }
  }
}

size_t FilesIn(const TempFolder& folder) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.exists();
  return files;
}

TEST(NoWrite, AWholeSessionWritesNoFile) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempFolder folder;
  CopySampleIssue(folder);
  int articlesOpened = 0;
  ExpectSessionWritesNothing(folder, "", &articlesOpened);
  EXPECT_EQ(articlesOpened, 12) << "the trace does not show the twelve articles being read";
  EXPECT_EQ(FilesIn(folder), std::size(kIssueFiles));  // nothing new in the folder either
}

TEST(NoWrite, AWholeSessionFromAnArchiveUnpacksNothingToDisk) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
#if !BCNEWS_HAVE_LIBARCHIVE
  GTEST_SKIP() << "built without the archive library (Debian: libarchive-dev)";
#endif
  struct Form {
    const char* archive;
    const char* make;  // the command that makes it from the issue's folder, the archive's path and the files following
  };
  const Form forms[] = {{"issue.tar", "tar -cf"}, {"issue.zip", "zip -q"}};
  int tried = 0;
  for (const Form& form : forms) {
    TempFolder folder;
    std::string make = "cd " + ShellQuote(IssueFolder()) + " && " + form.make + " " +
                       ShellQuote(folder.path() + "/" + form.archive);
    for (const char* f : kIssueFiles) make += std::string(" ") + f;
    if (std::system((make + " 2>/dev/null").c_str()) != 0) continue;  // no such archiver here
    ++tried;
    int articlesOpened = 0;
    ExpectSessionWritesNothing(folder, std::string(" ") + form.archive, &articlesOpened);
    EXPECT_EQ(articlesOpened, 0) << form.archive << ": an article was opened as a file";
    EXPECT_EQ(FilesIn(folder), 1u) << form.archive;
  }
  if (tried == 0) GTEST_SKIP() << "neither tar nor zip can make an archive here";
}

}  // namespace
