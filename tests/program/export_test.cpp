// The issue written out: --export-html's web archive (valid pages, links that
// resolve, each article's text as the viewer shows it, nothing written
// outside the folder, every text escaped) and --text's plain text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tables/cp437.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The menu's articles: the menu index and the file of each.
struct Article {
  int index;         // 0..14
  const char* file;  // the article's file
};
std::vector<Article> MenuArticles() {
  std::vector<Article> articles;
  for (int i = 0; i < 15; ++i)
    if (kMenuTopics[i].file) articles.push_back({i, kMenuTopics[i].file});
  return articles;
}
const std::vector<Article> kArticles = MenuArticles();

std::string PageName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "topic-%02d.html", index + 1);
  return name;
}

// Every file name the archive may hold.
// The archive's files; the title picture only where the build writes PNG.
std::set<std::string> ArchiveNames() {
  std::set<std::string> names = {"index.html"};
#if BCNEWS_HAVE_PNG
  names.insert("title.png");
#endif
  for (int i = 0; i < 15; ++i) names.insert(PageName(i));
  return names;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string Unescape(const std::string& html) {
  static const std::pair<const char*, const char*> kReferences[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (size_t i = 0; i < html.size();) {
    bool matched = false;
    for (const auto& [ref, ch] : kReferences) {
      size_t n = std::strlen(ref);
      if (html.compare(i, n, ref) == 0) {
        out += ch;
        i += n;
        matched = true;
        break;
      }
    }
    if (!matched) out += html[i++];
  }
  return out;
}

// The lines of the article's <pre>, unescaped, as UTF-8.
std::vector<std::string> PreLines(const std::string& page) {
  size_t open = page.find("<pre");
  size_t start = page.find('>', open);
  size_t end = page.find("</pre>");
  std::vector<std::string> lines;
  if (open == std::string::npos || end == std::string::npos) return lines;
  std::istringstream in(Unescape(page.substr(start + 1, end - start - 1)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string RightTrimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The rows 3 to 20 of a snapshot (the article's 18 lines), UTF-8, trailing blanks dropped.
std::vector<std::string> ViewRows(const TempFolder& folder, const std::string& name) {
  std::istringstream in(folder.Read(name + ".txt"));
  std::vector<std::string> rows;
  int r = 0;
  for (std::string line; std::getline(in, line);)
    if (++r >= 3 && r <= 20) rows.push_back(RightTrimmed(line));
  return rows;
}

bool HaveTidy() { return std::system("tidy -v >/dev/null 2>&1") == 0; }

// tidy's findings for the page; empty when it is valid HTML5 without a warning.
std::string TidyFindings(const std::string& path) {
  std::string out = path + ".tidy";
  int raw = std::system(("tidy -q -e '" + path + "' >'" + out + "' 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  fs::remove(out);
  return raw == 0 ? "" : s.str() + "(tidy's status " + std::to_string(raw) + ")";
}

// Every href and src of the page names a file of the archive.
void ExpectLinksResolve(const std::string& folder, const std::string& page, const std::string& html) {
  static const std::regex kLink("(?:href|src)=\"([^\"]*)\"");
  int links = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kLink); it != std::sregex_iterator(); ++it) {
    std::string target = (*it)[1];
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + target)) << page << " links to " << target;
    ++links;
  }
  EXPECT_GT(links, 0) << page << " has no link";
}

TEST(ExportHtml, TheSampleIssueIsValidLinkedAndShowsWhatTheViewerShows) {
  TempFolder folder;
  CopySampleIssue(folder);
  std::set<std::string> before = NamesIn(folder.path());
  RunResult run = RunBcnews(folder, {"--export-html", "web"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string web = folder.path() + "/web";
  EXPECT_EQ(NamesIn(web), ArchiveNames());
  before.insert("web");
  EXPECT_EQ(NamesIn(folder.path()), before) << "a file written outside the archive's folder";

  std::string index = folder.Read("web/index.html");
  EXPECT_NE(index.find("<html lang=\"en\">"), std::string::npos);
#if BCNEWS_HAVE_PNG
  EXPECT_NE(index.find("alt=\""), std::string::npos);
#endif
  ExpectLinksResolve(web, "index.html", index);
  for (int i = 0; i < 15; ++i) {
    std::string page = folder.Read("web/" + PageName(i));
    EXPECT_NE(page.find("<title>"), std::string::npos) << PageName(i);
    EXPECT_NE(page.find("href=\"index.html\""), std::string::npos) << PageName(i) << " links back";
    ExpectLinksResolve(web, PageName(i), page);
    // The topics in menu order: the index's i-th link is this page.
    EXPECT_LT(index.find(PageName(i)), i < 14 ? index.find(PageName(i + 1)) : std::string::npos);
  }

  // Each article paged through in the viewer: each page of 18 rows equals
  // the archive's rows from the view's top line on.
  std::string script = "x ";
  for (const Article& a : kArticles) {
    for (int i = 0; i < a.index; ++i) script += "Down ";
    script += "Enter ";
    int rows = int(PreLines(folder.Read("web/" + PageName(a.index))).size());
    for (int top = 1, k = 0;; top += 18, ++k) {
      script += "snap:" + std::to_string(a.index) + "_" + std::to_string(k) + " ";
      if (top + 18 > rows) break;
      script += "PgDn ";
    }
    script += "Esc ";
  }
  RunResult view = RunHeadless(folder, script + "Esc");
  ASSERT_EQ(view.status, 0) << view.err;
  for (const Article& a : kArticles) {
    std::vector<std::string> lines = PreLines(folder.Read("web/" + PageName(a.index)));
    ASSERT_GT(lines.size(), 0u) << a.file;
    int n = int(lines.size());
    for (int k = 0;; ++k) {
      int top = std::max(1, std::min(1 + 18 * k, n - 17));
      std::vector<std::string> shown = ViewRows(folder, std::to_string(a.index) + "_" + std::to_string(k));
      ASSERT_EQ(shown.size(), 18u) << a.file;
      for (int r = 0; r < 18; ++r) {
        std::string want = top - 1 + r < n ? lines[size_t(top) + size_t(r) - 1] : "";
        EXPECT_EQ(shown[size_t(r)], want) << a.file << " line " << top + r;
      }
      if (1 + 18 * k + 18 > n) break;
    }
  }
}

TEST(ExportHtml, EveryPageIsValidHtml) {
  if (!HaveTidy()) GTEST_SKIP() << "tidy is not installed";
  TempFolder folder;
  CopySampleIssue(folder);
  // The hostile articles' pages too: a missing one, a binary one, markup and control bytes.
  fs::remove(folder.path() + "/array.txt");
  std::string binary;
  for (int i = 0; i < 40000; ++i) binary += char((i * 7919 + 13) % 256 == 13 ? 0 : (i * 7919 + 13) % 256);
  folder.Write("input.txt", binary);
  folder.Write("dic.txt", "<b>&amp;\"'\x01\x07\x0c\x1b\x7f\t<\r\n</pre><script>x</script>\r\n");
  RunResult run = RunBcnews(folder, {"--export-html", "web"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& name : ArchiveNames()) {
    if (name.ends_with(".html")) {
      EXPECT_EQ(TidyFindings(folder.path() + "/web/" + name), "") << name;
    }
  }
}

TEST(ExportHtml, AHostileIssueCannotInjectMarkupAndItsFailuresAreReported) {
  TempFolder folder;
  CopySampleIssue(folder, "array.txt");
  std::string binary;
  for (int i = 0; i < 40000; ++i) binary += char(i % 251 == 13 || i % 251 == 26 ? 0 : i % 251);
  folder.Write("input.txt", binary);  // no line end within 32,767 bytes
  folder.Write("dic.txt", std::string("1\t<b>&amp;\"x'\r\n") +
                              "a\x01\x07"
                              "b\x1b\x7f\xb3\r\n" +
                              "</pre><script>alert(1)</script>\r\n12345678\t9\r\n");
  RunResult run = RunBcnews(folder, {"--export-html", "web"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("array.txt: File not found in module MAINMOD  at address 1A4C:0152"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("input.txt: Illegal function call in module MAINMOD  at address 1A4C:0187"), std::string::npos)
      << run.err;
  EXPECT_EQ(NamesIn(folder.path() + "/web"), ArchiveNames());

  std::string missing = folder.Read("web/" + PageName(0));
  EXPECT_NE(missing.find("File not found in module MAINMOD  at address 1A4C:0152"), std::string::npos);
  EXPECT_EQ(missing.find("<pre"), std::string::npos);
  EXPECT_NE(folder.Read("web/" + PageName(1)).find("Illegal function call in module MAINMOD  at address 1A4C:0187"),
            std::string::npos);

  std::string page = folder.Read("web/" + PageName(2));
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("</pre><"), std::string::npos);
  EXPECT_EQ(page.find("&amp;\""), std::string::npos);
  EXPECT_NE(page.find("1       &lt;b&gt;&amp;amp;&quot;x&#39;"), std::string::npos) << page;
  EXPECT_NE(page.find("12345678        9"), std::string::npos);
  for (unsigned char c : page) EXPECT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int(c);
  std::vector<std::string> lines = PreLines(page);
  ASSERT_EQ(lines.size(), 4u);
  // The low bytes as the screen shows them: the bell sounds, the others are glyphs.
  std::string glyphs;
  for (uint8_t b : {uint8_t('a'), uint8_t(1), uint8_t('b'), uint8_t(0x1b), uint8_t(0x7f), uint8_t(0xb3)}) {
    char utf8[4];
    glyphs.append(utf8, Cp437ToUtf8(b, utf8));
  }
  EXPECT_EQ(lines[1], glyphs);
}

TEST(ExportHtml, AFolderThatHoldsFilesIsRefusedUnlessForced) {
  TempFolder folder, outside;
  CopySampleIssue(folder);
  fs::create_directory(folder.path() + "/web");
  folder.Write("web/keep.txt", "mine");
  outside.Write("target", "outside");
  fs::create_symlink(outside.path() + "/target", folder.path() + "/web/index.html");

  RunResult refused = RunBcnews(folder, {"--export-html", "web"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("not empty"), std::string::npos) << refused.err;
  EXPECT_FALSE(folder.Exists("web/topic-01.html"));

  RunResult forced = RunBcnews(folder, {"--export-html", "web", "--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(folder.Read("web/keep.txt"), "mine");
  EXPECT_EQ(outside.Read("target"), "outside") << "the link was followed";
  EXPECT_FALSE(fs::is_symlink(folder.path() + "/web/index.html"));
  EXPECT_NE(folder.Read("web/index.html").find("<!DOCTYPE html>"), std::string::npos);

  folder.Write("file", "x");
  EXPECT_EQ(RunBcnews(folder, {"--export-html", "file"}).status, 1);
  EXPECT_EQ(RunBcnews(folder, {"--export-html", "no/such/parent"}).status, 1);
  EXPECT_EQ(RunBcnews(folder, {"--force"}).status, 2);
}

// --text: the issue in menu order, each article's lines under its title, as
// the file holds them up to its Ctrl-Z, with the tabs expanded to every
// eighth column.
std::string ExpectedArticleText(const std::string& bytes) {
  std::string out, line;
  for (size_t i = 0; i < bytes.size() && bytes[i] != 26; ++i) {
    if (bytes[i] == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out += Cp437StringToUtf8(RightTrimmed(line)) + "\n";
      line.clear();
    } else if (bytes[i] == '\t') {
      do line += ' ';
      while (line.size() % 8 != 0);
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) out += Cp437StringToUtf8(RightTrimmed(line)) + "\n";
  return out;
}

TEST(Text, TheSampleIssueInMenuOrder) {
  TempFolder folder, issue;
  CopySampleIssue(issue);
  RunResult run = RunBcnews(folder, {"--text", issue.path()});  // the issue named on the command line
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Brightcode August '94 Issue Vol 1\n", 0), 0u);
  size_t at = 0;
  for (const Article& a : kArticles) {
    std::string text = ExpectedArticleText(issue.Read(a.file));
    size_t found = run.out.find(text, at);
    ASSERT_NE(found, std::string::npos) << a.file;
    EXPECT_GE(found, at) << a.file << " out of order";
    at = found + text.size();
  }
  for (const char* line : {"Popup Windows\n\nPop-up windows like these", "Wanted\n\nWanted ! Wanted !",
                           "Why BrightcodeNews\n\nEvery issue of this newsletter is\n", "\nmore.\n",
                           "Sorting Routines\n", "Sampleton, ST 00000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  EXPECT_NE(run.out.find("Arrays ()  What are they ?\n\n"), std::string::npos);
}

TEST(Text, AnArticleThatCannotBeReadGivesItsReportAndStatus1) {
  TempFolder folder;
  CopySampleIssue(folder, "dic.txt");
  RunResult run = RunBcnews(folder, {"--text"});
  EXPECT_EQ(run.status, 1);
  const std::string report = "File not found in module MAINMOD  at address 1A4C:0152";
  EXPECT_NE(run.err.find("dic.txt: " + report), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Dictionary - of terms\n\n" + report + "\n"), std::string::npos);
  EXPECT_NE(run.out.find(ExpectedArticleText(folder.Read("printing.txt"))), std::string::npos) << "the rest is printed";
}

}  // namespace

namespace {

// The exports keep every row a line prints, where the viewer shows some
// lines otherwise (a line of more rows than its view only by its last rows,
// a form feed or a cursor movement acting on the whole view). Whatever the
// viewer shows at any place in the article, the text holds it: each row it
// shows is a row of the text, or, where a cursor movement writes one line
// over the rows of another, each of its characters stands at its column in a
// row of the text. The web page notes where the viewer shows the article
// otherwise.
TEST(Text, NoTextTheViewerShowsIsMissingFromTheExports) {
  std::string lfOnly, longLine, plain;
  for (int i = 1; i <= 31; ++i) lfOnly += "row " + std::to_string(i) + "\n";
  for (int i = 0; i < 300; ++i) longLine += "word" + std::to_string(i) + " ";
  for (int i = 1; i <= 40; ++i) plain += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string article;
    bool overlay;  // a cursor movement writes over another line's rows
    bool note;     // the web page says the viewer shows it otherwise
  };
  const Case cases[] = {
      {"LF-only line ends", lfOnly + "\r\nlast\r\n", false, true},
      {"a line longer than the view", longLine + "\r\nafter\r\n", false, true},
      {"a form feed", "before\r\nfirst\x0csecond\r\nafter\r\n", false, true},
      {"cursor up and home", "top line\r\nsecond line\r\n\x1e\x1eXY\x0bHOME\r\nend\r\n", true, true},
      {"plain lines", plain, false, false},
  };
  std::string keys = "x Enter snap:v0";
  for (int k = 1; k <= 45; ++k) keys += " Down snap:v" + std::to_string(k);
  keys += " End snap:v46 PgUp snap:v47 Home snap:v48 Esc Esc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    CopySampleIssue(folder);
    folder.Write("array.txt", c.article);
    RunResult viewed = RunHeadless(folder, keys, {folder.path()});
    ASSERT_EQ(viewed.status, 0) << viewed.err;
    RunResult text = RunBcnews(folder, {"--text", folder.path()});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> rows;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);) rows.push_back(RightTrimmed(line));
    const std::set<std::string> exported(rows.begin(), rows.end());
    int shown = 0;
    for (int k = 0; k <= 48; ++k)
      for (const std::string& row : ViewRows(folder, "v" + std::to_string(k))) {
        shown += !row.empty();
        if (row.empty() || exported.count(row)) continue;
        ASSERT_TRUE(c.overlay) << "shown, not in the text: " << row;
        for (size_t col = 0; col < row.size(); ++col) {
          if (row[col] == ' ') continue;
          bool found = false;
          for (const std::string& r : rows) found = found || (col < r.size() && r[col] == row[col]);
          EXPECT_TRUE(found) << "column " << col + 1 << " of " << row;
        }
      }
    EXPECT_GT(shown, 0);
    RunResult web = RunBcnews(folder, {"--export-html", "web", folder.path()});
    ASSERT_EQ(web.status, 0) << web.err;
    EXPECT_EQ(folder.Read("web/topic-01.html").find("class=\"note\"") != std::string::npos, c.note);
  }
}

}  // namespace
