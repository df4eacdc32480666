// The issue as text, for the web archive and the plain-text output: each
// topic's article laid out as the viewer lays out its lines, read through the
// same file services as the viewer, or the texts of a built-in page's
// windows. Each line is laid out alone and keeps every row it prints, as an
// archive of the text should: the viewer shows a line of more rows than its
// view only by its last rows, and a form feed, cursor home or cursor up in a
// line acts on the whole view there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PageBlock;

struct TopicText {
  std::vector<std::string>
      rows;  // an article's rows as the viewer shows them: code page 437, at most 80 cells, trailing blanks dropped
  bool shownOtherwise = false;  // a line the viewer shows otherwise: more rows than its view, or a control acting on it
  std::string report;           // the error report's line when the article could not be read, else empty
  std::vector<const PageBlock*> windows;  // a built-in page's window texts in reading order; empty for an article
};

// Pre: the PC is powered on (PcReset) with no front-end attached, so that a
// failure ends only this read. index is a menu index, 0..kMenuItemCount - 1.
// Each article is read as the first one of a run would be.
TopicText ReadTopic(int16_t index);

// The issue's name: the menu's prompt without its key hint.
std::string IssueName();

// The whole issue as UTF-8 text in menu order, each topic's text under its
// title; an article that cannot be read has its report there in place of its
// text, and on standard error after the
// article's file name. Pre: as ReadTopic's. Returns the exit status:
// 0, or 1 when an article could not be read.
int PrintIssueText(std::FILE* out);
