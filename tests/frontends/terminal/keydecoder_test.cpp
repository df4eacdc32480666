/*
 * Feeds the key decoder the bytes that terminals send and compares the events it gives with
 * expected numbers. The table's cases go through Decode, which runs one decoder over a list of
 * reads and flattens its events with Codes, so the same bytes can be tried whole, cut in two and
 * one at a time. Tests that look at the decoder between calls, or at a reply's numbers, drive it
 * directly. Time is simulated: an unfinished sequence stays pending until DecodeTimeout is called,
 * so nothing here sleeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/keydecoder.h"

namespace {

// Events written as numbers: a keystroke word, or one of these.
constexpr uint32_t kPress = 0x10000, kInterrupt = 0x20000, kSuspend = 0x30000, kReply = 0x40000;

// Flattens events to plain numbers, so that a whole run compares with one vector equality. The
// expected keystroke words fit in 16 bits, and the markers start at 0x10000, so neither can be
// taken for the other. A reply keeps its kind but loses its values here.
std::vector<uint32_t> Codes(const std::vector<InputEvent>& events) {
  std::vector<uint32_t> codes;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputKind::Keystroke: codes.push_back(e.keystroke); break;
      case InputKind::PressOnly: codes.push_back(kPress); break;
      case InputKind::Interrupt: codes.push_back(kInterrupt); break;
      case InputKind::Suspend: codes.push_back(kSuspend); break;
      case InputKind::Reply: codes.push_back(kReply + uint32_t(e.reply.kind)); break;
    }
  }
  return codes;
}

// One decoder lives through all the reads, so a sequence cut between two strings must be completed
// from what it held. With timeout false, bytes still pending at the end yield no event; with true,
// the wait runs out once, after the last read.
std::vector<uint32_t> Decode(const std::vector<std::string>& reads, bool timeout = false) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  for (const std::string& r : reads) DecodeBytes(&d, r.data(), r.size(), &events);
  if (timeout) DecodeTimeout(&d, &events);
  return Codes(events);
}

// The terminal's name only labels failures; the decoder is never told it, so the cases must all
// hold under one set of rules. A keystroke has the scan code in its high byte and the character in
// its low one: 0x1E61 is key 0x1E with 'a' (0x61). In the bytes, a hex escape takes in every hex
// digit after it, so an Esc followed by a letter such as b needs the literal split in two.
struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<uint32_t> expected;
};

// What terminals send for keys, and the keystrokes the PC stores for them.
const std::vector<Case> kCases = {
    {"any", "a", {0x1E61}},
    {"any", "A~", {0x1E41, 0x297E}},
    {"any", "\r", {0x1C0D}},
    {"any", "\t", {0x0F09}},
    {"any", "\x7f", {0x0E08}},
    {"any", "\x08", {0x0E08}},
    {"any", "\x01\x1a", {0x1E01, kSuspend}},
    {"any", "\x03", {kInterrupt}},
    {"any", "\x1c\x1f", {0x2B1C, 0x0C1F}},
    {"any", "\xc3\xa9\xe2\x96\x91", {0x0082, 0x00B0}},  // é and ░ as their code page bytes
    {"any", "\xe2\x82\xac", {}},                        // € is not in the code page
    {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
    {"xterm", "\x1bOA\x1bOD", {0x48E0, 0x4BE0}},
    {"xterm", "\x1b[1;5A\x1b[1;3B\x1b[1;2C", {0x8DE0, 0xA000, 0x4DE0}},
    {"xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {0x47E0, 0x4FE0, 0x47E0, 0x4FE0}},
    {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x52E0, 0x53E0, 0x49E0, 0x51E0}},
    {"xterm", "\x1b[6;5~", {0x76E0}},
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"xterm", "\x1b[1;2P\x1b[1;5S", {0x5400, 0x6100}},
    {"xterm", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {0x3F00, 0x4000, 0x4400, 0x8500, 0x8600}},
    {"xterm", "\x1b[15;2~\x1b[24;5~", {0x5800, 0x8A00}},
    {"xterm", "\x1b[Z", {0x0F00}},
    {"xterm", "\x1b[27;5;106~", {0x240A}},  // modifyOtherKeys: Ctrl+J
    {"xterm", "\x1bx\x1bX\x1b\x7f", {0x2D00, 0x2D00, 0x0EF0}},
    {"alt prefix", "\x1b\x1b[B\x1b\x1bOA\x1b\x1b[6~\x1b\x1b[[A", {0xA000, 0x9800, 0xA100, 0x6800}},
    {"alt prefix", "\x1b\x1b[1;5B\x1b\x1b[97u", {0xA000, 0x1E00}},  // Alt wins over Ctrl, as on the PC
    {"alt prefix", "\x1b\x1bx\x1b\x1b\x1b[B", {0x011B, 0x2D00, 0x011B, 0xA000}},
    {"alt prefix", "\x1b\xc3\xa9\x1b\x1b[E", {kPress, kPress}},  // Alt+é and Alt+pad 5: nothing on the PC
    {"rxvt", "\x1b[a\x1b[b\x1b[c\x1b[d", {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
    {"rxvt", "\x1bOa\x1bOb\x1bOc\x1bOd", {0x8DE0, 0x91E0, 0x74E0, 0x73E0}},
    {"rxvt", "\x1b[5$\x1b[6^\x1b[7@\x1b[3$", {0x49E0, 0x76E0, 0x77E0, 0x53E0}},
    {"rxvt", "\x1b[7~\x1b[8~", {0x47E0, 0x4FE0}},
    {"st", "\x1b[P\x1b[4h\x1b[1;2P\x1bOP", {0x53E0, 0x52E0, 0x5400, 0x3B00}},
    {"vt220", "\x1b[1~\x1b[4~\x1b[11~\x1b[14~", {0x47E0, 0x4FE0, 0x3B00, 0x3E00}},
    {"linux", "\x1b[[A\x1b[[C\x1b[[E", {0x3B00, 0x3D00, 0x3F00}},
    {"kitty", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", {0x011B, 0x1C0D, 0x0F09, 0x0E08}},
    {"kitty", "\x1b[97u\x1b[97;2u\x1b[49;2u\x1b[97;5u", {0x1E61, 0x1E41, 0x0221, 0x1E01}},
    {"kitty", "\x1b[97;65u", {0x1E41}},                                   // Caps Lock on
    {"kitty", "\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u", {0x1E61, 0x1E61}},  // press, repeat, release
    {"kitty", "\x1b[57441;2u\x1b[57441;1:3u\x1b[57448;5:1u", {kPress, kPress}},
    {"kitty", "\x1b[1;1:3A\x1b[1;5:1B\x1b[13~", {0x91E0, 0x3D00}},
    {"kitty", "\x1b[57407u\x1b[57407;129u\x1b[57414u", {0x4800, 0x4838, 0xE00D}},  // pad 8, with Num Lock
    {"kitty", "\x1b[99;5u\x1b[122;5u", {kInterrupt, kSuspend}},
    {"kitty", "\x1b[57399;1:2u\x1b[57428u", {0x5200}},  // a repeat counts; a media key is none of the PC's
    {"paste",
     "\x1b[200~a\x1b"
     "b\x01\r\n\xc3\xa9\x1b[201~c",
     {0x1E61, 0x3062, 0x1C0D, 0x0082, 0x2E63}},
    // A paste whose end never comes: Ctrl+C, of either form, still ends the program.
    {"paste", "\x1b[200~ab\x03\x1b[99;5u\x1b[97u", {0x1E61, 0x3062, kInterrupt, kInterrupt}},
    {"paste", "\x1b[200~\x1b[A\n\n\x1b[201~", {0x1C0D, 0x1C0D}},
    {"reply",
     "\x1b[?1u\x1b[?62;4;22c\x1b[?2026;2$y",
     {kReply + uint32_t(ReplyKind::KeyboardFlags), kReply + uint32_t(ReplyKind::DeviceAttributes),
      kReply + uint32_t(ReplyKind::ModeReport)}},
    {"reply", "\x1b_Gi=31;OK\x1b\\\x1b]11;rgb:0000/0000/0000\x07z", {kReply + uint32_t(ReplyKind::Graphics), 0x2C7A}},
    {"noise", "\x1b[9999999999999~\x1b[>1;2c\x1b[?1;2$pq", {0x1071}},
};

TEST(KeyDecoder, SequencesFromSeveralTerminalsWholeAndSplitAnywhere) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode({c.bytes}), c.expected) << c.terminal << " whole: " << testing::PrintToString(c.bytes);
    // Starts at 1 and stops before the size, so neither part is empty: the three bytes of Esc [ A
    // are cut after 1 and after 2, and a one-byte case has no cut. No timeout comes between the
    // parts, so an Esc at the end of the first must not become a key yet.
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      EXPECT_EQ(Decode({c.bytes.substr(0, at), c.bytes.substr(at)}), c.expected)
          << c.terminal << " split at " << at << ": " << testing::PrintToString(c.bytes);
    }
    // Single bytes make the decoder carry its state over many reads in a row, which a single cut
    // does not.
    std::vector<std::string> bytes;
    for (char ch : c.bytes) bytes.push_back(std::string(1, ch));
    EXPECT_EQ(Decode(bytes), c.expected) << c.terminal << " byte by byte: " << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, TheWaitSettlesWhatAnEscStarted) {
  // The events are split by when they may appear: those certain from the bytes alone, and those
  // that only the end of the wait decides.
  struct Timed {
    std::string bytes;
    std::vector<uint32_t> beforeTimeout, afterTimeout;
  };
  const Timed cases[] = {
      {"\x1b", {}, {0x011B}},               // a lone Esc
      {"\x1b\x1b", {}, {0x011B, 0x011B}},   // two Escs typed fast: two Escs
      {"\x1b\x1b[", {}, {0x011B, 0x1AF0}},  // Esc, then Alt+[
      {"\x1b[", {}, {0x1AF0}},              // Alt+[
      {"\x1bO", {}, {0x1800}},              // Alt+O
      {"\x1bP", {}, {0x1900}},              // Alt+P, though it starts a string too
      {"\x1b[1;", {}, {}},                  // a sequence cut short: dropped
      {"\xc3", {}, {}},                     // half a character: dropped
      {"a\x1b", {0x1E61}, {0x011B}},
  };
  for (const Timed& c : cases) {
    KeyDecoder d;
    std::vector<InputEvent> events;
    DecodeBytes(&d, c.bytes.data(), c.bytes.size(), &events);
    EXPECT_EQ(Codes(events), c.beforeTimeout) << testing::PrintToString(c.bytes);
    // Even where no event came out, the decoder must report that it holds something, half a UTF-8
    // character included.
    EXPECT_TRUE(DecoderWaiting(d)) << testing::PrintToString(c.bytes);
    // Emptied so that the next comparison sees only what the timeout added.
    events.clear();
    DecodeTimeout(&d, &events);
    EXPECT_EQ(Codes(events), c.afterTimeout) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(DecoderWaiting(d));
    // A leftover Esc would turn this b into Alt+b; the plain 0x3062 shows that nothing was kept.
    DecodeBytes(&d, "b", 1, &events);  // and the decoder goes on as fresh
    EXPECT_EQ(Codes(events).back(), 0x3062u);
  }
}

TEST(KeyDecoder, AnEscTypedDuringAPasteThatNeverEndsEndsIt) {
  EXPECT_EQ(Decode({"\x1b[200~x", "\x1b"}, true), (std::vector<uint32_t>{0x2D78, 0x011B}));
  // Here y arrives before the timeout, so the Esc counts as pasted and is dropped: y comes out as
  // 0x1579, not as Alt+y, and the timeout at the end adds nothing.
  EXPECT_EQ(Decode({"\x1b[200~x", "\x1b", "y"}, true), (std::vector<uint32_t>{0x2D78, 0x1579}));
}

TEST(KeyDecoder, AnOverlongSequenceIsDroppedWithoutGrowing) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  std::string huge = "\x1b[" + std::string(10000, '1') + "~q";
  DecodeBytes(&d, huge.data(), huge.size(), &events);
  // The ~ still ends the oversized sequence, so q is read as a key and none of the 10000 digits
  // leaks out as typing.
  EXPECT_EQ(Codes(events), (std::vector<uint32_t>{0x1071}));
  // Capacity is checked rather than size, since a container usually keeps its capacity when
  // emptied and so still shows how far it had grown.
  EXPECT_LE(d.held.capacity(), 4 * kLongestSequence);
  std::string string = "\x1b_" + std::string(10000, 'x') + "\x1b\\w";
  DecodeBytes(&d, string.data(), string.size(), &events);
  EXPECT_EQ(Codes(events).back(), 0x1177u);
}

TEST(KeyDecoder, RepliesCarryTheirNumbers) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  std::string s = "\x1b[?62;4;22c\x1b[?2026;2$y";
  DecodeBytes(&d, s.data(), s.size(), &events);
  // Must stop the test on a wrong count, because the lines below index both events.
  ASSERT_EQ(events.size(), 2u);
  // The values keep the order sent, without the ? prefix: 62;4;22 gives a count of 3 with 4 at
  // index 1, and 2026;2 gives the mode, then its state.
  EXPECT_EQ(events[0].reply.count, 3);
  EXPECT_EQ(events[0].reply.values[1], 4);
  EXPECT_EQ(events[1].reply.values[0], 2026);
  EXPECT_EQ(events[1].reply.values[1], 2);
}

}  // namespace
