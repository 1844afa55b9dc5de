/*
 * Turns FFmpeg's failures into MorvaleError or readable text for the movie encoders.
 */
#include "movie/FfmpegSupport.hpp"

#include "world/Errors.hpp"

#include <sys/stat.h>

namespace morvale::ffmpeg {

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

unsigned CurrentUmask()
{
    // The mask can be read only by setting one, so the old value is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

FramePointer AllocateFrame(AVPixelFormat format, int width, int height)
{
    FramePointer frame(av_frame_alloc());
    if (!frame) {
        throw MorvaleError("out of memory for a movie frame");
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Needs the three fields above; alignment 0 lets FFmpeg choose, so rows may be padded.
    if (const int code = av_frame_get_buffer(frame.get(), 0); code < 0) {
        throw MorvaleError("cannot allocate a movie frame: " + ErrorText(code));
    }
    return frame;
}

} // namespace morvale::ffmpeg
