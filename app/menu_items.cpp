// The main menu's fixed texts and its fifteen topics.
#include "app/menu_items.h"

// clang-format off
// index  item text                                 action                     file
const MenuItem kMenuItems[kMenuItemCount] = {
  /*  0 */ {"Arrays ()  What are they ?",           MenuAction::Article,       "array.txt"},
  /*  1 */ {"INPUT (Back to the Basics)",           MenuAction::Article,       "input.txt"},
  /*  2 */ {"Dictionary - of terms",                MenuAction::Article,       "dic.txt"},
  /*  3 */ {"Next Month - Coming Attractions",      MenuAction::Article,       "nxtmonth.txt"},
  /*  4 */ {"Variables - keeping track of values",  MenuAction::Article,       "variable.txt"},
  /*  5 */ {"Environment - What does it mean?",     MenuAction::Article,       "Envir.txt"},
  /*  6 */ {"Interrupts (Advanced Section)",        MenuAction::Article,       "interupt.txt"},
  /*  7 */ {"Questions (Commonly asked Q & A)",     MenuAction::Article,       "quest.txt"},
  /*  8 */ {"Editor's message (Please Read)",       MenuAction::BrownArticle,  "editor.txt"},
  /*  9 */ {"Mouse (programming it)",               MenuAction::Article,       "mouse.txt"},
  /* 10 */ {"Libraries (Combining Libraries)",      MenuAction::Article,       "lib.txt"},
  /* 11 */ {"Popup Windows",                        MenuAction::WindowsPage,   nullptr},
  /* 12 */ {"Wanted",                               MenuAction::WantedPage,    nullptr},
  /* 13 */ {"Printing (These files)",               MenuAction::Article,       "printing.txt"},
  /* 14 */ {"Why BrightcodeNews",                   MenuAction::AboutPage,     nullptr},
};
// clang-format on

const char kMenuHint[] = "Use Up or Down arrow to scroll thru PickList <Tab> or <Enter> to select";
// Also the footer of the web archive's index page, where it passes through Escape, so markup
// characters in it would show as plain text.
const char kMenuNotice[] = "Share this issue freely, but please keep all of its files as they are.";
// IssueName derives the issue's name from this text by cutting at the first " <" and dropping
// trailing blanks. Here the cut leaves "Brightcode August '94 Issue Vol 1" and two blanks, which
// then go. Keep a blank before the "<" of the key hint: without it nothing is cut and the hint
// becomes part of the name, in the text output's first line and in the titles of the archive's
// pages.
const char kMenuPrompt[] = "Brightcode August '94 Issue Vol 1   < ESC to QUIT >";
