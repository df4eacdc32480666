// The PickList dialog: a pop-up window on rows 5 to 20, centred on column 40,
// with a prompt, a nine-row list box with a scroll bar, and OK and Cancel
// buttons. Up and Down move the highlight bar, Tab and Shift+Tab the focus,
// Enter chooses and Esc gives up.
#include "dialogs/picklist.h"

#include <algorithm>

#include "dialogs/adapter.h"
#include "dialogs/frame.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "screen/windows.h"

namespace {

// The key codes the dialog acts on.
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeyShiftTab = -15;
constexpr KeyCode kKeyUp = -72;
constexpr KeyCode kKeyDown = -80;

constexpr int kTopRow = 5;       // the window's top row
constexpr int kWindowRows = 16;  // rows 5 to 20
constexpr int kPromptRow = 7;
constexpr int kTitleColumn = 36;  // " PickList " on the top edge
constexpr int kListTop = 10;      // first list row
constexpr int kListBottom = 18;   // last list row
constexpr int kListRows = 9;
constexpr int kTrackTop = 11;  // the thumb's rows: 11 to 17
constexpr int kTrackBottom = 17;
constexpr int kOkRow = 11;      // the OK label's row
constexpr int kCancelRow = 17;  // the Cancel label's row
constexpr int kMinItemWidth = 12;
constexpr int kMaxItemWidth = 36;
constexpr int16_t kArrowAttr = 15;   // the scroll bar's arrows: white on black
constexpr int16_t kTrackAttr = 112;  // its track and thumb: black on light grey

const std::string kUpArrow = "\x18";
const std::string kDownArrow = "\x19";
const std::string kTrack = "\xB0";
const std::string kThumb = "\xDB";

enum Focus { kFocusList = 1, kFocusOk = 2, kFocusCancel = 3 };

// Where everything stands, worked out once from the strings.
struct Layout {
  int itemWidth;      // w: the longest string, 12 to 36
  int width;          // W = w + 24, the window's width, 36 to 60
  int left;           // L: the window's left column, 10 to 22
  int scrollBar;      // S = L + w + 6, on the list box's right side
  int buttons;        // B = L + w + 10, the buttons' left column
  int16_t colour;     // c: the whole dialog's attribute
  int16_t highlight;  // h: the highlight bar and the focused button
};

// The dialog's state while it runs.
struct PickState {
  int lower;       // the array's lowest index
  int upper;       // its highest (lower - 1 with no strings)
  int selected;    // lower to upper: the highlighted string
  int rowOffset;   // 0 to 8: the highlighted list row (row 10 + rowOffset)
  int focus;       // kFocusList, kFocusOk or kFocusCancel
  int step;        // strings per row of thumb travel: n / 7
  bool cancelled;  // the result will be -1
  bool done;       // the dialog ends after this key
};

// 40 - W / 2 rounded to the nearest whole number, a half to the even one.
int WindowLeft(int width) {
  if (width % 2 == 0) return 40 - width / 2;
  int below = 40 - (width + 1) / 2;  // the exact value is below + 0.5
  return below % 2 == 0 ? below : below + 1;
}

Layout MakeLayout(const BoundedStrings& items, int16_t colour, bool colourDisplay) {
  Layout g;
  size_t longest = 0;
  for (const std::string& s : items.items) longest = std::max(longest, s.size());
  g.itemWidth = int(std::clamp(longest, size_t(kMinItemWidth), size_t(kMaxItemWidth)));
  g.width = g.itemWidth + 24;
  g.left = WindowLeft(g.width);
  g.scrollBar = g.left + g.itemWidth + 6;
  g.buttons = g.left + g.itemWidth + 10;
  g.colour = colour;
  g.highlight = (colourDisplay || colour == 112) ? int16_t(14) : int16_t(112);
  return g;
}

// A string padded with spaces or cut to exactly w characters.
std::string ListText(const Layout& g, const std::string& s) {
  std::string t = s.substr(0, size_t(g.itemWidth));
  t.resize(size_t(g.itemWidth), ' ');
  return t;
}

void PutItem(const Layout& g, const BoundedStrings& items, int index, int row) {
  PutText(int16_t(row), int16_t(g.left + 5), ListText(g, items.items[size_t(index - items.lower)]), g.colour);
}

// Recolours a list row: the highlight bar's w + 2 cells.
void ColourRow(const Layout& g, int row, int16_t attr) {
  FillAttr(int16_t(row), int16_t(g.left + 4), 1, int16_t(g.itemWidth + 2), attr);
}

// Recolours a button's six label cells.
void ColourButton(const Layout& g, int focus, int16_t attr) {
  int row = focus == kFocusOk ? kOkRow : kCancelRow;
  FillAttr(int16_t(row), int16_t(g.buttons + 2), 1, 6, attr);
}

// Scrolls the list's inside one line: up (direction 0) or down (1).
void ScrollList(const Layout& g, int16_t direction) {
  ScrollBox(direction, kListTop, int16_t(g.left + 4), kListBottom, int16_t(g.left + g.itemWidth + 5), 1, g.colour);
}

void DrawTrack(const Layout& g) {
  for (int row = kTrackTop; row <= kTrackBottom; ++row) PutText(int16_t(row), int16_t(g.scrollBar), kTrack, kTrackAttr);
}

void DrawThumb(const Layout& g, int row) { PutText(int16_t(row), int16_t(g.scrollBar), kThumb, kTrackAttr); }

void DrawDialog(const Layout& g, const std::string& prompt) {
  int16_t c = g.colour;
  int w = g.itemWidth;
  OpenWindow(kTopRow, int16_t(g.left), kWindowRows, int16_t(g.width), c, 4, 4, -1);
  DrawFrame(kTopRow, int16_t(g.left), kWindowRows, int16_t(g.width), 5, c);  // outline, raised
  DrawFrame(9, int16_t(g.left + 3), 11, int16_t(w + 4), 9, c);               // list box, sunken
  DrawFrame(10, int16_t(g.buttons), 3, 10, 5, c);                            // OK button
  DrawFrame(16, int16_t(g.buttons), 3, 10, 5, c);                            // Cancel button
  PutText(kTopRow, kTitleColumn, " PickList ", c);
  PutText(kPromptRow, int16_t(40 - int(prompt.size()) / 2), prompt, c);
  PutText(kOkRow, int16_t(g.buttons + 4), "OK", c);
  PutText(kCancelRow, int16_t(g.buttons + 2), "Cancel", c);
  PutText(kListTop, int16_t(g.scrollBar), kUpArrow, kArrowAttr);
  DrawThumb(g, kTrackTop);
  for (int row = kTrackTop + 1; row <= kTrackBottom; ++row)
    PutText(int16_t(row), int16_t(g.scrollBar), kTrack, kTrackAttr);
  PutText(kListBottom, int16_t(g.scrollBar), kDownArrow, kArrowAttr);
}

void FillList(const Layout& g, const BoundedStrings& items, const PickState& s) {
  ScrollBox(1, kListTop, int16_t(g.left + 4), kListBottom, int16_t(g.left + g.itemWidth + 5), 0, g.colour);
  for (int r = 0; r < kListRows; ++r) {
    if (s.selected + r > s.upper)
      PutText(int16_t(kListTop + r), int16_t(g.left + 5), std::string(size_t(g.itemWidth), ' '), g.colour);
    else PutItem(g, items, s.selected + r, kListTop + r);
  }
}

// After a scroll: the new string on the row that came free, then the track
// and the thumb on the row of the selection's share of the list.
void ShowScrolled(const Layout& g, const BoundedStrings& items, const PickState& s, int row) {
  PutItem(g, items, s.selected, row);
  DrawTrack(g);
  DrawThumb(g, std::min((s.selected - s.lower) / s.step + kTrackTop, kTrackBottom));
}

void MoveDown(const Layout& g, const BoundedStrings& items, PickState& s) {
  if (s.focus != kFocusList || s.selected >= s.upper) return;
  ++s.selected;
  ColourRow(g, kListTop + s.rowOffset, g.colour);
  if (s.rowOffset < kListRows - 1) {
    ++s.rowOffset;
  } else {
    ScrollList(g, 0);
    ShowScrolled(g, items, s, kListBottom);
  }
  ColourRow(g, kListTop + s.rowOffset, g.highlight);
}

void MoveUp(const Layout& g, const BoundedStrings& items, PickState& s) {
  if (s.focus != kFocusList || s.selected <= s.lower) return;
  --s.selected;
  ColourRow(g, kListTop + s.rowOffset, g.colour);
  if (s.rowOffset > 0) {
    --s.rowOffset;
  } else {
    ScrollList(g, 1);
    ShowScrolled(g, items, s, kListTop);
  }
  ColourRow(g, kListTop + s.rowOffset, g.highlight);
}

void NextFocus(const Layout& g, PickState& s) {
  switch (s.focus) {
    case kFocusList:
      s.focus = kFocusOk;
      ColourButton(g, kFocusOk, g.highlight);
      break;
    case kFocusOk:
      s.focus = kFocusCancel;
      ColourButton(g, kFocusOk, g.colour);
      ColourButton(g, kFocusCancel, g.highlight);
      break;
    default:
      s.focus = kFocusList;
      ColourButton(g, kFocusCancel, g.colour);
      break;
  }
}

void PreviousFocus(const Layout& g, PickState& s) {
  switch (s.focus) {
    case kFocusList:
      s.focus = kFocusCancel;
      ColourButton(g, kFocusCancel, g.highlight);
      break;
    case kFocusOk:
      s.focus = kFocusList;
      ColourButton(g, kFocusOk, g.colour);
      break;
    default:
      s.focus = kFocusOk;
      ColourButton(g, kFocusCancel, g.colour);
      ColourButton(g, kFocusOk, g.highlight);
      break;
  }
}

void HandleKey(const Layout& g, const BoundedStrings& items, PickState& s, KeyCode key) {
  switch (key) {
    case kKeyDown: MoveDown(g, items, s); break;
    case kKeyUp: MoveUp(g, items, s); break;
    case kKeyTab: NextFocus(g, s); break;
    case kKeyShiftTab: PreviousFocus(g, s); break;
    case kKeyEnter:
      // With no strings at all there is nothing to choose: Enter gives up.
      s.cancelled = s.focus == kFocusCancel || s.upper < s.lower;
      s.done = true;
      break;
    case kKeyEsc: s.cancelled = s.done = true; break;
    default: break;
  }
}

// Waits for a key other than code 0. KeyReady lets the PC idle while the
// queue is empty, so the poll costs no processor time.
KeyCode NextKey() {
  for (;;) {
    while (!KeyReady()) {
    }
    KeyCode key = GetKey();
    if (key != 0) return key;
  }
}

}  // namespace

void PickList(int16_t& choice, std::string& prompt, const BoundedStrings& items, int16_t& colour) {
  int16_t colourDisplay = 0, bestMode = 0, videoMemory = 0;
  QueryAdapter(colourDisplay, bestMode, videoMemory);
  if (colour == 0) colour = 112;
  Layout g = MakeLayout(items, colour, colourDisplay == -1);
  if (prompt.size() > size_t(g.width - 8)) prompt.resize(size_t(g.width - 8));
  DrawDialog(g, prompt);

  PickState s{};
  s.lower = items.lower;
  s.upper = items.lower + int(items.items.size()) - 1;
  s.selected = s.lower;
  s.rowOffset = 0;
  s.focus = kFocusList;
  s.step = int(items.items.size()) / 7;
  FillList(g, items, s);
  ColourRow(g, kListTop, g.highlight);

  while (!s.done) HandleKey(g, items, s, NextKey());

  choice = s.cancelled ? int16_t(-1) : int16_t(s.selected);
  CloseWindow(-1);
}
