#include "tests/support/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "render/vgafont.h"
#include "tables/cp437.h"
#include "tests/support/utf8.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint8_t ByteOfGlyph(char32_t cp) {
  static std::map<char32_t, uint8_t> reverse = [] {
    std::map<char32_t, uint8_t> m;
    // Counting down lets the lowest byte win where the table gives one glyph to several bytes,
    // since later entries overwrite earlier ones.
    for (int b = 255; b >= 0; --b) m[kCp437[b]] = uint8_t(b);  // space maps to 20h
    m[U' '] = 0x20;
    return m;
  }();
  auto it = reverse.find(cp);
  return it == reverse.end() ? '?' : it->second;
}

}  // namespace

TempFolder::TempFolder() {
  std::string tmpl = (fs::temp_directory_path() / "bcnews-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  path_ = mkdtemp(buf.data()) ? buf.data() : "";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) {
    // A test may have taken away the folder's permissions, and its entries cannot be deleted
    // without them. The error code keeps both calls from throwing in a destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

void TempFolder::CopyIn(const std::string& sourcePath, const std::string& name) const {
  fs::copy_file(sourcePath, path_ + "/" + name, fs::copy_options::overwrite_existing);
}

std::string TempFolder::Read(const std::string& name) const { return Slurp(path_ + "/" + name); }

bool TempFolder::Exists(const std::string& name) const { return fs::exists(path_ + "/" + name); }

InFolder::InFolder() {
  char here[4096];
  if (getcwd(here, sizeof here)) old_ = here;
  if (chdir(folder.path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder.path();
}

// The way back comes before the folder's removal: members are destroyed after this body has run.
InFolder::~InFolder() {
  if (chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_;
}

PcExit EndOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PcExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the program did not end";
  return PcExit{-1, ""};
}

bool VgaFontInstalled() { return access(kVgaTrueTypePath, R_OK) == 0 || access(kConsoleFontPath, R_OK) == 0; }

bool RecordsGif(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a.size() > 4 && a.compare(a.size() - 4, 4, ".gif") == 0) return true;
  return false;
}

std::string WithoutNotes(const std::string& err) {
  const std::string note = "bcnews: snapshots go without PNG pictures";
  std::istringstream lines(err);
  std::string kept, line;
  while (std::getline(lines, line))
    if (line.rfind(note, 0) != 0) kept += line + "\n";
  // The loop ends every kept line with a newline, so one is taken back if the input's last line
  // had none: "a\nb" stays "a\nb".
  if (!err.empty() && err.back() != '\n' && !kept.empty()) kept.pop_back();
  return kept;
}

RunResult RunBcnews(const TempFolder& folder, const std::vector<std::string>& args) {
  std::string cmd = "cd " + ShellQuote(folder.path()) + " && " + ShellQuote(BCNEWS_BINARY);
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  std::string errPath = folder.path() + "/.stderr", outPath = folder.path() + "/.stdout";
  cmd += " </dev/null >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
  int raw = std::system(cmd.c_str());
  RunResult r;
  // The shell reports a program killed by a signal as 128 plus its number, and the second branch
  // does the same for the shell itself, so signal 11 gives 139 either way.
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  r.err = WithoutNotes(Slurp(errPath));
  r.out = Slurp(outPath);
  std::remove(errPath.c_str());
  std::remove(outPath.c_str());
  return r;
}

RunResult RunHeadless(const TempFolder& folder, const std::string& script, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--headless", "--keys", script, "--snap-dir", folder.path()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunBcnews(folder, args);
}

std::string Snapshot::Text(int row, int col, int length) const {
  std::string s;
  for (int i = 0; i < length; ++i) {
    int at = (row - 1) * kTextColumns + (col - 1) + i;
    if (at < 0 || at >= kTextCells) break;
    s += rows[at / kTextColumns][at % kTextColumns];
  }
  return s;
}

int Snapshot::Attr(int row, int col) const { return attrs[row - 1][col - 1]; }

Snapshot ReadSnapshot(const TempFolder& folder, const std::string& name) {
  Snapshot snap;
  std::string txt = folder.Read(name + ".txt"), attr = folder.Read(name + ".attr");
  std::istringstream lines(txt), alines(attr);
  std::string line;
  while (std::getline(lines, line)) {
    std::string row;
    for (size_t i = 0; i < line.size();) row += char(ByteOfGlyph(NextCodePoint(line, i)));
    snap.rows.push_back(row);
  }
  while (std::getline(alines, line)) {
    std::vector<int> row;
    // Two hex digits make one attribute, so "1E07" gives 30 and 7.
    for (size_t i = 0; i + 1 < line.size(); i += 2) row.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
    snap.attrs.push_back(row);
  }
  snap.ok = snap.rows.size() == 25 && snap.attrs.size() == 25;
  for (int r = 0; snap.ok && r < 25; ++r) snap.ok = snap.rows[r].size() == 80 && snap.attrs[r].size() == 80;
  return snap;
}
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // A quote inside closes the quoted part, adds an escaped quote and opens a new part: it's
  // becomes 'it'\''s'.
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string IssueFolder() { return std::string(BCNEWS_SOURCE_DIR) + "/issue"; }

void CopySampleIssue(const TempFolder& folder, const std::string& except) {
  for (const char* f : kIssueFiles)
    if (except != f) folder.CopyIn(IssueFolder() + "/" + f, f);
}
