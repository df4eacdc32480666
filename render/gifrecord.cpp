// The GIF recorder: each frame drawn, compared with the picture the frames
// so far have left, and stored as the rectangle that holds every change.
#include "render/gifrecord.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "render/display.h"
#include "render/raster.h"
#include "tables/vga.h"
#include "render/vgafont.h"
#include "render/gifwriter.h"
#include "render/outfile.h"

namespace {

constexpr int64_t kCentisecond = 10'000'000;  // nanoseconds
constexpr int kMostColours = 256;             // of one colour table
// The global table's index after the sixteen text colours: transparent, a
// pixel of a text frame that its frame leaves as it was.
constexpr uint8_t kUnchanged = 16;

// The clock's time in whole hundredths, rounded to the nearest.
int64_t Centiseconds(int64_t ns) { return (ns + kCentisecond / 2) / kCentisecond; }

uint32_t Key(const uint8_t* rgb) { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }

// The nearest colour of the table from index first on (squared distance).
uint8_t Nearest(const std::vector<Rgb>& table, size_t first, const uint8_t* rgb) {
  size_t best = first;
  int bestDistance = 1 << 30;
  for (size_t i = first; i < table.size(); ++i) {
    int dr = table[i].r - rgb[0], dg = table[i].g - rgb[1], db = table[i].b - rgb[2];
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return uint8_t(best);
}

class GifRecorder : public FrameRecorder {
 public:
  bool Open(const std::string& path, Aspect aspect, const VgaFont& font, std::string* error) {
    path_ = path;
    font_ = &font;
    aspect_ = aspect;
    RecordingSize(aspect, &width_, &height_);
    int why = 0;
    if (!file_.Open(path, &why)) {
      *error = "cannot write the recording " + path + ": " + std::strerror(why);
      return false;
    }
    global_.assign(kTextColours, kTextColours + 16);
    for (size_t i = 0; i < global_.size(); ++i) globalIndex_[Key(&global_[i].r)] = uint8_t(i);
    global_.push_back(Rgb{0, 0, 0});  // kUnchanged's entry
    shown_.width = width_;
    shown_.height = height_;
    shown_.rgb.assign(size_t(width_) * size_t(height_) * 3, 0);
    out_ = GifAnimationStart(width_, height_, global_);
    return true;
  }
  // The screen rastered again in the rows that changed (blinking text in its
  // visible phase, as the snapshots show it).
  void Frame(int64_t time) override {
    bool changed = RasterChangedScreen(&frame_, *font_, true, &raster_);
    if (have_ && (!changed || (raster_.width == pending_.width && raster_.rgb == pending_.rgb)))
      return;  // the same screen again: the frame goes on
    if (have_) {
      int64_t delay = Centiseconds(time) - Centiseconds(start_);
      if (delay >= kShortestFrame) {
        Store(pending_, delay);
        start_ = time;
      }  // else merged: the new screen takes the short one's place and time
    } else {
      start_ = time;
    }
    pending_ = raster_;
    have_ = true;
  }

  bool Finish(int64_t time, std::string* error) override {
    Frame(time);
    if (have_) Store(pending_, Centiseconds(time + kRecordedKeyPause) - Centiseconds(start_));
    out_ += ';';
    Flush();
    int why = 0;
    if (!error_.empty()) file_.Discard();  // a frame that could not be written: no recording
    else if (!file_.Commit(&why)) error_ = WriteError(why);
    if (!error_.empty()) *error = error_;
    return error_.empty();
  }

 private:
  std::string WriteError(int why) const { return "cannot write the recording " + path_ + ": " + std::strerror(why); }

  // Writes the bytes held: the start, or the last frame's once its delay is final.
  void Flush() {
    if (error_.empty() && !file_.Write(out_)) error_ = WriteError(file_.Error());
    out_.clear();
  }

  // Adds the raster, as the display of the frame's size shows it, as a frame
  // of delay hundredths over what is shown; an unchanged picture lengthens
  // the last frame instead.
  void Store(const Picture& raster, int64_t delay) {
    DrawDisplay(raster, aspect_, width_, height_, &scale_, &scaled_, &picture_);
    const Picture& picture = picture_;
    int left = width_, top = height_, right = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* a = &picture.rgb[size_t(y) * width_ * 3];
      const uint8_t* b = &shown_.rgb[size_t(y) * width_ * 3];
      if (std::memcmp(a, b, size_t(width_) * 3) == 0) continue;
      int x0 = 0, x1 = width_ - 1;
      while (std::memcmp(a + x0 * 3, b + x0 * 3, 3) == 0) ++x0;
      while (std::memcmp(a + x1 * 3, b + x1 * 3, 3) == 0) --x1;
      left = std::min(left, x0), right = std::max(right, x1);
      top = std::min(top, y), bottom = y;
    }
    bool first = lastDelayAt_ == std::string::npos;
    if (right < 0 && !first) {
      Lengthen(delay);
      return;
    }
    // The first frame covers the whole screen: players show what no frame
    // has drawn as their own background, not black.
    if (first) left = top = 0, right = width_ - 1, bottom = height_ - 1;
    GifFrame frame;
    frame.left = uint16_t(left), frame.top = uint16_t(top);
    frame.width = uint16_t(right - left + 1), frame.height = uint16_t(bottom - top + 1);
    Colour(picture, frame.left, frame.top, frame.width, frame.height, !first, &frame);
    frame.delay = uint16_t(std::min<int64_t>(delay, 0xFFFF));
    Flush();  // the frame before is complete
    lastDelayAt_ = kGifFrameDelayAt;
    out_ = GifAnimationFrame(frame);
    Show(frame);
  }

  // What the frame's rectangle shows from now on: each pixel its table's
  // colour (the nearest one where the rectangle held more than 256), the
  // transparent ones as they were; outside it nothing changed.
  void Show(const GifFrame& frame) {
    const std::vector<Rgb>& table = frame.localColours.empty() ? global_ : frame.localColours;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        uint8_t index = frame.pixels[size_t(y) * frame.width + size_t(x)];
        if (int(index) == frame.transparent) continue;
        const Rgb& c = table[index];
        uint8_t* to = &shown_.rgb[((size_t(frame.top) + size_t(y)) * size_t(width_) + frame.left + size_t(x)) * 3];
        to[0] = c.r, to[1] = c.g, to[2] = c.b;
      }
  }

  void Lengthen(int64_t delay) {
    unsigned was = uint8_t(out_[lastDelayAt_]) | unsigned(uint8_t(out_[lastDelayAt_ + 1])) << 8;
    unsigned now = unsigned(std::min<int64_t>(was + delay, 0xFFFF));
    out_[lastDelayAt_] = char(now & 0xFF);
    out_[lastDelayAt_ + 1] = char(now >> 8);
  }

  // The rectangle's pixels as indices: into the sixteen text colours where
  // they hold all of them, else into a table of the rectangle's own colours
  // (beyond 256 of them, the nearest of the first 256); with keepBeneath, the
  // pixels that stay as they were transparent in either.
  void Colour(const Picture& picture, int left, int top, int width, int height, bool keepBeneath, GifFrame* frame) {
    frame->pixels.resize(size_t(width) * height);
    bool global = true;
    for (int y = 0; global && y < height; ++y)
      for (int x = 0; global && x < width; ++x)
        global = globalIndex_.count(Key(&picture.rgb[(size_t(top + y) * width_ + left + x) * 3])) != 0;
    // The pixels that stay as they were are transparent: kUnchanged of the
    // global table, or the local table's first entry, kept for them.
    if (global && keepBeneath) frame->transparent = kUnchanged;
    size_t firstColour = 0;  // of the local table: after its transparent entry
    if (!global && keepBeneath) {
      frame->localColours.push_back(Rgb{0, 0, 0});
      frame->transparent = 0;
      firstColour = 1;
    }
    std::unordered_map<uint32_t, uint8_t> local;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* rgb = &picture.rgb[(size_t(top + y) * width_ + left + x) * 3];
        uint8_t& index = frame->pixels[size_t(y) * width + x];
        bool same = keepBeneath && std::memcmp(rgb, &shown_.rgb[(size_t(top + y) * width_ + left + x) * 3], 3) == 0;
        if (global) {
          index = same ? kUnchanged : globalIndex_[Key(rgb)];
          continue;
        }
        if (same) {
          index = 0;
          continue;
        }
        auto it = local.find(Key(rgb));
        if (it != local.end()) {
          index = it->second;
        } else if (frame->localColours.size() < size_t(kMostColours)) {
          index = uint8_t(frame->localColours.size());
          local[Key(rgb)] = index;
          frame->localColours.push_back(Rgb{rgb[0], rgb[1], rgb[2]});
        } else {
          index = Nearest(frame->localColours, firstColour, rgb);
        }
      }
    }
  }

  std::string path_;
  const VgaFont* font_ = nullptr;                      // the installed font, found before the recording opened
  ShownFrame frame_;                                   // the screen last rastered
  Picture raster_;                                     // its raster
  Aspect aspect_ = Aspect::FourThree;                  // the display's shape
  int width_ = 0, height_ = 0;                         // the frame's size (RecordingSize)
  OutFile file_;                                       // open from Open to Finish, given up if never finished
  std::vector<Rgb> global_;                            // the global colour table: the sixteen text colours
  std::unordered_map<uint32_t, uint8_t> globalIndex_;  // 0xRRGGBB -> its index in global_
  std::string out_;                                    // the bytes not yet written: the last frame's, or the start
  size_t lastDelayAt_ = std::string::npos;  // where the last frame's delay stands in out_; npos before the first
  Picture shown_;                           // what the frames stored so far show; black before the first
  SharpScale scale_;                        // the raster's scale to the display, kept while the sizes are
  Picture scaled_, picture_;                // the raster scaled, and the display: kept between frames
  Picture pending_;                         // the latest screen's raster, not yet stored: it lasts until the next
  int64_t start_ = 0;                       // when pending_ began to show, recording nanoseconds
  bool have_ = false;                       // pending_ holds a screen
  std::string error_;                       // why the recording could not be written, kept for Finish
};

}  // namespace

void RecordingSize(Aspect aspect, int* width, int* height) {
  *width = aspect == Aspect::FourThree ? kRecording43Width : kTextWidth;
  *height = aspect == Aspect::FourThree ? kRecording43Height : kTextHeight;
}

std::unique_ptr<FrameRecorder> OpenGifRecorder(const std::string& path, Aspect aspect, std::string* error) {
  std::string why;
  const VgaFont* font = InstalledVgaFont(&why);
  if (!font) {
    *error = "cannot record " + path + ": " + why;
    return nullptr;
  }
  auto recorder = std::make_unique<GifRecorder>();
  if (!recorder->Open(path, aspect, *font, error)) return nullptr;
  return recorder;
}
