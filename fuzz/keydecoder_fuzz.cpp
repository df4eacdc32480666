// The terminal's key decoder fed arbitrary byte streams, cut into reads at
// arbitrary places. What must hold:
//  - every keystroke is one the key table produces (some key with some
//    modifiers), or a code page 437 character above 7Fh with scan code 0;
//  - Interrupt and Suspend are Ctrl+C and Ctrl+Z; a press stores nothing;
//  - a reply holds at most 16 values;
//  - the sequence held never outgrows its limit, and a timeout leaves the
//    decoder between keys;
//  - without timeouts, where the stream is cut changes nothing: the same
//    events come out as from one read of the whole stream.
// The first input byte chooses the cuts and whether a timeout falls at each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "tables/keys.h"
#include "frontends/terminal/keydecoder.h"

#include "fuzz/fuzz_check.h"

namespace {

const std::set<uint16_t>& ProducibleKeystrokes() {
  static const std::set<uint16_t> words = [] {
    std::set<uint16_t> w = TableKeystrokes();
    for (int ch = 0x80; ch < 0x100; ++ch) w.insert(uint16_t(ch));  // scan code 0: typed as Alt and the pad
    return w;
  }();
  return words;
}

void CheckEvent(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::Keystroke: REQUIRE(ProducibleKeystrokes().count(e.keystroke) == 1); break;
    case InputKind::PressOnly: break;
    case InputKind::Interrupt: REQUIRE(e.keystroke == KeystrokeOf(PcKey{0x2E}, kCtrl)); break;
    case InputKind::Suspend: REQUIRE(e.keystroke == KeystrokeOf(PcKey{0x2C}, kCtrl)); break;
    case InputKind::Reply: REQUIRE(e.reply.count >= 0 && e.reply.count <= 16); break;
    default: REQUIRE(!"an event of no known kind");
  }
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind || a.keystroke != b.keystroke) return false;
  if (a.kind != InputKind::Reply) return true;
  if (a.reply.kind != b.reply.kind || a.reply.count != b.reply.count || a.reply.ok != b.reply.ok) return false;
  for (int i = 0; i < a.reply.count; ++i)
    if (a.reply.values[i] != b.reply.values[i]) return false;
  return true;
}

// A small generator of cut lengths, so that one seed byte gives many cuts.
struct Cuts {
  uint32_t state;
  size_t Next() {
    state = state * 1103515245u + 12345u;
    uint32_t r = state >> 16;
    return (r & 3) == 0 ? 1 + (r >> 2) % 64 : 1 + (r >> 2) % 4;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const bool timeouts = mode & 1;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t count = size - 1;

  KeyDecoder cut;
  std::vector<InputEvent> events;
  Cuts cuts{mode};
  for (size_t at = 0; at < count;) {
    size_t n = std::min(cuts.Next(), count - at);
    DecodeBytes(&cut, bytes + at, n, &events);
    at += n;
    REQUIRE(cut.held.size() <= kLongestSequence);
    if (timeouts && DecoderWaiting(cut)) {
      DecodeTimeout(&cut, &events);
      REQUIRE(!DecoderWaiting(cut));
    }
  }
  DecodeTimeout(&cut, &events);
  REQUIRE(!DecoderWaiting(cut));
  for (const InputEvent& e : events) CheckEvent(e);

  if (timeouts) return 0;
  KeyDecoder whole;
  std::vector<InputEvent> once;
  DecodeBytes(&whole, bytes, count, &once);
  DecodeTimeout(&whole, &once);
  REQUIRE(once.size() == events.size());
  for (size_t i = 0; i < once.size(); ++i) REQUIRE(SameEvent(once[i], events[i]));
  return 0;
}
