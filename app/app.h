// The application: start-up, the main menu, the article viewer, the built-in
// pages and the title picture screen.
#pragma once

#include <string>
#include <vector>

extern const char kTitlePictureName[];  // the title picture's file, "news.gif"

// The names of every file the program opens: the title picture and each
// topic's article.
std::vector<const char*> IssueFileNames();

int RunProgram();  // the program's entry; returns the exit status
void ShowArticle(const std::string& fileName);
void ShowWindowsPage();
void ShowWantedPage();
void ShowAboutPage();
void ShowTitlePicture();
// The title picture on the graphics screen, as ShowTitlePicture shows it, without the wait.
void DrawTitlePicture();
