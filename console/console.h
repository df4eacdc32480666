// The console: current colour, cursor and text view, printing, key strings,
// screen switches, text files read line by line, and the error report.
#pragma once

#include <cstdint>
#include <string>

void SetColour(int16_t foreground, int16_t background);
void ClearView();
void SetView(int16_t top, int16_t bottom);
void ResetView();
void PrintLine(const std::string& s);
std::string ReadKeyString();   // empty, one character byte, or 0 and the scan code
void WaitKeyPress();
void ReadOneKey();
void SetGraphicsScreen();
void SetTextScreen();
void OpenText(const std::string& fileName);   // ends the program with the error report on failure
bool AtEnd();
std::string ReadLine();
void CloseText();
