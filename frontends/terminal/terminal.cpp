// The terminal front-end: the emulated PC on the terminal of standard input
// and output. Each frame is composed from the PC's screen, compared with the
// last one presented and written as one buffer; the waits block in poll on
// the terminal and the signal pipe, feeding the keys that arrive to the PC.
#include "frontends/terminal/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/pc.h"
#include "frontends/shared/clock.h"
#include "frontends/terminal/abilities.h"
#include "frontends/terminal/cast.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/graphics.h"
#include "frontends/terminal/keydecoder.h"
#include "frontends/terminal/tty.h"
#include "frontends/terminal/writer.h"
#include "tables/keys.h"

namespace {

constexpr int kInterruptStatus = 130;              // Ctrl+C, as a shell reports SIGINT
constexpr int kTerminalGoneStatus = 128 + SIGHUP;  // the terminal went away, as a hang-up would end it
constexpr int64_t kQueryWait = 300'000'000;        // nanoseconds to wait for the answers at start-up
constexpr int64_t kSleepSlack = 1'000'000;         // the last nanoseconds of a pause, slept exactly
constexpr int kInputFd = 0, kOutputFd = 1;

class TerminalFrontEnd : public FrontEnd {
 public:
  ~TerminalFrontEnd() override { Close(); }

  bool Open(const TerminalOptions& options, std::string* error);

  int64_t Now() override { return MonotonicNow(); }
  void Present() override;
  void Sleep(int64_t deadline) override;
  void WaitInput(WaitKind kind, int64_t deadline) override;
  void Bell() override { bell_ = true; }  // sounded with the next frame: one bell a frame at most
  bool IsConsole() override { return true; }
  bool Monochrome() override { return abilities_.colours == ColourDepth::Mono; }
  void Close() override;

 private:
  void AskAbilities();
  bool WaitUntil(int64_t until);
  int64_t EscapeDeadline(int64_t until) const;
  void ReadInput();
  void SettleEscape();
  void KeepDecoded();
  void ActOnSignalNews();
  bool HandKeysToPc();
  bool ScreenUnchanged(bool graphics);
  void PictureErase(bool withPicture);
  void Write(const std::string& bytes);

  TerminalAbilities abilities_;                            // found out once, at the start
  KeyDecoder decoder_;                                     // the bytes typed so far that make no key yet
  int64_t escapeSince_ = 0;                                // when the decoder began to hold a possible sequence
  std::vector<InputEvent> decoded_;                        // what one read decoded, before KeepDecoded
  std::vector<InputEvent> pending_;                        // decoded, not yet handed to the PC; at most kKeyQueueLength
  bool interrupted_ = false;                               // Ctrl+C came: the program ends at the next hand-over
  bool bell_ = false;                                      // the bell rang since the last frame
  WriterState writer_;                                     // the terminal's cursor and pen after the last frame
  Frame last_, next_;                                      // the frame presented last and the one being composed
  std::vector<RowChange> changes_;                         // next_'s changed range per row
  std::string out_;                                        // one frame's bytes
  int columns_ = 80, rows_ = 25;                           // the terminal's size, >= 1 each
  bool repaint_ = true;                                    // the next frame writes every cell
  bool presenting_ = false;                                // the PC has presented a frame: news may repaint at once
  bool open_ = false;                                      // the terminal is taken
  CastFile* cast_ = nullptr;                               // the recording of the bytes written, when asked for
  PictureProtocol picture_ = PictureProtocol::HalfBlocks;  // how the 320x200 screen is shown, from abilities_
  Aspect aspect_ = Aspect::FourThree;  // the display's shape for the screen shown as an image in a small terminal
  bool pictureShown_ = false;          // an image of the picture may be on the terminal (not half blocks)
  bool message_ = false;               // the last frame is the size message: keys typed meanwhile are dropped
  // What the last frame showed, so that an unchanged screen costs no compose.
  bool shownGraphics_ = false;
  uint8_t page_[kTextCells * 2] = {}, shownPage_[kTextCells * 2] = {};
  std::vector<uint8_t> shownPixels_ = std::vector<uint8_t>(kGraphicsBytes);
  std::vector<uint8_t> shownPalette_ = std::vector<uint8_t>(kPaletteBytes);
};

bool TerminalFrontEnd::Open(const TerminalOptions& options, std::string* error) {
  if (!TakeTerminal(kInputFd, kOutputFd, error)) return false;
  // Timed waits end when asked, not up to the kernel's default 50 us later:
  // a one-unit delay is only 1.25 ms long.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  open_ = true;
  DetectFromEnvironment(options.colours, kOutputFd, &abilities_);
  // The alternate screen first, so that whatever a terminal makes of the
  // queries lands there and the first frame covers it.
  // Autowrap off: a frame never scrolls the screen, even written for a
  // size the terminal has just left or with glyphs drawn two columns wide.
  // The screen is cleared before it is left: a terminal without an alternate
  // screen (GNU screen by default, the Linux console) would keep the last
  // frame, with the shell's prompt mid-screen.
  bool ok = AddTerminalMode("\x1b[?1049h", "\x1b[H\x1b[2J\x1b[?1049l") && AddTerminalMode("\x1b[?25l", "\x1b[?25h") &&
            AddTerminalMode("\x1b[?7l", "\x1b[?7h") && AddTerminalMode("", "\x1b[0m");
  if (ok) {
    try {
      AskAbilities();
    } catch (const PcExit&) {  // the terminal went away while it was asked
      *error = "the terminal went away";
      Close();
      return false;
    }
  }
  ApplyAnsweredColours(options.colours, &abilities_);
  SettleCharset(&abilities_);
  // The sixteen colours set to the VGA's where the terminal has a palette of
  // its own to set (not GNU screen's, which passes nothing on): the
  // console's own sequence on the Linux console, OSC 4 on any other
  // terminal, whatever TERM says.
  if (ok && abilities_.colours == ColourDepth::Sixteen && !abilities_.inScreen) {
    std::string set, reset;
    PaletteSequences(abilities_.console, &set, &reset);
    ok = AddTerminalMode(set, reset);
    abilities_.paletteSet = true;
  }
  // The keyboard protocol with disambiguation (1), event types (2) and every
  // key as a sequence (8): lone Shift, Ctrl and Alt presses are seen, and
  // releases told apart. Pushed on the alternate screen's own stack.
  if (ok && abilities_.kittyKeyboard) ok = AddTerminalMode("\x1b[>11u", "\x1b[<u");
  ok = ok && AddTerminalMode("\x1b[?2004h", "\x1b[?2004l");
  if (ok && !abilities_.utf8) ok = AddTerminalMode("", "\x1b(B");  // ASCII again, whatever a frame left
  picture_ = Monochrome() ? PictureProtocol::HalfBlocks : ChoosePictureProtocol(abilities_);
  std::string pictureOn, pictureOff;
  PictureMode(picture_, &pictureOn, &pictureOff);
  if (ok && (!pictureOn.empty() || !pictureOff.empty())) ok = AddTerminalMode(pictureOn, pictureOff);
  if (!ok) {
    *error = std::string("cannot write to the terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  TerminalSize(&columns_, &rows_);
  ReadCellSize(kOutputFd, &abilities_);
  cast_ = options.cast;
  aspect_ = options.aspect;
  if (cast_) StartCast(cast_, columns_, rows_, Now());
  return true;
}

void TerminalFrontEnd::AskAbilities() {
  std::string queries = AbilityQueries(abilities_);
  if (!WriteTerminal(queries.data(), queries.size())) return;
  int64_t end = Now() + kQueryWait;
  while (!abilities_.answered && Now() < end) {
    WaitUntil(end);
    // The answers are taken here; keys typed meanwhile wait for the first wait.
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->kind != InputKind::Reply) {
        ++it;
        continue;
      }
      ApplyReply(it->reply, &abilities_);
      it = pending_.erase(it);
    }
  }
}

// Waits for input, signal news or the time until (kForever: no limit),
// whichever comes first, and takes what came. True if input was read.
bool TerminalFrontEnd::WaitUntil(int64_t until) {
  pollfd fds[2] = {{kInputFd, POLLIN, 0}, {SignalFd(), POLLIN, 0}};
  timespec timeout{};
  timespec* limit = nullptr;
  if (until != kForever) {
    timeout = ToTimespec(std::max<int64_t>(until - Now(), 0));
    limit = &timeout;
  }
  int n = ppoll(fds, 2, limit, nullptr);
  if (n < 0) {
    if (errno != EINTR) PcEnd(kTerminalGoneStatus);
    return false;
  }
  if (fds[1].revents & POLLIN) ActOnSignalNews();
  if (fds[0].revents & POLLIN) {
    ReadInput();
    return true;
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) PcEnd(kTerminalGoneStatus);
  return false;
}

// The earlier of until and the moment the decoder's held bytes count alone.
int64_t TerminalFrontEnd::EscapeDeadline(int64_t until) const {
  if (!DecoderWaiting(decoder_)) return until;
  return std::min(until, escapeSince_ + kLoneEscapeWait);
}

void TerminalFrontEnd::ReadInput() {
  char buf[4096];
  ssize_t n = read(kInputFd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) PcEnd(kTerminalGoneStatus);
  if (!DecoderWaiting(decoder_)) escapeSince_ = Now();
  DecodeBytes(&decoder_, buf, size_t(n), &decoded_);
  KeepDecoded();
}

void TerminalFrontEnd::SettleEscape() {
  if (!DecoderWaiting(decoder_) || Now() < escapeSince_ + kLoneEscapeWait) return;
  DecodeTimeout(&decoder_, &decoded_);
  KeepDecoded();
}

// Keeps what was decoded for the hand-over, as much as the PC's queue could
// hold: more keys than that, come at once, are dropped here as the PC would
// drop them, so that no flood of input builds up a backlog. Ctrl+C is noted
// and never dropped.
void TerminalFrontEnd::KeepDecoded() {
  for (const InputEvent& e : decoded_) {
    if (e.kind == InputKind::Interrupt) interrupted_ = true;
    else if (pending_.size() < size_t(kKeyQueueLength)) pending_.push_back(e);
  }
  decoded_.clear();
}

// Acts on the signals come since the last look (tty.cpp notes them): a
// program continued after a stop takes the terminal back, a resized one
// reads its size again; either repaints.
void TerminalFrontEnd::ActOnSignalNews() {
  int news = TakeSignalNews();
  if (news & kContinued) {
    if (!RetakeTerminal()) PcEnd(kTerminalGoneStatus);
    writer_ = WriterState();
    repaint_ = true;
  }
  if (news & kResized) {
    TerminalSize(&columns_, &rows_);
    if (cast_) CastResize(cast_, Now(), columns_, rows_);
    ReadCellSize(kOutputFd, &abilities_);
    repaint_ = true;
  }
  // A wait that blocks does not present again: the repaint is done here.
  if (repaint_ && presenting_) Present();
}

// Hands the decoded events to the PC, whatever its queue holds: each key is
// a key press, counted as the PC counts it, and queued while the queue has
// room (dropped when it is full, as a PC's full keyboard buffer drops it). So
// a wait for a key press sees every press. True if a key or a press reached
// the PC. Ctrl+C ends the program at once, whatever came before it.
bool TerminalFrontEnd::HandKeysToPc() {
  if (interrupted_) PcEnd(kInterruptStatus);
  bool delivered = false;
  for (const InputEvent& e : pending_) {
    // Under the message keys act unseen, so they are dropped, but for Esc,
    // which the message offers as the way back.
    bool esc = e.kind == InputKind::Keystroke && e.keystroke == KeystrokeOf(keys::kEsc, 0);
    if (message_ && !esc && (e.kind == InputKind::Keystroke || e.kind == InputKind::PressOnly)) continue;
    switch (e.kind) {
      case InputKind::Keystroke:
        PcKeyStroke(e.keystroke);
        delivered = true;
        break;
      case InputKind::PressOnly:
        PcKeyPressOnly();
        delivered = true;
        break;
      case InputKind::Suspend:
        if (SuspendProgram()) ActOnSignalNews();
        else PcKeyStroke(e.keystroke), delivered = true;  // no job control here: Ctrl+Z is a key like the others
        break;
      case InputKind::Interrupt:     // ended the program above
      case InputKind::Reply: break;  // an answer come too late: the start-up went on without it
    }
  }
  pending_.clear();
  return delivered;
}

void TerminalFrontEnd::Sleep(int64_t deadline) {
  for (;;) {
    HandKeysToPc();  // keys typed during a pause reach the queue as they come
    int64_t now = Now();
    if (now >= deadline) return;
    int64_t until = EscapeDeadline(deadline - kSleepSlack);
    if (now < until) {
      WaitUntil(until);
      SettleEscape();
      continue;
    }
    // The last stretch, exact to the deadline.
    if (SleepOnClockUntil(deadline)) return;
  }
}

void TerminalFrontEnd::WaitInput(WaitKind, int64_t deadline) {
  for (;;) {
    if (HandKeysToPc()) return;  // the program draws, and its next wait presents
    if (Now() >= deadline) return;
    WaitUntil(EscapeDeadline(deadline));
    SettleEscape();
  }
}

bool TerminalFrontEnd::ScreenUnchanged(bool graphics) {
  CellArea placed = FrameCells(columns_, rows_);
  if (last_.width != placed.columns || last_.height != placed.rows) return false;
  if (graphics != shownGraphics_) return false;
  if (graphics)
    return std::memcmp(PcGraphicsMemory(), shownPixels_.data(), kGraphicsBytes) == 0 &&
           std::memcmp(PcPalette(), shownPalette_.data(), kPaletteBytes) == 0;
  return std::memcmp(page_, shownPage_, sizeof page_) == 0;
}

// The image shown is erased, ahead of the frame's bytes, when the screen
// leaves the picture (every cell then written afresh over it), when
// everything is repainted, and before a new picture that would not draw
// over the old one.
void TerminalFrontEnd::PictureErase(bool withPicture) {
  if (!pictureShown_) return;
  bool leaving = !withPicture || repaint_;
  if (!leaving && !PictureErasedBeforeRedraw(picture_)) return;
  AppendPictureErase(picture_, &out_);
  pictureShown_ = false;
  if (leaving) repaint_ = true;
}

void TerminalFrontEnd::Present() {
  presenting_ = true;
  bool graphics = PcGraphicsMode();
  if (!graphics) PcCopyTextPage(page_);
  if (!repaint_ && ScreenUnchanged(graphics)) {
    if (bell_) Write("\a");
    bell_ = false;
    return;
  }
  PlaceFrame(&next_, columns_, rows_);
  bool withPicture = false;  // the picture goes as an image after the cells, which stay blank under it
  int firstRow = graphics ? 0 : FirstTextRow(page_, next_.width, next_.height);
  // Too small for the screen: where the terminal shows images, the whole
  // screen as one, scaled to fit; else the message.
  bool tooSmall = firstRow < 0 || next_.width < kTextColumns || next_.height < kTextRows - 1;
  std::string screenImage;
  bool screenPicture = tooSmall && !Monochrome() &&
                       AppendScreenPicture(picture_, aspect_, columns_, rows_, abilities_, &screenImage);
  message_ = tooSmall && !screenPicture;
  if (screenPicture) {
    withPicture = true;
  } else if (message_) {
    ComposeSizeMessage(columns_, rows_, graphics ? kTextRows : RowsNeeded(page_), &next_);
  } else if (graphics) {
    withPicture = picture_ != PictureProtocol::HalfBlocks;
    if (!withPicture)
      ComposeGraphics(PcGraphicsMemory(), PcPalette(), &next_, PictureCellShape(abilities_), abilities_.colours);
  } else {
    ComposeTextPage(page_, &next_, firstRow, Monochrome());
  }
  if (graphics) {
    std::memcpy(shownPixels_.data(), PcGraphicsMemory(), kGraphicsBytes);
    std::memcpy(shownPalette_.data(), PcPalette(), kPaletteBytes);
  } else {
    std::memcpy(shownPage_, page_, sizeof page_);
  }
  shownGraphics_ = graphics;
  out_.clear();
  PictureErase(withPicture);
  if (repaint_) {  // every cell written, from an unknown cursor and pen
    last_ = Frame();
    writer_ = WriterState();
    if (next_.width < columns_ || next_.height < rows_) {  // the terminal beyond the frame: black
      out_.append("\x1b[0m").append(
          ColourSequence(abilities_.colours, ColourCode(abilities_.colours, Rgb{0, 0, 0}), true));
      out_.append("\x1b[2J");
      if (abilities_.eraseKeepsBackground) {  // the frame's cells too: only what is not black is written
        last_ = next_;
        std::fill(last_.cells.begin(), last_.cells.end(), Cell{});
      }
    }
    repaint_ = false;
  }
  FindChanges(last_, next_, &changes_);
  // One synchronized update around all of it, image included.
  TerminalAbilities cells = abilities_;
  cells.synchronizedUpdate = false;
  WriteFrame(last_, next_, changes_, cells, &writer_, &out_);
  if (screenPicture) {
    out_.append(screenImage);
    writer_.row = writer_.col = -1;  // the cursor's place is unknown after the image
    writer_.doubtful = false;
    pictureShown_ = true;
  } else if (withPicture) {
    AppendPicture(picture_, PcGraphicsMemory(), PcPalette(), columns_, rows_, abilities_, &writer_, &out_);
    pictureShown_ = true;
  }
  std::swap(last_, next_);
  if (abilities_.synchronizedUpdate && !out_.empty()) {
    out_.insert(0, "\x1b[?2026h");
    out_.append("\x1b[?2026l");
  }
  if (bell_) out_ += '\a';
  bell_ = false;
  if (out_.empty()) return;
  bool update = abilities_.synchronizedUpdate;
  if (update) SetUpdateOpen(true);  // a way out in the middle of the write ends the update
  Write(out_);
  if (update) SetUpdateOpen(false);
}

void TerminalFrontEnd::Write(const std::string& bytes) {
  if (cast_) CastOutput(cast_, Now(), bytes);
  // While the terminal takes nothing, its input is still read: Ctrl+C ends the
  // program there, other keys wait for the program as usual.
  auto onInput = [this] {
    ReadInput();
    if (interrupted_) PcEnd(kInterruptStatus);
  };
  if (!WriteTerminal(bytes.data(), bytes.size(), onInput)) PcEnd(kTerminalGoneStatus);  // quietly: nobody reads
}

void TerminalFrontEnd::Close() {
  if (!open_) return;
  open_ = false;
  ReleaseTerminal(abilities_.kittyKeyboard);
}

}  // namespace

bool TerminalAddressable(const char* term) { return !term || std::strcmp(term, "dumb") != 0; }

std::unique_ptr<FrontEnd> CreateTerminalFrontEnd(const TerminalOptions& options, std::string* error) {
  auto frontEnd = std::make_unique<TerminalFrontEnd>();
  if (!frontEnd->Open(options, error)) return nullptr;
  return frontEnd;
}
