// The issue as a static web archive: an index page with the title picture
// and the menu's topics as links, and one page per topic, written into a
// folder under names the program fixes.
#pragma once

#include <string>
#include <vector>

// The archive's file names: the index, the title picture, and topic i's page
// (i a menu index, 0..14).
extern const char kIndexPage[];   // "index.html"
extern const char kTitleImage[];  // "title.png"
std::string TopicPageName(int index);

// Writes the archive into the folder (created when missing; one that holds
// files is refused unless force). Pre: the PC is powered on with no front-end
// attached. The reports of the articles that could not be read are added to
// reports; false with the reason when the archive could not be written.
bool ExportHtml(const std::string& folder, bool force, std::vector<std::string>* reports, std::string* error);
