// The error report: the program's only failure path. When a file or string
// service fails, the report is written on the text screen, the one-line text
// goes to standard error once the front-end has closed, and the program ends
// with exit status 1.
#pragma once

#include <cstdint>
#include <string>

// The failures that the program can meet.
enum class RunError : uint8_t {
  FileNotFound,         // "File not found": missing, or not to be opened for another reason
  PathFileAccess,       // "Path/File access error": access refused
  PermissionDenied,     // "Permission denied": locked by another program
  IllegalFunctionCall,  // "Illegal function call": a line longer than 32,767 characters
  OutOfStringSpace,     // "Out of string space": the text read does not fit the string memory
};

// Where a failing step stands: the program module and a location, written as
// segment:offset. The location is fixed per step, so that a report names
// the step that failed and tests can rely on it.
struct ErrorSite {
  const char* module;  // "MAINMOD", "ENTRY" or "SCREEN"; at most 8 characters
  uint16_t segment;    // location, first four hexadecimal digits
  uint16_t offset;     // location, last four hexadecimal digits
};

// The failing steps of the program. Only the article viewer, in MAINMOD, uses
// the file and string services.
// clang-format off
//                                   module     segment  offset
constexpr ErrorSite kSiteOpenText  {"MAINMOD", 0x1A4C,  0x0152};  // the viewer opens the article
constexpr ErrorSite kSiteAtEnd     {"MAINMOD", 0x1A4C,  0x016E};  // the viewer asks for the article's end
constexpr ErrorSite kSiteReadLine  {"MAINMOD", 0x1A4C,  0x0187};  // the viewer reads a line
constexpr ErrorSite kSiteStoreLine {"MAINMOD", 0x1A4C,  0x0191};  // the viewer stores the line
// clang-format on

// The failure that an extended error code of the file services stands for:
// 5 access refused, 32 and 33 sharing and lock violations, all others (2, 3
// and the rest) "File not found".
RunError RunErrorOfCode(int extendedError);

const char* ErrorMessage(RunError error);
// The report's one line: message, " in ", "module ", the module padded to 8,
// " at address ", then SSSS:OOOO in capital hexadecimal digits.
std::string ErrorReportText(RunError error, const ErrorSite& site);

// Writes the report at the console's cursor, in the colours already on the
// screen and without regard to the view; at the console, asks for a key
// before the end. Then ends the program: PcEnd(1, the report's one line).
[[noreturn]] void ReportError(RunError error, const ErrorSite& site);
