// The 320x200 picture at full resolution, in terminals that can show
// images: the graphics protocol where the terminal answered its query, else
// sixel where the device attributes list it, else half blocks (frame.h).
// The picture covers the whole cells of a 4:3 area (PictureCells) for the
// cell's shape in pixels; the frame under it stays blank, and the picture's
// bytes follow the frame's.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/terminal/abilities.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"
#include "render/display.h"

enum class PictureProtocol {
  HalfBlocks,  // two pixels a cell, in the frame's cells
  Kitty,       // the graphics protocol: RGB pixels, stretched over the cells by the terminal
  Sixel,       // a sixel image, scaled to the cells when their pixel size is known
};

PictureProtocol ChoosePictureProtocol(const TerminalAbilities& abilities);

// The cell's shape in pixels as the terminal gave it (its answer, else its
// window's pixels over its cells), else the usual cell (frame.h).
CellShape PictureCellShape(const TerminalAbilities& abilities);

// The terminal mode the protocol needs for the whole run: the bytes that set
// it and those that undo it (both empty for none). The graphics protocol's
// undo deletes the picture; sixel's mode leaves the cursor beside an image
// instead of below it, so an image that reaches the bottom row scrolls
// nothing.
void PictureMode(PictureProtocol protocol, std::string* on, std::string* off);

// Appends the picture for a terminal of columns x rows: the cursor to the
// picture's first cell, then the image. The cursor's place is unknown
// afterwards (state).
void AppendPicture(PictureProtocol protocol, const uint8_t* pixels, const uint8_t* palette, int columns, int rows,
                   const TerminalAbilities& abilities, WriterState* state, std::string* out);

// For a terminal of columns x rows too small for the text page: appends
// the PC's screen as one image (its raster, render/raster.h) in the display
// area of the aspect (render/display.h) on the terminal's pixels, the
// cursor first to the area's first cell. False, with nothing appended, where
// it cannot be shown so: half blocks, no font for the raster, or sixel with
// the cell's size in pixels unknown (an image of a guessed size could
// scroll the screen). The cursor's place is unknown afterwards.
bool AppendScreenPicture(PictureProtocol protocol, Aspect aspect, int columns, int rows,
                         const TerminalAbilities& abilities, std::string* out);

// Appends what takes a picture shown off the screen: the graphics protocol
// deletes it, sixel's pixels go with the whole screen erased. Either way the
// cells are to be written afresh after it (sixel's erase blanks them all).
void AppendPictureErase(PictureProtocol protocol, std::string* out);
// Whether a new picture replaces the one shown only once it is erased (the
// graphics protocol); a sixel image is opaque and draws over it.
bool PictureErasedBeforeRedraw(PictureProtocol protocol);
