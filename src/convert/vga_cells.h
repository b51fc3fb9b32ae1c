// The colours the screen shows as cells of a 64 x 64 x 64 cube, one for
// each choice of three levels, and the search for the nearest one that no
// other colour of a palette holds yet: what choosing colours and keeping
// an author's order both need.
#ifndef HUESPIN_CONVERT_VGA_CELLS_H
#define HUESPIN_CONVERT_VGA_CELLS_H

#include "convert/palette.h"

#include <vector>

constexpr int vga_cell_count = vga_levels * vga_levels * vga_levels;

// The cell of a colour the screen shows.
int cell_of(const Rgb &vga_colour);

// The level of a cell in axis 0 (red), 1 (green) or 2 (blue).
int level_in_cell(int cell, int axis);

// Which colours the screen shows are spoken for, by cell.
using Occupied = std::vector<bool>;

Occupied occupied_by(const std::vector<Rgb> &colours);
void occupy(Occupied &occupied, const Rgb &vga_colour);
bool is_occupied(const Occupied &occupied, const Rgb &vga_colour);

// The nearest colour the screen shows that is not occupied, searched in
// growing cubes of levels around the nearest one; ties go to the lower cell.
Rgb nearest_free_vga_colour(const Colour &target, const Occupied &occupied);

#endif
