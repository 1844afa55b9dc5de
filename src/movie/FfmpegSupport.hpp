// Small owners of FFmpeg's objects and its error text, shared by the movie encoders. Not part of
// the movie library's interface.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>
#include <sys/types.h>

namespace morvale::ffmpeg {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePointer = std::unique_ptr<AVFrame, FrameFree>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFree>;

// FFmpeg's words for an error code.
std::string ErrorText(int code);

// The process's file-creation mask, for files made private by mkstemp and mkdtemp.
unsigned CurrentUmask();

// A frame of the given format and size with its buffers allocated. Throws MorvaleError.
FramePointer AllocateFrame(AVPixelFormat format, int width, int height);

} // namespace morvale::ffmpeg
