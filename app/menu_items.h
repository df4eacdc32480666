// The main menu's fixed texts and its fifteen topics, in menu order.
#pragma once

#include <cstdint>

// What choosing a topic does.
enum class MenuAction : uint8_t {
  Article,       // the article viewer on the topic's file
  BrownArticle,  // the screen cleared to brown first, then the article viewer
  WindowsPage,   // the window demonstration
  WantedPage,    // the call for contributions
  AboutPage,     // the page about the publication
};

struct MenuItem {
  const char* text;      // the item as the menu shows it
  MenuAction action;     // what choosing it does
  const char* fileName;  // the article's bare file name, letter case kept; nullptr for a page
};

constexpr int16_t kMenuItemCount = 15;  // indices 0 to 14, as the dialog returns them
extern const MenuItem kMenuItems[kMenuItemCount];

extern const char kMenuHint[];    // row 3, column 5, white on blue
extern const char kMenuNotice[];  // row 23, column 5, yellow on blue
extern const char kMenuPrompt[];  // the dialog's prompt above its list
