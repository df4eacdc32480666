// The one table of the sequences that terminals send for keys, and the
// routines that read a complete sequence into keystrokes: xterm and VT220
// (CSI and SS3 letters, CSI number ~), the Linux console (CSI [ letter),
// modifyOtherKeys (CSI 27;mod;code ~) and the progressive keyboard protocol
// (CSI code;mod:event u), rxvt-unicode's own (CSI a..d, SS3 a..d, CSI number
// $ ^ @) and st's (CSI P, CSI 4 h). The terminal's answers to queries come
// out as replies.
#pragma once

#include <string>
#include <vector>

#include "tables/keys.h"
#include "frontends/terminal/keydecoder.h"

// A keystroke, or a press of a key that stores nothing, for a key and the
// modifiers of tables/keys.h. Ctrl+C and Ctrl+Z come out as Interrupt and
// Suspend.
void AppendKey(PcKey key, int modifiers, std::vector<InputEvent>* out);
// A character typed: ASCII through the US layout, other code points as the
// code page 437 byte (scan code 0) when the code page has them.
void AppendCharacter(char32_t code, int modifiers, std::vector<InputEvent>* out);

// Pre: sequence is complete, from ESC to its final byte. Sets *pasteStart or
// *pasteEnd for the bracketed paste markers. A key comes out with prefixMods
// (an ESC before the sequence: Alt) besides the modifiers it names.
void ReadCsi(const std::string& sequence, int prefixMods, std::vector<InputEvent>* out, bool* pasteStart,
             bool* pasteEnd);
void ReadSs3(const std::string& sequence, int prefixMods, std::vector<InputEvent>* out);
void ReadLinux(char letter, int prefixMods, std::vector<InputEvent>* out);
void ReadString(const std::string& sequence, std::vector<InputEvent>* out);
