/*
 * Encodes frames into one MP4, WebM or GIF file through FFmpeg. A frame passes from Add to
 * FillPicture, which converts it into picture_, and then to Send, which gives it to the encoder
 * and writes the packets that come back. The constructor makes the temporary file, opens the
 * encoder and writes the header; Finish drains the encoder, writes the trailer and renames the
 * file over the target. Until that rename has succeeded, finished_ stays false and the destructor
 * removes the temporary file.
 */
#include "movie/VideoMovie.hpp"

#include "movie/FfmpegSupport.hpp"
#include "world/Errors.hpp"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace morvale {

namespace {

struct Codec {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
};

// The first two names are FFmpeg's own, looked up by OpenOutput. A GIF takes PAL8, one index byte
// a pixel and a table of 256 colours, and so is filled through Palette instead of the scaler.
Codec CodecOf(MovieKind kind)
{
    switch (kind) {
    case MovieKind::Mp4:
        return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case MovieKind::WebM:
        return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    case MovieKind::Gif:
        return {"gif", "gif", AV_PIX_FMT_PAL8};
    case MovieKind::PngFolder:
        break;
    }
    throw InputError("not a video kind");
}

// Quality over size within the 5 ms a frame the run can spare: a frame is a few flat colours
// and single white pixels, which these settings keep sharp.
void SetEncoderOptions(MovieKind kind, AVCodecContext& context)
{
    if (kind == MovieKind::Mp4) {
        av_opt_set(context.priv_data, "preset", "veryfast", 0);
        av_opt_set(context.priv_data, "crf", "18", 0);
    } else if (kind == MovieKind::WebM) {
        av_opt_set(context.priv_data, "deadline", "realtime", 0);
        av_opt_set(context.priv_data, "cpu-used", "8", 0);
        av_opt_set(context.priv_data, "crf", "30", 0);
        // With a bit rate of zero libvpx-vp9 takes crf as constant quality; with a rate set, crf
        // would only limit the quality.
        context.bit_rate = 0;
    }
    // One thread: the same bytes on every machine, and the run keeps the other cores.
    context.thread_count = 1;
    // These tags describe what the scaler produces by default from RGB, the BT.601 matrix in
    // limited range. A player that had to guess another matrix would show shifted colours.
    context.colorspace = AVCOL_SPC_SMPTE170M;
    context.color_primaries = AVCOL_PRI_SMPTE170M;
    context.color_trc = AVCOL_TRC_SMPTE170M;
    context.color_range = AVCOL_RANGE_MPEG;
}

// A GIF's palette, growing as new colours appear; the display draws with a few dozen colours,
// so every pixel keeps its exact colour. Past 256 colours a pixel takes the nearest entry.
class Palette {
public:
    std::uint8_t IndexOf(std::uint32_t rgb)
    {
        if (const auto found = indices_.find(rgb); found != indices_.end()) {
            return found->second;
        }
        // Entries are only appended, so an index once given keeps its colour for the whole movie.
        // The last one added gets 255, which still fits the byte.
        if (colours_.size() < 256) {
            colours_.push_back(rgb);
            return indices_[rgb] = static_cast<std::uint8_t>(colours_.size() - 1);
        }
        // The substitute is remembered too, so the search through all 256 entries runs once per
        // extra colour, not once per pixel.
        return indices_[rgb] = Nearest(rgb);
    }
    void CopyInto(std::uint32_t* entries) const
    {
        for (std::size_t i = 0; i < 256; ++i) {
            // FFmpeg's palette entries are 32-bit values with alpha on top, hence the opaque 0xFF.
            // Entries not yet used become opaque black.
            entries[i] = 0xFF000000U | (i < colours_.size() ? colours_[i] : 0U);
        }
    }

private:
    // Smallest sum of squared differences over blue, green and red: 0x102030 against 0x112033
    // gives 9 + 0 + 1 = 10. On a tie the lower index wins. Called only with a full palette, so
    // there is an entry to return.
    std::uint8_t Nearest(std::uint32_t rgb) const
    {
        std::size_t best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            long distance = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const long d = static_cast<long>((rgb >> shift) & 0xFF) -
                               static_cast<long>((colours_[i] >> shift) & 0xFF);
                distance += d * d;
            }
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return static_cast<std::uint8_t>(best);
    }

    std::vector<std::uint32_t> colours_;
    std::unordered_map<std::uint32_t, std::uint8_t> indices_;
};

class VideoMovie final : public MovieFile {
public:
    VideoMovie(MovieKind kind, const std::string& path, int width, int height, int fps);
    ~VideoMovie() override;
    void Add(const Frame& frame) override;
    void Finish() override;

private:
    void OpenOutput(const Codec& codec, int fps);
    void FillPicture(const Frame& frame);
    void Send(const AVFrame* picture);
    void Discard() noexcept;

    MovieKind kind_;
    std::string path_;
    std::string temporary_;
    int width_;
    int height_;
    // Owned by hand together with scaler_: released by Finish on success, otherwise by Discard.
    // stream_ belongs to it and goes with it.
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    ffmpeg::CodecContext context_;
    ffmpeg::FramePointer picture_;
    ffmpeg::PacketPointer packet_;
    SwsContext* scaler_ = nullptr;
    Palette palette_;
    // Frames added so far, which is also the next frame's timestamp in units of 1 / fps.
    std::int64_t frames_ = 0;
    bool finished_ = false;
};

// For "a.mp4" the name is "a.mp4.part-" and six characters chosen by mkstemp. Staying in the
// target's folder keeps both on one file system, which rename needs. The descriptor is closed
// because FFmpeg opens the file again by name.
std::string TemporaryBeside(const std::string& path)
{
    std::string name = path + ".part-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        throw FileWriteError(path, std::strerror(errno));
    }
    // mkstemp makes the file private; a movie is shared like any file the user saves.
    fchmod(fd, 0666 & ~ffmpeg::CurrentUmask());
    close(fd);
    return name;
}

VideoMovie::VideoMovie(MovieKind kind, const std::string& path, int width, int height, int fps)
    : kind_(kind), path_(path), temporary_(TemporaryBeside(path)), width_(width), height_(height)
{
    try {
        OpenOutput(CodecOf(kind), fps);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the cleanup has to
        // happen here. The members are still alive at this point.
        Discard();
        throw;
    }
}

VideoMovie::~VideoMovie()
{
    if (!finished_) {
        Discard();
    }
}

void VideoMovie::OpenOutput(const Codec& codec, int fps)
{
    // The encoders' own chatter (settings, statistics) is not for the user; errors are ours.
    av_log_set_level(AV_LOG_ERROR);
    // The muxer is given by name, since the temporary file's ending tells FFmpeg nothing about the
    // format.
    if (avformat_alloc_output_context2(&format_, nullptr, codec.muxer, temporary_.c_str()) < 0) {
        throw FileWriteError(path_, std::string("this FFmpeg cannot write ") + codec.muxer);
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
    if (encoder == nullptr) {
        throw FileWriteError(path_,
                             std::string("this FFmpeg has no ") + codec.encoder + " encoder");
    }
    stream_ = avformat_new_stream(format_, nullptr);
    context_.reset(avcodec_alloc_context3(encoder));
    context_->width = width_;
    context_->height = height_;
    context_->pix_fmt = codec.pixels;
    context_->time_base = {1, fps};
    context_->framerate = {fps, 1};
    // At most ten seconds between key frames, whatever the rate: 250 frames at 25 a second.
    context_->gop_size = 10 * fps;
    SetEncoderOptions(kind_, *context_);
    // Such containers keep the codec's headers once, in the file's header. The flag must be set
    // before the encoder opens, and the parameters are copied to the stream after it, when those
    // headers exist.
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (const int code = avcodec_open2(context_.get(), encoder, nullptr); code < 0) {
        throw FileWriteError(path_, "cannot start the encoder: " + ffmpeg::ErrorText(code));
    }
    avcodec_parameters_from_context(stream_->codecpar, context_.get());
    // Only a wish: avformat_write_header may put the container's own time base here, which is why
    // Send converts timestamps.
    stream_->time_base = context_->time_base;
    if (const int code = avio_open(&format_->pb, temporary_.c_str(), AVIO_FLAG_WRITE); code < 0) {
        throw FileWriteError(path_, ffmpeg::ErrorText(code));
    }
    AVDictionary* options = nullptr;
    if (kind_ == MovieKind::Mp4) {
        // The index first, so that a browser plays the movie before it has it all.
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int code = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (code < 0) {
        throw FileWriteError(path_, "cannot start the movie: " + ffmpeg::ErrorText(code));
    }
    picture_ = ffmpeg::AllocateFrame(codec.pixels, width_, height_);
    packet_.reset(av_packet_alloc());
    if (codec.pixels != AV_PIX_FMT_PAL8) {
        scaler_ = sws_getContext(width_, height_, AV_PIX_FMT_RGB24, width_, height_, codec.pixels,
                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    }
}

void VideoMovie::FillPicture(const Frame& frame)
{
    // The encoder may still hold a reference to the last picture; writing into it would change a
    // frame not yet encoded. In that case FFmpeg gives the frame new buffers.
    if (av_frame_make_writable(picture_.get()) < 0) {
        throw FileWriteError(path_, "cannot reuse the movie's frame");
    }
    if (scaler_ != nullptr) {
        const std::uint8_t* source[] = {frame.rgb.data()};
        const int sourceStride[] = {3 * frame.width};
        sws_scale(scaler_, source, sourceStride, 0, frame.height, picture_->data,
                  picture_->linesize);
        return;
    }
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* in = frame.rgb.data() + 3 * static_cast<std::size_t>(y) * frame.width;
        std::uint8_t* out =
            picture_->data[0] + static_cast<std::ptrdiff_t>(y) * picture_->linesize[0];
        for (int x = 0; x < frame.width; ++x, in += 3) {
            // Packed as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 become 0x123456, the form CopyInto
            // expects.
            out[x] =
                palette_.IndexOf(std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2]);
        }
    }
    // Copied after the pixels, because this frame may have added colours.
    palette_.CopyInto(reinterpret_cast<std::uint32_t*>(picture_->data[1]));
}

// A null picture starts the draining of the encoder. One frame may yield no packet or several, so
// packets are taken until the encoder wants more input (EAGAIN) or has ended (AVERROR_EOF); other
// errors, those of the muxer included, are thrown.
void VideoMovie::Send(const AVFrame* picture)
{
    int code = avcodec_send_frame(context_.get(), picture);
    while (code >= 0) {
        code = avcodec_receive_packet(context_.get(), packet_.get());
        if (code < 0) {
            break;
        }
        packet_->duration = 1;
        // From frames to the container's units: at 25 frames a second and a stream time base of
        // 1/1000, timestamp 3 becomes 120 and the duration 40.
        av_packet_rescale_ts(packet_.get(), context_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes over the packet's data and leaves packet_ blank for the next round, so no unref is
        // needed.
        code = av_interleaved_write_frame(format_, packet_.get());
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
        throw FileWriteError(path_, "cannot encode the movie: " + ffmpeg::ErrorText(code));
    }
}

void VideoMovie::Add(const Frame& frame)
{
    if (frame.width != width_ || frame.height != height_) {
        throw FileWriteError(path_, "a frame of another size than the movie's");
    }
    FillPicture(frame);
    picture_->pts = frames_++;
    Send(picture_.get());
}

// The order matters: the encoder's delayed packets must precede the trailer, and closing flushes
// FFmpeg's buffer so that fsync covers the whole file. A throw at any step before the rename
// succeeds leaves finished_ false, and the destructor then cleans up.
void VideoMovie::Finish()
{
    Send(nullptr);
    if (const int code = av_write_trailer(format_); code < 0) {
        throw FileWriteError(path_, "cannot finish the movie: " + ffmpeg::ErrorText(code));
    }
    if (const int code = avio_closep(&format_->pb); code < 0) {
        throw FileWriteError(path_, ffmpeg::ErrorText(code));
    }
    // On the disk before it takes the target's name, as every file the program writes.
    const int fd = open(temporary_.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (!synced) {
        throw FileWriteError(path_, std::strerror(errno));
    }
    std::error_code error;
    // Replaces an existing file in one step, so the target's name shows either the old movie or
    // the complete new one.
    std::filesystem::rename(temporary_, path_, error);
    if (error) {
        throw FileWriteError(path_, error.message());
    }
    finished_ = true;
    avformat_free_context(format_);
    format_ = nullptr;
    sws_freeContext(scaler_);
    scaler_ = nullptr;
}

// Works from any stage of OpenOutput: format_ and scaler_ may still be null, and avio_closep and
// sws_freeContext accept null. The file is closed before it is removed.
void VideoMovie::Discard() noexcept
{
    if (format_ != nullptr) {
        avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    std::remove(temporary_.c_str());
}

} // namespace

std::unique_ptr<MovieFile> OpenVideoMovie(MovieKind kind, const std::string& path, int width,
                                          int height, int fps)
{
    return std::make_unique<VideoMovie>(kind, path, width, height, fps);
}

} // namespace morvale
