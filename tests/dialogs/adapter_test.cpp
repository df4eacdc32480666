// The display adapter query over hardware profiles: the display combination
// table, the enhanced adapter answer, the monochrome controller and status
// probes, and the three results unpacked from the code.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "dialogs/adapter.h"
#include "tests/support/test_pc.h"

namespace {

// A profile with no firmware answer and no monochrome controller: a CGA.
HardwareProfile Bare() {
  HardwareProfile p;
  p.combinationService = false;
  p.enhancedAdapter = false;
  p.monoController = false;
  return p;
}

HardwareProfile Combination(uint8_t code) {
  HardwareProfile p = Bare();
  p.combinationService = true;
  p.displayCombination = code;
  return p;
}

// Only the enhanced adapter service answers.
HardwareProfile Ega(uint8_t modeRegister, uint8_t memoryCode, uint16_t features = 0x0009) {
  HardwareProfile p = Bare();
  p.enhancedAdapter = true;
  p.egaModeRegister = modeRegister;
  p.egaMemoryCode = memoryCode;
  p.egaFeatures = features;
  return p;
}

HardwareProfile Mono(bool statusToggles, uint8_t herculesId = 0) {
  HardwareProfile p = Bare();
  p.monoController = true;
  p.monoStatusToggles = statusToggles;
  p.herculesId = herculesId;
  return p;
}

// A table code that does not settle the adapter falls through to the
// enhanced adapter answer (here a colour EGA with 256 KB).
HardwareProfile Unsettled(uint8_t code) {
  HardwareProfile p = Ega(0, 3);
  p.combinationService = true;
  p.displayCombination = code;
  return p;
}

struct AdapterCase {
  const char* name;
  HardwareProfile profile;
  uint16_t code;          // DetectAdapter
  int16_t colourDisplay;  // QueryAdapter's three results
  int16_t bestMode;
  int16_t videoMemory;
};

// A case prints as its name, so that the test's listing (and ctest's) stays one short line.
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

const AdapterCase kAdapterCases[] = {
    {"DefaultProfileIsColourVga", ProfileColourVga(), 0x1008, -1, 13, 256},
    {"VgaColour", Combination(8), 0x1008, -1, 13, 256},
    {"VgaMono", Combination(7), 0x9008, 0, 13, 256},
    {"McgaDigital", Combination(10), 0x0409, -1, 13, 64},
    {"McgaMono", Combination(11), 0x8409, 0, 13, 64},
    {"McgaAnalogue", Combination(12), 0x0409, -1, 13, 64},
    {"MdaFromTable", Combination(1), 0x8001, 0, 0, 0},
    {"CgaFromTable", Combination(2), 0x0102, -1, 2, 16},
    {"EgaColourFromTable", Combination(4), 0x1006, -1, 9, 256},
    {"EgaMonoFromTable", Combination(5), 0x9006, 0, 10, 256},
    {"Pga", Combination(6), 0x1007, -1, 13, 256},
    {"Code0FallsThrough", Unsettled(0), 0x1006, -1, 9, 256},
    {"Code3FallsThrough", Unsettled(3), 0x1006, -1, 9, 256},
    {"Code9FallsThrough", Unsettled(9), 0x1006, -1, 9, 256},
    {"Code13FallsThrough", Unsettled(13), 0x1006, -1, 9, 256},
    {"Code14FallsThrough", Unsettled(14), 0x1006, -1, 9, 256},
    {"Code15FallsThrough", Unsettled(15), 0x1006, -1, 9, 256},
    {"CodeFFKeepsLowBitsAndFallsThrough", Unsettled(0xFF), 0x1006, -1, 9, 256},
    {"CodeAboveFifteenUsesLowBits", Combination(0x18), 0x1008, -1, 13, 256},
    {"Ega128Colour", Ega(0, 1), 0x0806, -1, 9, 128},
    {"Ega128Mono", Ega(1, 1), 0x8806, 0, 10, 128},
    {"Ega64Colour", Ega(0, 0), 0x0406, -1, 9, 64},
    {"EgaModeStillFFIsNoAnswer", Ega(0xFF, 3), 0x0102, -1, 2, 16},
    {"EgaFeaturesStillZeroIsNoAnswer", Ega(0, 3, 0), 0x0102, -1, 2, 16},
    {"NoAnswersIsCga", Bare(), 0x0102, -1, 2, 16},
    {"MdaStatusStill", Mono(false), 0x8001, 0, 0, 0},
    {"MonochromeProfileIsMda", ProfileMonochrome(), 0x8001, 0, 0, 0},
    {"HerculesInColor", Mono(true, 0x50), 0x8403, 0, 3, 64},
    {"HerculesPlus", Mono(true, 0x10), 0x8404, 0, 3, 64},
    {"HerculesOther", Mono(true, 0x30), 0x0405, 0, 3, 64},
    {"HerculesIdZero", Mono(true, 0x00), 0x0405, 0, 3, 64},
};

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterTest, DetectsAndUnpacks) {
  const AdapterCase& k = GetParam();
  StartPc(k.profile);
  EXPECT_EQ(DetectAdapter(), k.code);
  int16_t colourDisplay = 99, bestMode = 99, videoMemory = 99;
  QueryAdapter(colourDisplay, bestMode, videoMemory);
  EXPECT_EQ(colourDisplay, k.colourDisplay);
  EXPECT_EQ(bestMode, k.bestMode);
  EXPECT_EQ(videoMemory, k.videoMemory);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AdapterTest, ::testing::ValuesIn(kAdapterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The controller probe writes its test value into the cursor-low register and
// puts the register's own value back.
TEST(AdapterProbe, PutsTheCursorRegisterBack) {
  StartPc(Mono(true, 0x50));
  PcOut(0x3B4, 0x0F);
  PcOut(0x3B5, 0x42);
  DetectAdapter();
  PcOut(0x3B4, 0x0F);
  EXPECT_EQ(PcIn(0x3B5), 0x42);
}

}  // namespace
