// The real program, headless, on an issue read straight from its archive:
// the forms of archive of the time and of today, the files at the top or
// inside one folder, with DOS names; damaged, encrypted, oversized and bomb
// archives. The archives are made here with the archive library's writer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "tests/support/archives.h"
#include "tests/support/run_program.h"

#if BCNEWS_HAVE_LIBARCHIVE
#include "tests/support/archive_writer.h"
#endif

namespace {

const char kToFirstArticle[] = "x Enter snap:a Esc Esc";
const std::string kAccessError = "Path/File access error in module MAINMOD  at address 1A4C:";

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// The bundled issue's files, each name as spell gives it, inside folder ("" for the top).
Members IssueMembers(const std::string& folder, std::string (*spell)(std::string)) {
  Members m;
  TempFolder none;
  for (const char* name : kIssueFiles) {
    std::ifstream in(IssueFolder() + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m.push_back({folder + spell(name), bytes});
  }
  return m;
}

[[maybe_unused]] std::string AsIs(std::string s) { return s; }

#if BCNEWS_HAVE_LIBARCHIVE
using Form = ArchiveForm;

// Writes the members into an archive file of the form.
bool WriteArchive(const std::string& path, const Form& form, const Members& members) {
  std::string bytes;
  if (!ArchiveBytes(form, members, &bytes)) return false;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out.flush());
}

const Form kZip = {"zip", archive_write_set_format_zip, nullptr, nullptr};
const Form kTarGz = {"tar.gz", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip, nullptr};
const Form k7z = {"7z", archive_write_set_format_7zip, nullptr, nullptr};
const Form kTarXz = {"tar.xz", archive_write_set_format_ustar, archive_write_add_filter_xz, nullptr};
#endif

// The first article's snapshot of a run on the archive at path.
struct Outcome {
  RunResult run;
  Snapshot first;
  double seconds = 0;
};
[[maybe_unused]] Outcome RunOn(const TempFolder& here, const std::string& archivePath,
                               const std::string& keys = kToFirstArticle) {
  Outcome o;
  auto start = std::chrono::steady_clock::now();
  o.run = RunHeadless(here, keys, {archivePath});
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.first = ReadSnapshot(here, "a");
  return o;
}

#if BCNEWS_HAVE_LIBARCHIVE
#define SKIP_WITHOUT_ARCHIVES()
#else
#define SKIP_WITHOUT_ARCHIVES() GTEST_SKIP() << "built without the archive library (libarchive-dev)"
#endif

TEST(IssueArchive, EachFormShowsTheIssueAsItsFolderDoes) {
  SKIP_WITHOUT_ARCHIVES();
  TempFolder ref;
  RunResult reference = RunHeadless(ref, "snap:title x Down Enter snap:a Esc Esc", {IssueFolder()});
  ASSERT_EQ(reference.status, 0) << reference.err;
  struct Case {
    const char* what;
    std::string file;  // the archive, made in the test's folder
    Members members;
  };
  std::vector<Case> cases;
  cases.push_back({"lha, DOS names at the top", "ISSUE.LZH", IssueMembers("", Upper)});
#if BCNEWS_HAVE_LIBARCHIVE
  const std::pair<Form, Case> made[] = {
      {kZip, {"", "issue.zip", IssueMembers("Brightcode/", Upper)}},
      {kTarGz, {"", "issue.tar.gz", IssueMembers("", AsIs)}},
      {k7z, {"", "issue.7z", IssueMembers("aug94/", AsIs)}},
      {kTarXz, {"", "issue.tar.xz", IssueMembers("./", Upper)}},
  };
#endif
  for (const Case& c : cases) {
    TempFolder here;
    here.Write(c.file, LhaArchive(c.members));
    RunResult run = RunHeadless(here, "snap:title x Down Enter snap:a Esc Esc", {here.path() + "/" + c.file});
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    for (const char* snap : {"title.pgm", "title.pal", "a.txt", "a.attr"})
      EXPECT_EQ(here.Read(snap), ref.Read(snap)) << c.what << ": " << snap;
  }
#if BCNEWS_HAVE_LIBARCHIVE
  for (const auto& [form, c] : made) {
    TempFolder here;
    ASSERT_TRUE(WriteArchive(here.path() + "/" + c.file, form, c.members)) << form.what;
    RunResult run = RunHeadless(here, "snap:title x Down Enter snap:a Esc Esc", {c.file});
    EXPECT_EQ(run.status, 0) << form.what << "\n" << run.err;
    for (const char* snap : {"title.pgm", "title.pal", "a.txt", "a.attr"})
      EXPECT_EQ(here.Read(snap), ref.Read(snap)) << form.what << ": " << snap;
  }
#endif
}

#if BCNEWS_HAVE_LIBARCHIVE
TEST(IssueArchive, TheNameSpelledAsAskedWinsAndOtherFoldersAreNotTheIssues) {
  struct Case {
    Members members;
    std::string shown;  // the first article's first line, or "" for the report of a missing file
  };
  const Case cases[] = {
      {{{"ARRAY.TXT", "upper\r\n"}, {"array.txt", "exact\r\n"}}, "exact"},
      {{{"Array.txt", "mixed\r\n"}, {"ARRAY.TXT", "upper\r\n"}}, "upper"},
      {{{"issue/ARRAY.TXT", "inside\r\n"}}, "inside"},
      {{{"README.TXT", "about\r\n"}, {"ISSUE/Array.txt", "inside\r\n"}, {"ISSUE/PIC/x.gif", ""}}, "inside"},
      {{{"array.txt", "top\r\n"}, {"issue/array.txt", "inside\r\n"}}, "top"},
      {{{"a/array.txt", "one\r\n"}, {"b/readme", "two\r\n"}}, ""},  // two folders: the files are not at the top
  };
  for (const Case& c : cases) {
    TempFolder here;
    ASSERT_TRUE(WriteArchive(here.path() + "/i.zip", kZip, c.members));
    Outcome o = RunOn(here, "i.zip");
    if (c.shown.empty()) {
      EXPECT_FALSE(o.first.ok);
      EXPECT_EQ(o.run.status, 1) << o.run.err;
      EXPECT_EQ(o.run.err.rfind("File not found in module MAINMOD", 0), 0u) << o.run.err;
      continue;
    }
    EXPECT_EQ(o.run.status, 0) << o.run.err;
    ASSERT_TRUE(o.first.ok) << c.shown;
    EXPECT_EQ(o.first.Text(3, 1, int(c.shown.size()) + 1), c.shown + " ");
  }
}

// A member that cannot be read is an unreadable file: its report when chosen,
// the other topics unaffected.
TEST(IssueArchive, DamagedEncryptedAndOversizedMembersAreUnreadableFiles) {
  const std::string big(size_t(9) << 20, 'x');  // beyond the 8 MiB a member may have
  struct Case {
    const char* what;
    Form form;
    Members members;
    bool damage;  // spoil the first member's packed bytes
  };
  const Form encrypted = {"zip, encrypted", archive_write_set_format_zip, nullptr, "zip:encryption=zipcrypt"};
  std::string noise;  // letters that do not pack, so that the damage lands in the packed bytes
  for (uint32_t k = 0, x = 1; k < 20000; ++k) noise += char('a' + (x = x * 1103515245 + 12345) % 26);
  const Case cases[] = {
      {"damaged", kZip, {{"array.txt", noise + "\r\n"}, {"input.txt", "fine\r\n"}}, true},
      {"encrypted", encrypted, {{"array.txt", "secret\r\n"}, {"input.txt", "fine\r\n"}}, false},
      {"larger than the bound", kTarGz, {{"array.txt", big}, {"input.txt", "fine\r\n"}}, false},
  };
  for (const Case& c : cases) {
    TempFolder here;
    std::string path = here.path() + "/i.arc";
    ASSERT_TRUE(WriteArchive(path, c.form, c.members)) << c.what;
    if (c.damage) {
      std::string bytes = here.Read("i.arc");
      size_t at = bytes.find("array.txt") + 1000;  // into the packed bytes, past the local header
      for (size_t k = at; k < at + 8 && k < bytes.size(); ++k) bytes[k] = char(~bytes[k]);
      here.Write("i.arc", bytes);
    }
    Outcome o = RunOn(here, "i.arc");
    EXPECT_EQ(o.run.status, 1) << c.what << "\n" << o.run.err;
    EXPECT_EQ(o.run.err.rfind(kAccessError, 0), 0u) << c.what << "\n" << o.run.err;
    EXPECT_LT(o.seconds, 2.0) << c.what;
    if (c.form.options) continue;  // the writer encrypts every member
    Outcome other = RunOn(here, "i.arc", "x Down Enter snap:a Esc Esc");
    EXPECT_EQ(other.run.status, 0) << c.what << "\n" << other.run.err;
    ASSERT_TRUE(other.first.ok) << c.what;
    EXPECT_EQ(other.first.Text(3, 1, 5), "fine ") << c.what;
  }
}

// Archives that are no issue: one line naming them and status 2, within a second.
TEST(IssueArchive, BombsTruncatedAndNoArchivesAreRefused) {
  TempFolder here;
  Members many;
  for (int k = 0; k < 5000; ++k) many.push_back({"f" + std::to_string(k), "x"});
  ASSERT_TRUE(WriteArchive(here.path() + "/many.zip", kZip, many));
  Members bomb = {{"zeros.bin", std::string(size_t(200) << 20, '\0')}};
  for (const auto& m : IssueMembers("", AsIs)) bomb.push_back(m);
  ASSERT_TRUE(WriteArchive(here.path() + "/bomb.tar.gz", kTarGz, bomb));
  ASSERT_TRUE(WriteArchive(here.path() + "/whole.tar.gz", kTarGz, IssueMembers("", AsIs)));
  std::string whole = here.Read("whole.tar.gz");
  here.Write("cut.tar.gz", whole.substr(0, 40));  // cut inside the first member's header
  here.Write("empty.zip", "");
  here.Write("text.txt", "not an archive\r\n");
  struct Case {
    const char* file;
    const char* why;
  };
  const Case cases[] = {
      {"many.zip", "holds more than 1000 members"},         {"bomb.tar.gz", "unpacks to more than 64 MiB"},
      {"cut.tar.gz", "is neither a folder nor an archive"}, {"empty.zip", "is neither a folder nor an archive"},
      {"text.txt", "is neither a folder nor an archive"},
  };
  for (const Case& c : cases) {
    Outcome o = RunOn(here, c.file);
    EXPECT_EQ(o.run.status, 2) << c.file << "\n" << o.run.err;
    EXPECT_EQ(o.run.err.rfind(std::string("bcnews: ") + c.file + ": " + c.why, 0), 0u) << o.run.err;
    EXPECT_EQ(std::count(o.run.err.begin(), o.run.err.end(), '\n'), 1) << o.run.err;
    EXPECT_LT(o.seconds, 1.5) << c.file;
  }
}

// A zip whose central directory counts more entries than an issue may have is
// refused before the archive library reads it, however few members those
// entries make (copies of one entry make one member); so is an archive file
// larger than any issue's archive needs.
TEST(IssueArchive, AHugeDirectoryOrFileIsRefusedBeforeItIsRead) {
  TempFolder here;
  ASSERT_TRUE(WriteArchive(here.path() + "/base.zip", kZip, IssueMembers("", AsIs)));
  const std::string base = here.Read("base.zip");
  struct Case {
    const char* what;
    int extra;  // entries added to the issue's thirteen
    bool zip64;
    int status;
  };
  const Case cases[] = {
      {"as written", 0, false, 0},
      {"1,000 entries", 1000 - 13, false, 0},
      {"1,001 entries", 1001 - 13, false, 2},
      {"60,000 entries", 60000, false, 2},
      {"1,000,000 entries, zip64", 1000000, true, 2},
      {"1,000 entries, zip64", 1000 - 13, true, 0},
  };
  for (const Case& c : cases) {
    here.Write("i.zip", WithExtraDirectoryEntries(base, c.extra, c.zip64));
    Outcome o = RunOn(here, "i.zip");
    EXPECT_EQ(o.run.status, c.status) << c.what << "\n" << o.run.err;
    if (c.status == 0) EXPECT_TRUE(o.first.ok) << c.what;
    else EXPECT_EQ(o.run.err, "bcnews: i.zip: holds more than 1000 members\n") << c.what;
  }
  here.Write("big.zip", base);
  ASSERT_EQ(truncate((here.path() + "/big.zip").c_str(), off_t(128) << 20 | 1), 0);  // one byte over the bound
  Outcome o = RunOn(here, "big.zip");
  EXPECT_EQ(o.run.status, 2) << o.run.err;
  EXPECT_EQ(o.run.err, "bcnews: big.zip: is larger than 128 MiB, more than an issue's archive needs\n");
}

// No output may write over the archive being read, under its own name or
// through a link.
TEST(IssueArchive, NoOutputWritesOverTheArchive) {
  TempFolder here;
  here.Write("ISSUE.LZH", LhaArchive(IssueMembers("", Upper)));
  ASSERT_EQ(symlink("ISSUE.LZH", (here.path() + "/trace.txt").c_str()), 0);
  const std::string archive = here.Read("ISSUE.LZH");
  for (const char* trace : {"ISSUE.LZH", "trace.txt"}) {
    RunResult r = RunHeadless(here, "x Esc", {"ISSUE.LZH", "--trace", trace});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, std::string("bcnews: the trace ") + trace + " would write over the issue's archive\n");
    EXPECT_EQ(here.Read("ISSUE.LZH"), archive);
  }
}

// An archive cut short after some members: those before the cut are read, the
// rest are missing files.
TEST(IssueArchive, ATruncatedArchiveReadsTheMembersBeforeTheCut) {
  TempFolder here;
  Members members = {{"array.txt", "first\r\n"}, {"input.txt", std::string(100000, 'y') + "\r\n"}};
  ASSERT_TRUE(
      WriteArchive(here.path() + "/whole.tar", {"tar", archive_write_set_format_ustar, nullptr, nullptr}, members));
  here.Write("cut.tar", here.Read("whole.tar").substr(0, 512 * 3 + 50000));
  Outcome first = RunOn(here, "cut.tar");
  EXPECT_EQ(first.run.status, 0) << first.run.err;
  ASSERT_TRUE(first.first.ok);
  EXPECT_EQ(first.first.Text(3, 1, 6), "first ");
  Outcome second = RunOn(here, "cut.tar", "x Down Enter snap:a Esc Esc");
  EXPECT_EQ(second.run.status, 1) << second.run.err;
  EXPECT_EQ(second.run.err.rfind(kAccessError, 0), 0u) << second.run.err;
}
#endif

}  // namespace
