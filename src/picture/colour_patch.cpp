// The patch: the colour index, written at its offset and nowhere else.
#include "picture/colour_patch.h"

#include "picture/bitmap_layout.h"
#include "system/in_place_write.h"

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    switch (write_byte_in_place(path, colour_index_offset, colour_index)) {
    case InPlaceWrite::written:
        return PatchOutcome::opened;
    case InPlaceWrite::open_failed:
        return PatchOutcome::open_failed;
    case InPlaceWrite::write_failed:
        break;
    }
    return PatchOutcome::write_failed;
}
