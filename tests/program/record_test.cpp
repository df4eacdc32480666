// Recordings of headless runs as animated GIF pictures: the file's frames and
// their delays read back block by block and by Pillow (where it is
// installed), the last frame equal to the last PNG snapshot, the times equal
// to the run's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// The frames of a GIF file as its blocks give them.
struct GifFrames {
  int width = 0, height = 0;  // the logical screen
  std::vector<int> delays;    // each frame's, hundredths of a second
  std::vector<int> areas;     // each frame's image, pixels
  std::vector<bool> keeps;    // each frame's: a transparent index keeps what is beneath
  bool loops = false;         // an application extension asks to play again
  std::string error;          // why the blocks could not be walked; empty when they could
};

GifFrames WalkGif(const std::string& f) {
  GifFrames g;
  auto byte = [&](size_t i) { return i < f.size() ? int(uint8_t(f[i])) : -1; };
  auto word = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
  if (f.compare(0, 6, "GIF89a") != 0) return g.error = "no GIF89a header", g;
  g.width = word(6), g.height = word(8);
  size_t at = 13;
  if (byte(10) & 0x80) at += 3u << ((byte(10) & 7) + 1);
  auto skipSubBlocks = [&] {
    while (byte(at) > 0) at += size_t(byte(at)) + 1;
    ++at;
  };
  int delay = -1;
  bool keeps = false;
  for (;;) {
    int b = byte(at);
    if (b == ';') return g;
    if (b == '!') {
      int label = byte(at + 1);
      if (label == 0xF9) delay = word(at + 4), keeps = (byte(at + 3) & 1) != 0;
      if (label == 0xFF) g.loops = true;
      at += 2;
      skipSubBlocks();
    } else if (b == ',') {
      g.areas.push_back(word(at + 5) * word(at + 7));
      int packed = byte(at + 9);
      at += 10;
      if (packed & 0x80) at += 3u << ((packed & 7) + 1);
      ++at;  // the minimum code size
      skipSubBlocks();
      if (delay < 0) return g.error = "an image without its graphic control extension", g;
      g.delays.push_back(delay);
      g.keeps.push_back(keeps);
      delay = -1;
    } else {
      return g.error = "a stray byte at " + std::to_string(at), g;
    }
    if (at > f.size()) return g.error = "cut short", g;
  }
}

// A Python with Pillow: the command that runs it, or "".
std::string Pillow() {
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0) return python;
  return "";
}

// Runs the keys headless in the folder with the arguments and --record
// run.gif, to the script's end (status 3); *gif is the recording walked. Skips
// where no VGA font is installed: the font's error comes first by design.
void RecordGif(const TempFolder& folder, const std::string& keys, std::vector<std::string> args, GifFrames* gif) {
  args.insert(args.end(), {"--record", "run.gif"});
  RunResult run = RunHeadless(folder, keys, args);
  if (run.status == 2 && run.err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font: " << run.err;
  ASSERT_EQ(run.status, 3) << run.err;
  *gif = WalkGif(folder.Read("run.gif"));
  ASSERT_EQ(gif->error, "");
}

// The windows page's second window over the first, where the script runs out.
const char kToWindows[] = "x Down Down Down Down Down Down Down Down Down Down Down Enter a";

TEST(RecordGif, TheFrameIsTheFourToThreeDisplayAt960x720) {
  TempFolder folder;
  CopySampleIssue(folder);
  GifFrames gif;
  ASSERT_NO_FATAL_FAILURE(RecordGif(folder, "x Down Enter", {}, &gif));
  if (IsSkipped()) return;
  EXPECT_EQ(gif.width, 960);
  EXPECT_EQ(gif.height, 720);
  ASSERT_FALSE(gif.areas.empty());
  EXPECT_EQ(gif.areas[0], 960 * 720);
}

// With square pixels the frame is the text page's raster itself, so that the
// last frame is the exit snapshot's picture pixel for pixel.
TEST(RecordGif, FramesDelaysAndTheLastFrameAsTheWindowDrawsIt) {
  TempFolder folder;
  CopySampleIssue(folder);
  GifFrames gif;
  ASSERT_NO_FATAL_FAILURE(RecordGif(folder, kToWindows, {"--aspect", "square"}, &gif));
  if (IsSkipped()) return;
  EXPECT_EQ(gif.width, 720);
  EXPECT_EQ(gif.height, 400);
  EXPECT_FALSE(gif.loops) << "it plays once";
  ASSERT_GT(gif.delays.size(), 20u);
  // The title picture until its key, over the whole frame; no frame shorter
  // than a player shows.
  EXPECT_EQ(gif.delays[0], 60);
  EXPECT_EQ(gif.areas[0], 720 * 400);
  EXPECT_FALSE(gif.keeps[0]) << "the first frame keeps nothing beneath it: players show their own background there";
  int total = 0, partial = 0, keeping = 0;
  for (size_t i = 0; i < gif.delays.size(); ++i) {
    EXPECT_GE(gif.delays[i], 2) << "frame " << i;
    total += gif.delays[i];
    if (gif.areas[i] < 720 * 400 / 2) ++partial;
    if (gif.keeps[i]) ++keeping;
  }
  EXPECT_GT(partial, int(gif.delays.size()) / 2) << "most frames store only what changed";
  EXPECT_GT(keeping, int(gif.delays.size()) / 2) << "and leave the pixels that did not change";

  // The same run's terminal recording: its last event is the end of the run,
  // to which the GIF's delays add up.
  RunResult cast = RunHeadless(folder, kToWindows, {"--aspect", "square", "--record", "run.cast"});
  ASSERT_EQ(cast.status, 3) << cast.err;
  std::string castText = folder.Read("run.cast");
  size_t last = castText.rfind("\n[", castText.size() - 2);
  ASSERT_NE(last, std::string::npos);
  double end = std::stod(castText.substr(last + 2));
  EXPECT_NEAR(total / 100.0, end, 0.006);

  std::string python = Pillow();
  if (python.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed: the frames are not composed";
  folder.Write("check.py",
               "import sys\n"
               "from PIL import Image, ImageChops\n"
               "gif = Image.open('run.gif')\n"
               "durations = []\n"
               "for i in range(gif.n_frames):\n"
               "    gif.seek(i)\n"
               "    durations.append(gif.info['duration'])\n"
               "last = gif.convert('RGB')\n"
               "snap = Image.open('exit.png').convert('RGB')\n"
               "box = ImageChops.difference(last, snap).getbbox() if last.size == snap.size else 'size'\n"
               "print(gif.n_frames, ' '.join(map(str, durations)), 'same' if box is None else box)\n");
  std::string command = "cd '" + folder.path() + "' && " + python + " check.py > check.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("check.out");
  std::string expected = std::to_string(gif.delays.size());
  for (int d : gif.delays) expected += (expected.empty() ? "" : " ") + std::to_string(d * 10);
  EXPECT_EQ(folder.Read("check.out"), expected + " same\n");
}

TEST(RecordGif, ARecordingThatCannotBeWrittenEndsTheRunWithStatus2) {
  TempFolder folder;
  CopySampleIssue(folder);
  for (const char* name : {"full.gif", "full.cast"}) {
    std::filesystem::create_symlink("/dev/full", folder.path() + "/" + name);
    RunResult run = RunHeadless(folder, "x Esc", {"--record", name});
    if (run.status == 2 && run.err.find("font") != std::string::npos) continue;  // no VGA font for the GIF
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.err.find(std::string("cannot write the recording ") + name), std::string::npos) << run.err;
  }
}

}  // namespace
