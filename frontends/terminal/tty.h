// The terminal taken and given back: raw input, the modes switched on (each
// with the bytes that switch it off), and the signals. Whatever way the
// program goes (its end, Ctrl+C, any signal whose default action ends it, a
// crash, a stop with Ctrl+Z) the terminal is put back as it was: the modes off in
// reverse order and the saved terminal settings restored, with writes that
// are safe inside a signal handler.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Puts the terminal on inFd into raw input (no echo, no line editing, no
// signals from keys, no output processing) and installs the signal handlers
// and the self-pipe that wakes the waits. False with a reason if it cannot.
bool TakeTerminal(int inFd, int outFd, std::string* error);
// Writes on now and keeps off, so that every way out writes it (the modes
// added last are switched off first). Both may be empty. The pair is written
// again when the program continues after a stop. False if the write failed.
bool AddTerminalMode(const std::string& on, const std::string& off);
// Gives the terminal back: the modes off, the settings restored, the signal
// handlers removed. With drainInput, first asks for the cursor position and
// drops what arrives until the answer (up to 200 ms), so that late key
// reports do not reach the shell. Does nothing the second time.
void ReleaseTerminal(bool drainInput);

// Whether a frame's synchronized update has begun and is not yet written
// whole: while it is, a way out ends it (CSI ? 2026 l) before the modes go
// off, so that a frame cut short leaves the terminal showing; it is sent
// nowhere else, since a terminal logs an end with no update begun.
void SetUpdateOpen(bool open);

// The self-pipe's reading end, readable when a signal has news.
int SignalFd();
enum SignalNews : int {
  kResized = 1,    // SIGWINCH: the size changed
  kContinued = 2,  // SIGCONT: the program was stopped and goes on; the terminal needs taking again
};
// The news since the last call (bits of SignalNews), draining the pipe.
int TakeSignalNews();

// Gives the terminal back and stops the program as Ctrl+Z would at a shell;
// returns true once it is continued, with kContinued as news. False, at
// once, when the program was started with stops ignored (no job control).
bool SuspendProgram();
// After a stop: raw input and the modes again.
bool RetakeTerminal();

// Writes all the bytes, retrying when interrupted. While the terminal takes
// no more, the write waits, and onInput (when given) is called each time
// input can be read meanwhile, so that Ctrl+C is seen: it may end the
// program from there. False when the terminal went away (the write failed
// with EIO, EPIPE or another error).
bool WriteTerminal(const char* data, size_t size, const std::function<void()>& onInput = nullptr);
// The terminal's columns and rows; false (and 80x25) when it does not say.
bool TerminalSize(int* columns, int* rows);
