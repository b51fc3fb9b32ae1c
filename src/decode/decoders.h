// What the four decoders share: their entry points, which decode_picture
// calls once it knows the signature, and the steps of handing a picture to
// the caller's RowReader.
//
// The caller's functions are only ever called from the decoders' own code,
// never from inside a library's callback, so that nothing of the caller's
// runs while libpng or libjpeg may still jump past it on an error.
#ifndef HUESPIN_DECODE_DECODERS_H
#define HUESPIN_DECODE_DECODERS_H

#include "decode/decode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

DecodeResult decode_png(std::string_view bytes, const RowReader &reader);
DecodeResult decode_jpeg(std::string_view bytes, const RowReader &reader);
DecodeResult decode_gif(std::string_view bytes, const RowReader &reader);
DecodeResult decode_bmp(std::string_view bytes, const RowReader &reader);

// A decoder's result: the info as far as it was read.
DecodeResult decode_result(DecodeStatus status, const PictureInfo &info, std::string detail);

// The reduction the caller asks for: 1, 2, 4 or 8, any other answer taken
// as the largest of those not above it. 1 when the caller gives no function.
int ask_reduction(const RowReader &reader, const PictureInfo &info);
void begin_rows(const RowReader &reader, int width, int height);
void hand_row(const RowReader &reader, int y, const Rgba *pixels, const std::uint8_t *indices);

// Whether each of the indices names an entry of a palette of palette_size.
bool within_palette(const std::uint8_t *indices, std::size_t count, std::size_t palette_size);

// The colours of indices, which within_palette has checked, into pixels.
void colour_indices(const std::uint8_t *indices, std::size_t count,
                    const std::vector<Rgba> &palette, Rgba *pixels);

constexpr const char *index_past_palette = "a pixel's index is past the end of the palette";
// Whether info's size is over a limit, by too_large_to_decode, and the
// result that refuses it for that.
bool over_limits(const PictureInfo &info);
DecodeResult too_large_result(const PictureInfo &info);

#endif
