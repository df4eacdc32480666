// The web archive: valid HTML5 pages that work without scripts, each with a
// language, a title and a link back to the index; the articles in the
// viewer's colours and layout, code page 437 turned into UTF-8, every text
// escaped.
#include "exports/export_html.h"

#include <cstdio>

#include "app/app.h"
#include "app/article.h"
#include "exports/issuetext.h"
#include "app/menu_items.h"
#include "app/pages_text.h"
#include "tables/cp437.h"
#include "exports/outfolder.h"
#include "render/png.h"
#include "render/raster.h"
#include "tables/vga.h"

const char kIndexPage[] = "index.html";
const char kTitleImage[] = "title.png";

namespace {

// The title picture's size in the page (its 640x400 raster shown at 4:3).
constexpr int kAspectWidth = 640;
constexpr int kAspectHeight = 480;

constexpr uint8_t kArticleAttribute = 113;  // the viewer's blue on light grey

// Text for an HTML element or attribute value: code page 437 as UTF-8, and
// the five characters that could start or end markup as references.
std::string Escape(const std::string& cp437) {
  std::string out;
  for (char c : Cp437StringToUtf8(cp437)) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// The CSS colours of a text attribute (blink left out).
std::string ColoursOf(uint8_t attribute) {
  AttributeColours colours = ColoursOfAttribute(attribute);
  return "color:" + Hex(colours.fg) + ";background-color:" + Hex(colours.bg);
}

std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         title +
         "</title>\n<style>\n"
         "body{font-family:sans-serif;margin:1em auto;max-width:50em;padding:0 1em}\n"
         "pre{font-family:monospace;padding:1em;overflow-x:auto;line-height:1.2}\n"
         "img{max-width:100%;height:auto}\n"
         ".window{padding:0.5em 1em;margin:1em 0}\n"
         "</style>\n</head>\n<body>\n";
}

const char kPageEnd[] = "</body>\n</html>\n";

std::string BackLink() { return std::string("<nav><p><a href=\"") + kIndexPage + "\">Contents</a></p></nav>\n"; }

std::string ArticleBody(const TopicText& text) {
  if (!text.report.empty()) return "<p>This article could not be read: <samp>" + Escape(text.report) + "</samp></p>\n";
  std::string out;
  if (text.shownOtherwise)
    out +=
        "<p class=\"note\">Here each line of the article keeps every row it prints. The reader shows some of them "
        "otherwise: its view holds " +
        std::to_string(kViewLines) +
        " rows, so a line of more rows shows only its last ones there, and a form feed or a cursor movement in a "
        "line acts on the whole view.</p>\n";
  out += "<pre style=\"" + ColoursOf(kArticleAttribute) + "\">";
  for (const std::string& row : text.rows) out += Escape(row) + "\n";
  return out + "</pre>\n";
}

// Each window's text in its own colours, its lines as the screen breaks them.
std::string PageBody(const TopicText& text) {
  std::string out;
  for (const PageBlock* block : text.windows) {
    out += "<div class=\"window\" style=\"" + ColoursOf(uint8_t(block->attr)) + "\"><p>";
    for (int16_t l = 0; l < block->count; ++l) out += (l > 0 ? "<br>\n" : "") + Escape(block->lines[l].text);
    out += "</p></div>\n";
  }
  return out;
}

std::string TopicPage(int index, const TopicText& text) {
  std::string title = Escape(kMenuItems[index].text);
  return PageStart(title + " - " + Escape(IssueName())) + BackLink() + "<main>\n<h1>" + title + "</h1>\n" +
         (text.windows.empty() ? ArticleBody(text) : PageBody(text)) + "</main>\n" + kPageEnd;
}

std::string IndexPage(bool withPicture) {
  std::string name = Escape(IssueName());
  std::string out = PageStart(name) + "<main>\n<h1>" + name + "</h1>\n";
  if (withPicture)
    out += std::string("<p><img src=\"") + kTitleImage + "\" width=\"" + std::to_string(kAspectWidth) + "\" height=\"" +
           std::to_string(kAspectHeight) + "\" alt=\"The title picture of " + name + "\"></p>\n";
  out += "<h2>Contents</h2>\n<ol>\n";
  for (int i = 0; i < kMenuItemCount; ++i)
    out += "<li><a href=\"" + TopicPageName(i) + "\">" + Escape(kMenuItems[i].text) + "</a></li>\n";
  return out + "</ol>\n</main>\n<footer><p>" + Escape(kMenuNotice) + "</p></footer>\n" + kPageEnd;
}

// The title picture as the screen shows it at 4:3, as PNG bytes; false when
// this bcnews cannot write PNG.
bool TitlePng(std::string* bytes) {
  if (!PngAvailable()) return false;
  DrawTitlePicture();
  Picture picture;
  std::string why;
  return RasterScreen(&picture, &why) && EncodePng(picture, bytes, &why);
}

}  // namespace

std::string TopicPageName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "topic-%02d.html", index + 1);
  return name;
}

bool ExportHtml(const std::string& folder, bool force, std::vector<std::string>* reports, std::string* error) {
  int out = OpenOutputFolder(folder, force, error);
  if (out < 0) return false;
  std::string png;
  bool withPicture = TitlePng(&png);
  bool ok = !withPicture || WriteInFolder(out, kTitleImage, png, error);
  for (int16_t i = 0; ok && i < kMenuItemCount; ++i) {
    TopicText text = ReadTopic(i);
    if (!text.report.empty()) reports->push_back(std::string(kMenuItems[i].fileName) + ": " + text.report);
    ok = WriteInFolder(out, TopicPageName(i), TopicPage(i, text), error);
  }
  ok = ok && WriteInFolder(out, kIndexPage, IndexPage(withPicture), error);
  CloseOutputFolder(out);
  if (!ok) *error = "cannot write the archive in " + folder + ": " + *error;
  return ok;
}
