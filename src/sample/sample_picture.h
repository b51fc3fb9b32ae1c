// The project's own sample startup picture, drawn in code: a sunrise over
// hills and a lake, the word "huespin", and below it a rainbow band in
// colours 236 to 255. Its byte 50 holds 0, so Windows 95 shows it still
// until huespin sets the start colour; then the band moves.
#ifndef HUESPIN_SAMPLE_SAMPLE_PICTURE_H
#define HUESPIN_SAMPLE_SAMPLE_PICTURE_H

#include <string>

// The bytes of the picture: 320 x 400 pixels, 8 bits, uncompressed, a full
// palette, and biClrImportant 0, as a picture is before huespin patches it.
// The same bytes on every system and every run: only integers are used.
std::string sample_picture();

#endif
