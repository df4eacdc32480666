// The application: start-up, the main menu, the article viewer, the built-in
// pages and the title picture screen.
#pragma once

#include <string>

int RunProgram();  // the program's entry; returns the exit status
void ShowArticle(const std::string& fileName);
void ShowWindowsPage();
void ShowWantedPage();
void ShowAboutPage();
void ShowTitlePicture();
// The title picture on the graphics screen, as ShowTitlePicture shows it, without the wait.
void DrawTitlePicture();
