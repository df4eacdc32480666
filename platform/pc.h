// The emulated PC: the memory map (BIOS data area, graphics and text display
// memory, firmware identification bytes), the display and keyboard firmware
// services, the display ports, the timer tick, the palette and the files.
//
// The program's logic asks its questions here exactly as it would ask a PC;
// a front-end (terminal, window or headless) shows the result to a person and
// feeds the keyboard. Nothing here is ever read or written outside its bounds,
// whatever the arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FrontEnd;

// ---------------------------------------------------------------------------
// The hardware profile: the answers the PC gives. The default is a colour VGA
// in text mode 3 at 80x25 that needs no retrace wait, on a machine whose
// identification selects the enhanced keyboard interface.
struct HardwareProfile {
  uint8_t videoMode = 3;              // mode at start: 3 colour text, 7 monochrome text
  uint8_t textRows = 25;              // rows of the text modes (the row service answers rows - 1)
  uint16_t pageStart = 0;             // byte offset of the visible page (0040:004E)
  uint8_t activePage = 0;             // active display page reported by the video state
  bool rowService = true;             // display service 11h/30h answers
  bool enhancedAdapter = true;        // display service 12h/10h answers (EGA class or later)
  uint8_t egaModeRegister = 0;        // its answer BH: 0 colour, 1 monochrome
  uint8_t egaMemoryCode = 3;          // its answer BL: 0..3 for 64, 128, 192, 256 KB
  uint16_t egaFeatures = 0x0009;      // its answer CX: feature bits and switches, nonzero
  bool combinationService = true;     // display service 1Ah/00h answers
  uint8_t displayCombination = 8;     // active display combination code (8: VGA, colour)
  bool monoController = false;        // a controller at 3B4h/3B5h keeps register 0Fh
  bool monoStatusToggles = false;     // bit 7 of 3BAh changes with the retrace (Hercules)
  uint8_t herculesId = 0;             // bits 4..6 of 3BAh: the card's identification
  uint8_t modelByte = 0xFC;           // machine model at FFFFEh
  char firmwareDate[9] = "01/10/92";  // firmware date at FFFF5h, month/day/year
  bool enhancedKeyboard = true;       // bit 4 of 0040:0096: a 101/102-key keyboard
};

// Profiles that tests choose so that every path of the logic runs.
HardwareProfile ProfileColourVga();   // the default
HardwareProfile ProfileMonochrome();  // an MDA in mode 7
HardwareProfile ProfileOldColour();   // a colour adapter without the enhanced service (retrace wait)

// Powers the PC on afresh with this profile: clears every memory, the keyboard
// queue, the palette and the open files, and keeps the attached front-end.
void PcReset(const HardwareProfile& profile = HardwareProfile());
const HardwareProfile& PcProfile();

// ---------------------------------------------------------------------------
// Memory map, real-mode addresses (segment:offset, 20 bits). Addresses with no
// memory behind them read 0 and ignore writes.
uint8_t PcPeek(uint16_t segment, uint16_t offset);
void PcPoke(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PcPeekWord(uint16_t segment, uint16_t offset);

constexpr size_t kGraphicsBytes = 65536;  // one 64 KB bank at A000h
constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;

// The graphics memory as the 256-colour one-byte-per-pixel mode shows it, and
// four planes for the planar layouts; each is kGraphicsBytes long.
uint8_t* PcGraphicsMemory();
uint8_t* PcGraphicsPlane(int plane);  // plane 0..3; others give plane 0

// ---------------------------------------------------------------------------
// Firmware services, called with their registers as on the PC.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool zero = false;  // zero flag on return: set by the keyboard status services when no key waits
};
inline uint8_t High(uint16_t w) { return uint8_t(w >> 8); }
inline uint8_t Low(uint16_t w) { return uint8_t(w); }
inline uint16_t Word(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }

// Display services: 00h set mode, 06h/07h scroll up/down, 0Fh video state,
// 11h/30h font information (rows), 12h/10h enhanced adapter information,
// 1Ah/00h display combination.
void PcVideoService(Registers& r);
// Keyboard services: 00h/10h read a key (waiting), 01h/11h key status.
void PcKeyboardService(Registers& r);

// Display ports 3B4h, 3B5h, 3BAh, 3DAh.
uint8_t PcIn(uint16_t port);
void PcOut(uint16_t port, uint8_t value);

// The 256 palette entries, 6-bit components, and the 16 palette registers of
// the 16-colour modes.
constexpr int kPaletteBytes = 256 * 3;  // 768: r, g, b of each entry
void PcSetDacBlock(int first, int count, const uint8_t* rgb6);
const uint8_t* PcPalette();  // kPaletteBytes: r, g, b of entries 0..255
void PcSetPaletteRegister(int index, uint8_t value);
uint8_t PcPaletteRegister(int index);

// ---------------------------------------------------------------------------
// What the front-ends read.
bool PcGraphicsMode();  // the 320x200 256-colour screen is shown
uint8_t PcVideoMode();
constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;
constexpr int kTextCells = kTextRows * kTextColumns;
// The visible 80x25 text page, character and attribute of each cell, row by row.
void PcCopyTextPage(uint8_t cells[kTextCells * 2]);

// ---------------------------------------------------------------------------
// Keyboard: what the front-ends feed in. A keystroke is the word the keyboard
// service stores: scan code in the high byte, character in the low byte.
constexpr int kKeyQueueLength = 256;   // keystrokes the queue holds: far more than the PC's 15
void PcKeyStroke(uint16_t keystroke);  // a key struck: a key press, and queued unless the queue is full
void PcKeyPressOnly();                 // Shift, Ctrl or Alt alone: a press, nothing queued
uint32_t PcKeyPressCount();            // key presses so far
int PcKeysWaiting();

// ---------------------------------------------------------------------------
// Time. The clock is the front-end's (virtual when headless).
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;  // 18.2065
int64_t PcNow();                                         // nanoseconds of the monotonic clock
uint32_t PcTicks();                                      // timer ticks since power-on (0040:006C)
int64_t PcTickStart(uint32_t tick);                      // the clock time at which a tick begins

// The waits of the program. Each first presents the screen.
void PcSleepUntil(int64_t deadline);  // a timed pause (keys may still arrive)
void PcIdle();                        // a poll found the keyboard queue empty
void PcWaitForKey();                  // block until a key is queued
void PcWaitForKeyPress();             // block until the next key press after the call

// One line of the run's trace, when the front-end keeps one.
void PcTrace(const std::string& line);
void PcBell();
// Whether the program's standard input and output are a console that a person uses.
bool PcIsConsole();

// ---------------------------------------------------------------------------
// The issue: the folder (or archive) whose files the PC reads, kept for the
// whole run (PcReset leaves it). An empty path is the current folder, which is
// also where the files are looked for before any call. Returns false with a
// one-line reason that names the path when it is neither a folder nor an
// archive that can be read.
bool PcOpenIssue(const std::string& path, std::string* error);
void PcCloseIssue();  // back to the current folder

// What of the issue writing a file at path would write over: "the archive"
// (the issue's archive file itself), or the one of the count names of the
// issue's files that path is in the issue's folder, letter case ignored as
// the files are looked up, or through a link; "" when nothing.
std::string PcWriteOverIssue(const std::string& path, const char* const* names, int count);

// Files, by name relative to the issue's folder, for reading only. Letter
// case is ignored as on the PC's file system: a name that does not exist as
// written opens the file whose name differs from it only in case (the first
// in byte order where several do). Each
// returns 0 or the operating system's extended error code: 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle,
// 32 sharing violation, 33 lock violation, and 19 + n for device error n
// (31: general failure, for a read error of the medium).
constexpr int kFirstFileHandle = 5;  // 0 to 4 belong to the standard devices
constexpr int kFileHandles = 8;      // files open at once, handles 5 to 12
int PcOpenFile(const char* name, int* handle);
int PcReadFile(int handle, void* buffer, size_t count, size_t* got);
int PcCloseFile(int handle);

// ---------------------------------------------------------------------------
// Ending the program: unwinds to the program's entry, which closes the
// front-end and exits with the status. The message, if any, goes to standard
// error once the front-end has closed.
struct PcExit {
  int status;
  std::string message;
};
[[noreturn]] void PcEnd(int status, const std::string& message = "");

// The front-end that shows this PC; none (nullptr) behaves as a headless PC
// whose every wait returns at once and whose clock never moves by itself.
void PcAttachFrontEnd(FrontEnd* frontEnd);
