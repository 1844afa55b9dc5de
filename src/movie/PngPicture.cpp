/*
 * Encodes one frame as a PNG in memory and then writes the bytes to the path in a single call. The
 * path serves the encoding step only for its error messages.
 */
#include "movie/FfmpegSupport.hpp"
#include "movie/MovieFile.hpp"

#include "export/AtomicFile.hpp"
#include "world/Errors.hpp"

#include <cstring>
#include <string_view>

namespace morvale {

namespace {

// PNG is lossless: the file holds the frame's pixels exactly, whichever reader decodes it.
std::string EncodePng(const Frame& frame, const std::string& path)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    // A missing encoder gives a null context too, so one check covers both failures.
    ffmpeg::CodecContext context(codec == nullptr ? nullptr : avcodec_alloc_context3(codec));
    if (!context) {
        throw FileWriteError(path, "this FFmpeg has no PNG encoder");
    }
    context->width = frame.width;
    context->height = frame.height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    // A still picture has no timing, but FFmpeg refuses to open a video encoder without a valid
    // time base.
    context->time_base = {1, 1};
    if (const int code = avcodec_open2(context.get(), codec, nullptr); code < 0) {
        throw FileWriteError(path, "cannot start the PNG encoder: " + ffmpeg::ErrorText(code));
    }
    ffmpeg::FramePointer picture =
        ffmpeg::AllocateFrame(AV_PIX_FMT_RGB24, frame.width, frame.height);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(frame.width);
    // Copied row by row because the frame's rows are packed while FFmpeg's may be padded: at width
    // 101 a row has 303 bytes, and linesize can be larger.
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0],
                    frame.rgb.data() + y * rowBytes, rowBytes);
    }
    ffmpeg::PacketPointer packet(av_packet_alloc());
    std::string bytes;
    int code = avcodec_send_frame(context.get(), picture.get());
    if (code >= 0) {
        // The null frame says that no more input follows. Without it the loop below would end in
        // EAGAIN rather than AVERROR_EOF and be taken for a failure.
        code = avcodec_send_frame(context.get(), nullptr);
    }
    while (code >= 0) {
        code = avcodec_receive_packet(context.get(), packet.get());
        if (code >= 0) {
            bytes.append(reinterpret_cast<const char*>(packet->data),
                         static_cast<std::size_t>(packet->size));
            av_packet_unref(packet.get());
        }
    }
    // The loop ends only on a negative code, and the end of the stream is the one that means
    // success. A failed send skips the loop and is reported here as well.
    if (code != AVERROR_EOF) {
        throw FileWriteError(path, "cannot encode the PNG: " + ffmpeg::ErrorText(code));
    }
    return bytes;
}

} // namespace

void WritePngPicture(const Frame& frame, const std::string& path)
{
    // The encoding is complete before the write begins, so a failure in it leaves an existing file
    // at the path untouched.
    WriteFileAtomically(path, EncodePng(frame, path));
}

} // namespace morvale
