// The program's top level: start-up, then the main menu again and again
// until it is cancelled.
#include <cstdint>

#include "app/app.h"
#include "app/menu_items.h"
#include "console/console.h"
#include "dialogs/picklist.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"

namespace {

constexpr int16_t kMenuColour = 126;                                  // the dialog's colour: yellow on light grey
constexpr int16_t kHintRow = 3, kHintCol = 5, kHintAttr = 31;         // white on blue
constexpr int16_t kNoticeRow = 23, kNoticeCol = 5, kNoticeAttr = 30;  // yellow on blue

struct MenuState {
  BoundedStrings menuItems;  // the items as the dialog gets them, indices 0 to 14, reloaded each pass
  int16_t menuChoice = 0;    // the dialog's result: an item index, or -1
  std::string prompt;        // the dialog's prompt; it may write back a cut one
  int16_t colour = 0;        // the dialog's colour variable, set to kMenuColour before each call
};
MenuState gMenu;

void LoadMenuItems() {
  gMenu.menuItems.lower = 0;
  gMenu.menuItems.items.assign(kMenuItemCount, std::string());
  for (int16_t i = 0; i < kMenuItemCount; ++i) gMenu.menuItems.items[i] = kMenuItems[i].text;
}

// Shows the menu screen and returns the reader's choice.
int16_t ShowMenu() {
  SetColour(0, 1);
  ClearView();
  FlushKeys();
  PutText(kHintRow, kHintCol, kMenuHint, kHintAttr);
  PutText(kNoticeRow, kNoticeCol, kMenuNotice, kNoticeAttr);
  LoadMenuItems();
  gMenu.prompt = kMenuPrompt;
  gMenu.colour = kMenuColour;
  PickList(gMenu.menuChoice, gMenu.prompt, gMenu.menuItems, gMenu.colour);
  return gMenu.menuChoice;
}

// Runs the chosen topic; false when the choice ends the program.
bool RunTopic(int16_t choice) {
  if (choice < 0 || choice >= kMenuItemCount) return false;
  const MenuItem& item = kMenuItems[choice];
  switch (item.action) {
    case MenuAction::Article: ShowArticle(item.fileName); break;
    case MenuAction::BrownArticle:
      SetColour(6, 6);
      ClearView();
      ShowArticle(item.fileName);
      break;
    case MenuAction::WindowsPage: ShowWindowsPage(); break;
    case MenuAction::WantedPage: ShowWantedPage(); break;
    case MenuAction::AboutPage: ShowAboutPage(); break;
  }
  return true;
}

}  // namespace

int RunProgram() {
  // The viewer's key strings are constants of the viewer: nothing to prepare.
  ShowTitlePicture();  // ends on the text screen, its view rows 1 to 24
  while (RunTopic(ShowMenu())) {
  }
  ClearView();
  return 0;
}

std::vector<const char*> IssueFileNames() {
  std::vector<const char*> names = {kTitlePictureName};
  for (const MenuItem& item : kMenuItems)
    if (item.fileName) names.push_back(item.fileName);
  return names;
}
