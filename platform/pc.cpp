// The emulated PC: memory map, display and keyboard firmware, ports, palette,
// timer and waits. Files are in pcfiles.cpp.
#include "platform/pc.h"

#include <algorithm>
#include <cstring>

#include "platform/frontend.h"
#include "tables/vga.h"

namespace {

constexpr size_t kTextMemoryBytes = 65536;  // B000:0000 to BFFF:000F

// All the PC's state, one record for the whole run; PcReset powers it on afresh.
struct PcState {
  HardwareProfile profile;
  uint8_t videoMode = 3;                // current mode: 3, 7 or 13h
  uint16_t pageStart = 0;               // visible page offset, bytes
  uint8_t palette[kPaletteBytes] = {};  // 256 entries of r, g, b, 0..63
  uint8_t paletteRegisters[16] = {};    // 16-colour palette registers, rgbRGB
  uint16_t keys[kKeyQueueLength] = {};  // keyboard queue, oldest at keyHead
  size_t keyHead = 0, keyCount = 0;     // ring buffer; keyCount <= kKeyQueueLength
  uint32_t keyPresses = 0;              // every key press, modifiers included
  uint8_t crtcIndex = 0;                // last index written to 3B4h
  uint8_t crtcCursorLow = 0;            // register 0Fh of the mono controller
  uint32_t statusReads = 0;             // reads of 3BAh/3DAh, drive the retrace bits
  int64_t powerOn = 0;                  // clock time of tick 0
  bool clockRead = false;               // the program read the clock since its last empty poll
  FrontEnd* frontEnd = nullptr;         // shows the PC and gives it keys and the clock; kept by PcReset
};

PcState* State() {
  static PcState state;
  return &state;
}

// The front-end attached, or none.
FrontEnd* Attached() { return State()->frontEnd; }

// The display memory, a record apart from the rest with nothing in it but
// zeros at the start, so that it lies in memory the program starts with
// zeroed and costs nothing until a page of it is written: a session in text
// mode touches a few pages of the 384 KB. PcReset clears what was written.
struct PcMemory {
  uint8_t text[kTextMemoryBytes];     // B0000h..BFFFFh: mono at 0, colour at 8000h
  uint8_t graphics[kGraphicsBytes];   // A0000h: the 256-colour screen, one byte a pixel
  uint8_t planes[4][kGraphicsBytes];  // the planar layouts' four planes
  bool planesHandedOut;               // the planes may hold something: cleared before the next mode 13h
  bool poweredOn;                     // PcReset ran: text and graphics may hold what the run wrote
};
PcMemory gMemory;

void ClearPlanes() {
  if (!gMemory.planesHandedOut) return;
  for (auto& plane : gMemory.planes) std::memset(plane, 0, sizeof plane);
  gMemory.planesHandedOut = false;
}

uint32_t Linear(uint16_t segment, uint16_t offset) { return (uint32_t(segment) * 16 + offset) & 0xFFFFF; }

uint8_t RomByte(uint32_t address) {
  const HardwareProfile& p = State()->profile;
  if (address == 0xFFFFE) return p.modelByte;
  if (address >= 0xFFFF5 && address < 0xFFFF5 + 8) return uint8_t(p.firmwareDate[address - 0xFFFF5]);
  return 0;
}

uint8_t BiosDataByte(uint32_t offset) {
  PcState& s = *State();
  switch (offset) {
    case 0x4E: return Low(s.pageStart);
    case 0x4F: return High(s.pageStart);
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F: return uint8_t(PcTicks() >> (8 * (offset - 0x6C)));
    case 0x96: return s.profile.enhancedKeyboard ? 0x10 : 0x00;
    default: return 0;
  }
}

bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The visible page's first byte in the text memory array.
size_t VisiblePageBase() {
  PcState& s = *State();
  return (s.videoMode == 7 ? 0 : 0x8000) + s.pageStart;
}

void SetMode(uint8_t mode) {
  PcState& s = *State();
  if (mode == 0x13) {
    s.videoMode = 0x13;
    std::memset(gMemory.graphics, 0, sizeof gMemory.graphics);
    ClearPlanes();
    std::memcpy(s.palette, kMode13Palette, sizeof s.palette);
    return;
  }
  s.videoMode = (mode == 7) ? 7 : 3;
  size_t base = s.videoMode == 7 ? 0 : 0x8000;
  for (size_t i = 0; i < 0x8000; i += 2) {  // the whole 32 KB of the mode's memory
    gMemory.text[base + i] = ' ';
    gMemory.text[base + i + 1] = 7;
  }
  s.pageStart = 0;
}

int ScreenRows() { return State()->profile.textRows; }

// Display services 06h and 07h: scroll the rectangle of the visible page.
// Coordinates are clipped to the screen; a line count of 0, or one that is not
// below the rectangle's height, blanks the rectangle.
void ScrollService(bool down, Registers& r) {
  PcState& s = *State();
  if (!IsTextMode(s.videoMode)) return;
  int rows = ScreenRows(), cols = kTextColumns;
  int top = High(r.cx), left = Low(r.cx);  // the rectangle, clipped to the screen
  int bottom = std::min<int>(High(r.dx), rows - 1), right = std::min<int>(Low(r.dx), cols - 1);
  int n = Low(r.ax);
  uint8_t attr = High(r.bx);
  if (top > bottom || left > right) return;
  if (n > bottom - top) n = 0;
  size_t base = VisiblePageBase();
  // Columns left to right of row y as one run of bytes, cut where the memory ends.
  size_t runBytes = size_t(right - left + 1) * 2;
  auto run = [&](int y, size_t* bytes) -> uint8_t* {
    size_t at = base + (size_t(y) * cols + left) * 2;
    *bytes = at >= kTextMemoryBytes ? 0 : std::min(runBytes, kTextMemoryBytes - at);
    return &gMemory.text[std::min(at, kTextMemoryBytes - 1)];
  };
  auto copyRow = [&](int to, int from) {
    size_t toBytes, fromBytes;
    uint8_t *d = run(to, &toBytes), *f = run(from, &fromBytes);
    std::memmove(d, f, std::min(toBytes, fromBytes));
  };
  auto blankRow = [&](int y) {
    size_t bytes;
    uint8_t* d = run(y, &bytes);
    for (size_t i = 0; i + 1 < bytes; i += 2) d[i] = ' ', d[i + 1] = attr;
  };
  if (n == 0) {
    for (int y = top; y <= bottom; ++y) blankRow(y);
  } else if (!down) {
    for (int y = top; y <= bottom - n; ++y) copyRow(y, y + n);
    for (int y = bottom - n + 1; y <= bottom; ++y) blankRow(y);
  } else {
    for (int y = bottom; y >= top + n; --y) copyRow(y, y - n);
    for (int y = top; y < top + n; ++y) blankRow(y);
  }
}

// The standard keyboard services (00h, 01h) see the keyboard of 84 keys: they
// drop the enhanced-only keystrokes and give the separate keys' words in their
// numeric-pad form. Returns false when the keystroke is to be dropped.
bool StandardForm(uint16_t& key) {
  uint8_t scan = High(key), ch = Low(key);
  if (scan == 0xE0) {  // KP Enter and KP /
    key = Word(ch == 0x2F ? 0x35 : 0x1C, ch);
    return true;
  }
  if (scan > 0x84 || ch == 0xF0) return false;
  if (ch == 0xE0 && scan != 0) key = Word(scan, 0);
  return true;
}

// The enhanced services (10h, 11h) give every keystroke; a character F0h
// comes back as 00h.
uint16_t EnhancedForm(uint16_t key) {
  if (Low(key) == 0xF0 && High(key) != 0) return Word(High(key), 0);
  return key;
}

void PopKey() {
  PcState& s = *State();
  s.keyHead = (s.keyHead + 1) % kKeyQueueLength;
  --s.keyCount;
}

// The oldest keystroke that the service can give, dropping the ones it cannot.
bool PeekKey(bool enhanced, uint16_t* out) {
  PcState& s = *State();
  while (s.keyCount > 0) {
    uint16_t key = s.keys[s.keyHead];
    if (enhanced) {
      *out = EnhancedForm(key);
      return true;
    }
    if (StandardForm(key)) {
      *out = key;
      return true;
    }
    PopKey();
  }
  return false;
}

}  // namespace

HardwareProfile ProfileColourVga() { return HardwareProfile(); }

HardwareProfile ProfileMonochrome() {
  HardwareProfile p;
  p.videoMode = 7;
  p.enhancedAdapter = false;
  p.combinationService = false;
  p.monoController = true;
  p.monoStatusToggles = false;
  return p;
}

HardwareProfile ProfileOldColour() {
  HardwareProfile p;
  p.rowService = false;
  p.enhancedAdapter = false;
  p.combinationService = false;
  return p;
}

void PcReset(const HardwareProfile& profile) {
  PcState& s = *State();
  for (int h = kFirstFileHandle; h < kFirstFileHandle + kFileHandles; ++h) PcCloseFile(h);
  FrontEnd* attached = s.frontEnd;
  s.~PcState();
  new (&s) PcState();
  s.frontEnd = attached;
  if (gMemory.poweredOn) {  // before the first power-on the display memory is still as the program began
    std::memset(gMemory.text, 0, sizeof gMemory.text);
    std::memset(gMemory.graphics, 0, sizeof gMemory.graphics);
  }
  gMemory.poweredOn = true;
  ClearPlanes();
  s.profile = profile;
  s.videoMode = profile.videoMode == 7 ? 7 : 3;
  SetMode(s.videoMode);
  s.pageStart = profile.pageStart;
  std::memcpy(s.palette, kMode13Palette, sizeof s.palette);
  s.powerOn = attached ? attached->Now() : 0;
}

const HardwareProfile& PcProfile() { return State()->profile; }

uint8_t PcPeek(uint16_t segment, uint16_t offset) {
  uint32_t a = Linear(segment, offset);
  if (a >= 0x400 && a < 0x500) return BiosDataByte(a - 0x400);
  if (a >= 0xA0000 && a < 0xB0000) return gMemory.graphics[a - 0xA0000];
  if (a >= 0xB0000 && a < 0xC0000) return gMemory.text[a - 0xB0000];
  if (a >= 0xF0000) return RomByte(a);
  return 0;
}

void PcPoke(uint16_t segment, uint16_t offset, uint8_t value) {
  uint32_t a = Linear(segment, offset);
  if (a >= 0xA0000 && a < 0xB0000) gMemory.graphics[a - 0xA0000] = value;
  else if (a >= 0xB0000 && a < 0xC0000) gMemory.text[a - 0xB0000] = value;
}

uint16_t PcPeekWord(uint16_t segment, uint16_t offset) {
  return Word(PcPeek(segment, uint16_t(offset + 1)), PcPeek(segment, offset));
}

uint8_t* PcGraphicsMemory() { return gMemory.graphics; }

uint8_t* PcGraphicsPlane(int plane) {
  gMemory.planesHandedOut = true;
  return gMemory.planes[(plane >= 0 && plane < 4) ? plane : 0];
}

void PcVideoService(Registers& r) {
  PcState& s = *State();
  const HardwareProfile& p = s.profile;
  switch (High(r.ax)) {
    case 0x00: SetMode(Low(r.ax) & 0x7F); break;
    case 0x06: ScrollService(false, r); break;
    case 0x07: ScrollService(true, r); break;
    case 0x0F:
      r.ax = Word(IsTextMode(s.videoMode) ? kTextColumns : 40, s.videoMode);
      r.bx = Word(p.activePage, Low(r.bx));
      break;
    case 0x11:
      if (Low(r.ax) == 0x30 && p.rowService) {
        r.dx = Word(High(r.dx), uint8_t(IsTextMode(s.videoMode) ? p.textRows - 1 : 24));
        r.cx = 16;
      }
      break;
    case 0x12:
      if (Low(r.bx) == 0x10 && p.enhancedAdapter) {
        r.bx = Word(p.egaModeRegister, p.egaMemoryCode);
        r.cx = p.egaFeatures;
      }
      break;
    case 0x1A:
      if (Low(r.ax) == 0x00 && p.combinationService) {
        r.ax = Word(High(r.ax), 0x1A);
        r.bx = Word(0, p.displayCombination);
      }
      break;
    default: break;
  }
}

void PcKeyboardService(Registers& r) {
  uint8_t fn = High(r.ax);
  bool enhanced = fn == 0x10 || fn == 0x11;
  uint16_t key = 0;
  switch (fn) {
    case 0x00:
    case 0x10:
      while (!PeekKey(enhanced, &key)) PcWaitForKey();
      PopKey();
      r.ax = key;
      break;
    case 0x01:
    case 0x11:
      r.zero = !PeekKey(enhanced, &key);
      if (!r.zero) r.ax = key;
      break;
    default: break;
  }
}

uint8_t PcIn(uint16_t port) {
  PcState& s = *State();
  const HardwareProfile& p = s.profile;
  switch (port) {
    case 0x3B5:
      if (!p.monoController) return 0xFF;
      return s.crtcIndex == 0x0F ? s.crtcCursorLow : 0;
    case 0x3BA: {
      uint32_t n = s.statusReads++;
      uint8_t v = uint8_t(n & 1);  // bit 0: in retrace on every other read
      if (p.monoStatusToggles && (n & 2)) v |= 0x80;
      return uint8_t(v | (p.herculesId & 0x70));
    }
    case 0x3DA: return uint8_t(s.statusReads++ & 1);
    default: return 0xFF;
  }
}

void PcOut(uint16_t port, uint8_t value) {
  PcState& s = *State();
  if (port == 0x3B4) s.crtcIndex = value;
  if (port == 0x3B5 && s.crtcIndex == 0x0F && s.profile.monoController) s.crtcCursorLow = value;
}

void PcSetDacBlock(int first, int count, const uint8_t* rgb6) {
  // Entries outside 0..255 are skipped: the block is clipped to them first,
  // so that the copy is one run of bytes.
  const int from = std::max(first, 0), to = std::min(first + std::max(count, 0), 256);
  if (from >= to) return;
  uint8_t* const out = State()->palette + from * 3;
  const uint8_t* const in = rgb6 + (from - first) * 3;
  const size_t n = size_t(to - from) * 3;
  // Eight bytes at a time, each kept to its low six bits.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, in + i, 8);
    v &= 0x3F3F3F3F3F3F3F3Full;
    std::memcpy(out + i, &v, 8);
  }
  for (; i < n; ++i) out[i] = in[i] & 63;
}

const uint8_t* PcPalette() { return State()->palette; }

void PcSetPaletteRegister(int index, uint8_t value) {
  if (index >= 0 && index < 16) State()->paletteRegisters[index] = value & 63;
}

uint8_t PcPaletteRegister(int index) { return (index >= 0 && index < 16) ? State()->paletteRegisters[index] : 0; }

bool PcGraphicsMode() { return State()->videoMode == 0x13; }

uint8_t PcVideoMode() { return State()->videoMode; }

void PcCopyTextPage(uint8_t cells[kTextCells * 2]) {
  size_t base = VisiblePageBase();
  for (size_t i = 0; i < size_t(kTextCells) * 2; ++i) {
    size_t at = base + i;
    cells[i] = at < kTextMemoryBytes ? gMemory.text[at] : 0;
  }
}

void PcKeyStroke(uint16_t keystroke) {
  PcState& s = *State();
  ++s.keyPresses;
  if (s.keyCount == size_t(kKeyQueueLength)) return;  // the PC would beep, and drops it
  s.keys[(s.keyHead + s.keyCount) % kKeyQueueLength] = keystroke;
  ++s.keyCount;
}

void PcKeyPressOnly() { ++State()->keyPresses; }

uint32_t PcKeyPressCount() { return State()->keyPresses; }

int PcKeysWaiting() { return int(State()->keyCount); }

namespace {

int64_t ClockNow() { return Attached() ? Attached()->Now() : 0; }

uint32_t TicksAt(int64_t now) {
  int64_t elapsed = now - State()->powerOn;
  if (elapsed < 0) elapsed = 0;
  return uint32_t(double(elapsed) * kTicksPerSecond / 1e9);
}

}  // namespace

int64_t PcNow() {
  State()->clockRead = true;
  return ClockNow();
}

uint32_t PcTicks() { return TicksAt(PcNow()); }

int64_t PcTickStart(uint32_t tick) {
  // The first nanosecond at which PcTicks() gives at least this tick.
  int64_t t = State()->powerOn + int64_t(double(tick) * 1e9 / kTicksPerSecond);
  while (uint32_t(double(t - State()->powerOn) * kTicksPerSecond / 1e9) < tick) ++t;
  return t;
}

void PcSleepUntil(int64_t deadline) {
  if (!Attached()) return;
  Attached()->Present();
  while (Attached()->Now() < deadline) Attached()->Sleep(deadline);
}

// Between two empty polls nothing the program can see changes but its keys
// and its clock, so a poll waits for input until the next tick when the
// program has read the clock since its last poll, and for input alone when
// it has not: a program waiting at a poll loop costs no wake-ups.
void PcIdle() {
  if (!Attached()) return;
  Attached()->Present();
  PcState& s = *State();
  int64_t deadline = kForever;
  if (s.clockRead) deadline = PcTickStart(TicksAt(ClockNow()) + 1);
  s.clockRead = false;
  Attached()->WaitInput(WaitKind::Poll, deadline);
}

void PcWaitForKey() {
  if (!Attached()) PcEnd(3, "the program waits for a key and no front-end gives one");
  Attached()->Present();
  while (State()->keyCount == 0) Attached()->WaitInput(WaitKind::Key, kForever);
}

void PcWaitForKeyPress() {
  if (!Attached()) PcEnd(3, "the program waits for a key press and no front-end gives one");
  Attached()->Present();
  uint32_t start = State()->keyPresses;
  while (State()->keyPresses == start) Attached()->WaitInput(WaitKind::KeyPress, kForever);
}

void PcTrace(const std::string& line) {
  if (Attached()) Attached()->Trace(line);
}

void PcBell() {
  if (Attached()) Attached()->Bell();
}

bool PcIsConsole() { return Attached() && Attached()->IsConsole(); }

void PcEnd(int status, const std::string& message) { throw PcExit{status, message}; }

void PcAttachFrontEnd(FrontEnd* frontEnd) {
  State()->frontEnd = frontEnd;
  State()->powerOn = frontEnd ? frontEnd->Now() : 0;
}
