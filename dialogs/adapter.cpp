// The display adapter query: DetectAdapter asks the display firmware and,
// where it cannot answer, probes the monochrome controller and status port,
// and packs the finding into one adapter code; QueryAdapter unpacks it.
//
// The adapter code: low byte the adapter type (1 MDA, 2 CGA, 3 Hercules
// InColor, 4 Hercules Graphics Card Plus, 5 other Hercules, 6 EGA, 7 PGA,
// 8 VGA, 9 MCGA), bits 8 to 14 the display memory in 16 KB units, bit 15 set
// for a monochrome display.
#include "dialogs/adapter.h"

#include "platform/pc.h"

namespace {

// CombinationTable: the display combination code of the firmware (low four
// bits) to an adapter code; a low byte of 0 leaves the adapter unsettled.
constexpr uint16_t kCombinationTable[16] = {
    0x0000,  //  0 no display
    0x8001,  //  1 MDA, monochrome display
    0x0102,  //  2 CGA, colour display
    0x0000,  //  3 reserved
    0x1006,  //  4 EGA, colour display
    0x9006,  //  5 EGA, monochrome display
    0x1007,  //  6 PGA, colour display
    0x9008,  //  7 VGA, monochrome display
    0x1008,  //  8 VGA, colour display
    0x0000,  //  9 reserved
    0x0409,  // 10 MCGA, digital colour display
    0x8409,  // 11 MCGA, monochrome display
    0x0409,  // 12 MCGA, analogue colour display
    0x0000,  // 13 none
    0x0000,  // 14 none
    0x0000,  // 15 none
};

constexpr uint16_t kCgaCode = 0x0102;              // colour, 16 KB: no monochrome controller
constexpr uint16_t kMdaCode = 0x8001;              // monochrome, no graphics memory
constexpr uint16_t kHerculesInColorCode = 0x8403;  // identification bits 101
constexpr uint16_t kHerculesPlusCode = 0x8404;     // identification bits 001
constexpr uint16_t kHerculesCode = 0x0405;         // any other identification

constexpr uint16_t kMonoIndexPort = 0x3B4;    // monochrome controller: register index
constexpr uint16_t kMonoDataPort = 0x3B5;     // monochrome controller: register data
constexpr uint16_t kMonoStatusPort = 0x3BA;   // monochrome display status
constexpr uint8_t kCursorLowRegister = 0x0F;  // the cursor address's low byte
constexpr uint8_t kProbeValue = 0x66;         // written to it and read back
constexpr int kProbeSettle = 256;             // busy-loop rounds before the read-back
constexpr int kRetraceReads = 32768;          // status reads to see bit 7 change
constexpr uint8_t kRetraceBit = 0x80;         // status bit 7: vertical retrace on Hercules cards
constexpr uint8_t kHerculesIdMask = 0x70;     // status bits 4 to 6: the card's identification

// The display combination service (1Ah/00h): the adapter code from
// CombinationTable, or 0 when the service is missing or the table does not
// settle it.
uint16_t AskDisplayCombination() {
  Registers r;
  r.ax = 0x1A00;
  PcVideoService(r);
  if (Low(r.ax) != 0x1A) return 0;
  uint16_t code = kCombinationTable[Low(r.bx) & 0x0F];
  return Low(code) != 0 ? code : 0;
}

// The enhanced adapter service (12h/10h), asked with the mode register preset
// to FFh and the feature pair to 0: an EGA code, or 0 with no answer.
uint16_t AskEnhancedAdapter() {
  Registers r;
  r.ax = 0x1200;
  r.bx = 0xFF10;
  r.cx = 0;
  PcVideoService(r);
  uint8_t modeRegister = High(r.bx);
  if (modeRegister == 0xFF || r.cx == 0) return 0;
  uint8_t memory = uint8_t((Low(r.bx) + 1) * 4);  // 64 KB to 256 KB in 16 KB units
  if (modeRegister != 0) memory = uint8_t(memory + 128);
  return Word(memory, 6);
}

// Whether a monochrome controller keeps a value in its cursor-low register;
// the register's value is put back afterwards.
bool ProbeMonoController() {
  PcOut(kMonoIndexPort, kCursorLowRegister);
  uint8_t saved = PcIn(kMonoDataPort);
  PcOut(kMonoDataPort, kProbeValue);
  for (volatile int settle = 0; settle < kProbeSettle;) settle = settle + 1;  // kept: volatile
  uint8_t readBack = PcIn(kMonoDataPort);
  PcOut(kMonoDataPort, saved);
  return readBack == kProbeValue;
}

// Whether status bit 7 changes within kRetraceReads reads: a Hercules card.
bool RetraceBitMoves() {
  uint8_t first = PcIn(kMonoStatusPort) & kRetraceBit;
  for (int i = 0; i < kRetraceReads; ++i)
    if ((PcIn(kMonoStatusPort) & kRetraceBit) != first) return true;
  return false;
}

uint16_t HerculesCode() {
  switch (PcIn(kMonoStatusPort) & kHerculesIdMask) {
    case 0x50: return kHerculesInColorCode;
    case 0x10: return kHerculesPlusCode;
    default: return kHerculesCode;
  }
}

}  // namespace

uint16_t DetectAdapter() {
  if (uint16_t code = AskDisplayCombination()) return code;
  if (uint16_t code = AskEnhancedAdapter()) return code;
  if (!ProbeMonoController()) return kCgaCode;
  if (!RetraceBitMoves()) return kMdaCode;
  return HerculesCode();
}

void QueryAdapter(int16_t& colourDisplay, int16_t& bestMode, int16_t& videoMemory) {
  uint16_t code = DetectAdapter();
  int memoryUnits = High(code);
  int type = Low(code);
  if (memoryUnits >= 128) {
    colourDisplay = 0;
    memoryUnits -= 128;
  } else {
    colourDisplay = -1;
  }
  videoMemory = int16_t(memoryUnits * 16);
  switch (type) {
    case 1: bestMode = 0; break;
    case 2: bestMode = 2; break;
    case 3:
    case 4:
    case 5:
      bestMode = 3;
      colourDisplay = 0;
      break;
    case 6: bestMode = colourDisplay == -1 ? 9 : 10; break;
    case 7:
    case 8:
    case 9: bestMode = 13; break;
    default: break;  // no such type: bestMode stays as it was
  }
}
