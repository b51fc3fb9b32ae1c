// The GIF of a checked startup picture written to a file.
#include "preview/gif_output.h"

GifOutput write_gif_output(const StartupCheck &check, unsigned delay, OutputFile &output)
{
    // Each chunk goes straight to the opened output, so a failed write stops giflib through the
    // sink's false.
    const GifWritten written = write_startup_gif(
        check, delay, [&output](std::string_view bytes) { return write_output(output, bytes); });
    if (!written.error.empty()) {
        // The output's own error is preferred, because when a write fails write_gif reports only
        // that the output failed.
        const std::string error = output_error(output);
        return {OutputStatus::failed,
                error.empty() ? "cannot make the GIF: " + written.error : error};
    }
    const OutputStatus status = finish_output(output);
    return {status, output_error(output)};
}
