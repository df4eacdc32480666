// Helpers of the built-in pages (the pages themselves are declared in app.h).
#pragma once

struct PageBlock;
struct PageWindow;

// Writes every line of the block at its place in the block's attribute.
void PutBlock(const PageBlock& block);
// OpenWindow with the record's arguments.
void OpenPageWindow(const PageWindow& w);
