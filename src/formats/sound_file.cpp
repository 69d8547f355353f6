/*
 * Turns sound files into a document's 8- or 16-bit samples and writes such samples out again,
 * using libsndfile for both. On opening, a signature check and decodingViewOf come first; the
 * library then reads the resulting view through callbacks that present a head held in memory,
 * followed by a window of the real file, as one continuous stream. Reading pulls frames in pieces
 * as ints or doubles, depending on the subtype, and narrows them into the caller's buffer while
 * counting towards the size limit. Saving widens the samples to 16 bits and feeds them to a
 * temporary file that is committed only after the library has closed it without error. The decoder
 * must be opened successfully before it is read, and the FILE must stay open throughout.
 */
#include "formats/sound_file.h"

#include <sndfile.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "formats/decoding_view.h"
#include "formats/little_endian.h"
#include "platform/replacement_file.h"

namespace tessarune {

namespace {

// Limits the decoded bytes and also the byte rate. It is 64 bits wide so that the comparisons and
// sums made with it do not wrap at the very limit they test.
constexpr std::int64_t maxDataBytes = std::numeric_limits<std::int32_t>::max();
// Frames converted per call: small enough for the stack of buffers to stay in the cache.
constexpr std::int64_t pieceFrames = 4096;

// Independent of the locale: bytes outside A to Z, including those of UTF-8 sequences, pass
// unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal, given only the start of b, reads as many
// characters from b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

int subtypeOf(int format) { return format & SF_FORMAT_SUBMASK; }

bool isEightBit(int format) {
    return subtypeOf(format) == SF_FORMAT_PCM_S8 || subtypeOf(format) == SF_FORMAT_PCM_U8;
}

// Samples that are decoded as numbers from -1 to 1 rather than as integers.
bool hasFloatSamples(int format) {
    switch (subtypeOf(format)) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return true;
        // Subtypes not listed, integer PCM among them, take the integer path in read().
        default:
            return false;
    }
}

// libsndfile's own name of a major format or a subtype, for the ones without a word here.
std::string libraryName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    // sf_command returns 0 on success here, and needs no open file for this query.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr) {
        return info.name;
    }
    return "unknown";
}

std::string containerName(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
            return "WAV";
        case SF_FORMAT_RF64:
            return "RF64";
        case SF_FORMAT_W64:
            return "W64";
        case SF_FORMAT_AIFF:
            return "AIFF";
        case SF_FORMAT_FLAC:
            return "FLAC";
        case SF_FORMAT_CAF:
            return "CAF";
        case SF_FORMAT_OGG:
            return "Ogg";
        default:
            return libraryName(format & SF_FORMAT_TYPEMASK);
    }
}

std::string encodingName(int format) {
    switch (subtypeOf(format)) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return "8-bit";
        case SF_FORMAT_PCM_16:
            return "16-bit";
        case SF_FORMAT_PCM_24:
            return "24-bit";
        case SF_FORMAT_PCM_32:
            return "32-bit";
        case SF_FORMAT_FLOAT:
            return "32-bit float";
        case SF_FORMAT_DOUBLE:
            return "64-bit float";
        case SF_FORMAT_VORBIS:
            return "Vorbis";
        default:
            return libraryName(subtypeOf(format));
    }
}

// Samples finer than 16 bits, by their name; empty for the others.
std::string finerSamplesOf(int format) {
    switch (subtypeOf(format)) {
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return encodingName(format);
        default:
            return {};
    }
}

// "FLAC 24-bit"; the lossy streams go by their own names.
std::string describe(int format) {
    switch (subtypeOf(format)) {
        case SF_FORMAT_OPUS:
            return "Opus";
        case SF_FORMAT_MPEG_LAYER_I:
            return "MP1";
        case SF_FORMAT_MPEG_LAYER_II:
            return "MP2";
        case SF_FORMAT_MPEG_LAYER_III:
            return "MP3";
        default:
            // FLAC with 24-bit PCM gives "FLAC" + " " + "24-bit"; Ogg with Vorbis gives "Ogg
            // Vorbis".
            return containerName(format) + " " + encodingName(format);
    }
}

// Any width other than 8 counts as 16 bits, and Ogg Vorbis ignores the width, having no fixed
// sample size.
int libraryFormatOf(SoundFileKind kind, int bitsPerSample) {
    const int pcm = bitsPerSample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16;
    switch (kind) {
        case SoundFileKind::flac:
            return SF_FORMAT_FLAC | pcm;
        case SoundFileKind::oggVorbis:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFileKind::aiff:
            return SF_FORMAT_AIFF | pcm;
        case SoundFileKind::wav:
            break;
    }
    return SF_FORMAT_WAV | pcm;
}

// The library scales integers to the full 32 bits, so the top half is the 16-bit sample: a 24-bit
// 0x123456 arrives as 0x12345600 and becomes 0x1234. The lower bits are dropped without rounding
// or dither.
std::int16_t sixteenBitsOf(int sample) { return static_cast<std::int16_t>(sample >> 16); }

// The top byte, -128 to 127, moves to the unsigned range that WAV uses for 8 bits: silence, 0,
// becomes 128, and the lowest value becomes 0.
std::uint8_t eightBitsOf(int sample) { return static_cast<std::uint8_t>((sample >> 24) + 128); }

// 1.0 becomes 32767 and -1.0 becomes -32767; 1.5 scales beyond the range and is clamped to 32767.
// NaN is caught before the clamp, which would let it through to a cast with no defined result.
std::int16_t sixteenBitsOf(double sample) {
    const double scaled = std::round(sample * 32767.0);
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Writes one sample and moves out past it, by 1 or 2 bytes, so read() can tell from the pointer
// how much it has written.
void storeSample(std::uint8_t*& out, std::uint16_t bitsPerSample, int sample) {
    if (bitsPerSample == 8) {
        *out++ = eightBitsOf(sample);
    } else {
        storeU16(out, static_cast<std::uint16_t>(sixteenBitsOf(sample)));
        out += 2;
    }
}

// The width is ignored because none of the float subtypes is an 8-bit one, so open() has always
// chosen 16 bits for them.
void storeSample(std::uint8_t*& out, std::uint16_t, double sample) {
    storeU16(out, static_cast<std::uint16_t>(sixteenBitsOf(sample)));
    out += 2;
}

}  // namespace

std::string_view extensionOf(std::string_view path) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name. Cutting the directory off first keeps "a.b/take" from having the extension "b/take".
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

SoundFileKind soundFileKindOfPath(std::string_view path) {
    const std::string_view extension = extensionOf(path);
    constexpr std::array<std::pair<std::string_view, SoundFileKind>, 5> named{{
        {"flac", SoundFileKind::flac},
        {"ogg", SoundFileKind::oggVorbis},
        {"oga", SoundFileKind::oggVorbis},
        {"aif", SoundFileKind::aiff},
        {"aiff", SoundFileKind::aiff},
    }};
    for (const auto& [name, kind] : named) {
        if (equalsIgnoringCase(extension, name)) {
            return kind;
        }
    }
    return SoundFileKind::wav;
}

std::string describeSoundFile(SoundFileKind kind, int bitsPerSample) {
    return kind == SoundFileKind::wav ? std::string()
                                      : describe(libraryFormatOf(kind, bitsPerSample));
}

namespace {

// libsndfile reads the view through the FILE, so that a file in memory decodes as one on disk
// does.
struct ViewReader {
    // Borrowed from the caller of open(); nothing here closes it.
    std::FILE* file = nullptr;
    DecodingView view;
    std::int64_t position = 0;       // in the view
    std::int64_t filePosition = -1;  // where the FILE stands, when known
};

ViewReader& readerOf(void* user) { return *static_cast<ViewReader*>(user); }

sf_count_t viewLength(void* user) { return readerOf(user).view.size(); }

// Moves only the view's own position; the FILE is not touched until readWindow needs it. A failed
// seek leaves the position as it was. A target past the end is accepted, and reads from there
// return 0 bytes.
sf_count_t seekView(sf_count_t offset, int whence, void* user) {
    ViewReader& reader = readerOf(user);
    sf_count_t from = 0;
    switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            from = reader.position;
            break;
        case SEEK_END:
            from = reader.view.size();
            break;
        default:
            return -1;
    }
    sf_count_t to = 0;
    if (__builtin_add_overflow(from, offset, &to) || to < 0) {
        return -1;
    }
    reader.position = to;
    return to;
}

// The bytes of the file that the view shows after its head.
sf_count_t readWindow(ViewReader& reader, std::uint8_t* bytes, sf_count_t count) {
    // Maps a view position to a file offset: with a head of 44 bytes and a window starting at
    // 1000, position 54 is 10 bytes into the window, so offset 1010. readView has used up the head
    // before it asks for a nonzero count here, so inWindow is not negative when bytes are read.
    const DecodingView& view = reader.view;
    const std::int64_t inWindow = reader.position - static_cast<std::int64_t>(view.head.size());
    const std::int64_t wanted = std::min<std::int64_t>(count, view.windowBytes - inWindow);
    if (wanted <= 0) {
        return 0;
    }
    const std::int64_t at = view.windowStart + inWindow;
    // Consecutive reads find the FILE already in place and skip the seek, which could discard its
    // buffer. After a failed seek the place is unknown, and -1 matches no offset, so the next read
    // seeks again.
    if (reader.filePosition != at && ::fseeko(reader.file, static_cast<off_t>(at), SEEK_SET) != 0) {
        reader.filePosition = -1;
        return 0;
    }
    const auto got = static_cast<std::int64_t>(
        std::fread(bytes, 1, static_cast<std::size_t>(wanted), reader.file));
    // Counts the bytes that really came, so both positions stay right after a short read.
    reader.filePosition = at + got;
    reader.position += got;
    return got;
}

// One request may span both parts: with a 44-byte head, position 40 and count 10, 4 bytes come
// from the head and 6 from the window.
sf_count_t readView(void* bytes, sf_count_t count, void* user) {
    ViewReader& reader = readerOf(user);
    const std::vector<std::uint8_t>& head = reader.view.head;
    auto* out = static_cast<std::uint8_t*>(bytes);
    sf_count_t done = 0;
    if (count > 0 && reader.position < static_cast<std::int64_t>(head.size())) {
        done = std::min<sf_count_t>(count, static_cast<sf_count_t>(head.size()) - reader.position);
        std::copy_n(head.begin() + reader.position, done, out);
        reader.position += done;
    }
    return done + readWindow(reader, out + done, count - done);
}

// Fills the write slot of the callback table; the stream is opened with SFM_READ.
sf_count_t writeNothing(const void*, sf_count_t, void*) { return 0; }

sf_count_t tellView(void* user) { return readerOf(user).position; }

}  // namespace

struct SoundFileDecoder::Stream {
    // The destructor's body runs before the members are destroyed, so the reader and the callbacks
    // still exist while the library closes its handle.
    ~Stream() {
        if (handle != nullptr) {
            sf_close(handle);
        }
    }

    // The handle keeps the address of this reader, so a Stream must not move while open; the
    // decoder holds it by unique_ptr.
    ViewReader reader;
    SF_VIRTUAL_IO io{viewLength, seekView, readView, writeNothing, tellView};
    SNDFILE* handle = nullptr;
    bool floatSamples = false;
    // Only one of the two buffers is used for a given file, by floatSamples; each keeps its memory
    // from one piece to the next.
    std::vector<int> integers;
    std::vector<double> floats;
};

namespace {

// Only the containers the editor offers to open reach the library: WAV of other sample
// formats, RF64, W64, AIFF and AIFC, FLAC, Ogg, CAF and MP3. Bytes of any other kind would
// be tried against every parser the library has, some of which can take very long.
bool hasOfferedSignature(std::FILE* file) {
    std::array<unsigned char, 4> head{};
    if (::fseeko(file, 0, SEEK_SET) != 0 ||
        std::fread(head.data(), 1, head.size(), file) != head.size()) {
        return false;
    }
    const auto is = [&head](const char(&id)[5]) {
        // An id is five characters with its terminating zero; the comparison runs over head's four
        // and never reaches that zero.
        return std::equal(head.begin(), head.end(), id);
    };
    // An MPEG audio frame begins with eleven set bits: 0xFF 0xFB passes, since 0xFB & 0xE0 is
    // 0xE0.
    const bool mpegFrame = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    return is("RIFF") || is("RIFX") || is("RF64") || is("BW64") || is("riff") || is("FORM") ||
           is("fLaC") || is("OggS") || is("caff") ||
           (head[0] == 'I' && head[1] == 'D' && head[2] == '3') || mpegFrame;
}

}  // namespace

// Defined here, where Stream is complete, because the unique_ptr needs its destructor.
SoundFileDecoder::SoundFileDecoder() = default;
SoundFileDecoder::~SoundFileDecoder() = default;

// Starts afresh on each call, closing any stream opened before. Channels and rate are checked
// before they are narrowed into format_, and blockAlign is nonzero before anything is divided by
// it.
SoundFileStatus SoundFileDecoder::open(std::FILE* file) {
    stream_ = std::make_unique<Stream>();
    format_ = SoundFileFormat{};
    decodedBytes_ = 0;
    if (!hasOfferedSignature(file)) {
        return SoundFileStatus::notRecognised;
    }
    std::optional<DecodingView> view = decodingViewOf(file);
    if (!view) {
        return SoundFileStatus::notRecognised;
    }
    // Read now because the view is moved into the reader below.
    const bool cutShort = view->cutShort;
    stream_->reader.file = file;
    stream_->reader.view = std::move(*view);
    SF_INFO info{};
    stream_->handle = sf_open_virtual(&stream_->io, SFM_READ, &info, &stream_->reader);
    if (stream_->handle == nullptr) {
        return SoundFileStatus::notRecognised;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        return SoundFileStatus::badFormat;
    }
    if (info.channels > 2) {
        return SoundFileStatus::tooManyChannels;
    }
    format_.channels = static_cast<std::uint16_t>(info.channels);
    format_.sampleRate = static_cast<std::uint32_t>(info.samplerate);
    format_.bitsPerSample = isEightBit(info.format) ? 8 : 16;
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame.
    format_.blockAlign = static_cast<std::uint16_t>(format_.channels * format_.bitsPerSample / 8);
    // A document keeps the byte rate in 32 bits, as a WAV header does.
    if (std::int64_t{info.samplerate} * format_.blockAlign > maxDataBytes) {
        return SoundFileStatus::badFormat;
    }
    // The library's word for a length the stream does not tell.
    format_.lengthKnown = info.frames != SF_COUNT_MAX;
    if (format_.lengthKnown &&
        (info.frames < 0 || info.frames > maxDataBytes / format_.blockAlign)) {
        // The limit was divided rather than the frames multiplied, so a huge declared count cannot
        // overflow: at 4 bytes a frame, up to 536870911 frames fit.
        return SoundFileStatus::dataTooLarge;
    }
    format_.dataBytes =
        format_.lengthKnown ? static_cast<std::int32_t>(info.frames * format_.blockAlign) : 0;
    // An Ogg stream tells its length on its last page; libsndfile knows none when that page
    // is missing, as it is in a file cut short.
    format_.cutShort =
        cutShort || (!format_.lengthKnown && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG);
    format_.description = describe(info.format);
    format_.finerSamples = finerSamplesOf(info.format);
    stream_->floatSamples = hasFloatSamples(info.format);
    // Float samples as stored, so that 1.0 is full scale whatever the file's peak.
    sf_command(stream_->handle, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    return SoundFileStatus::ok;
}

// Decodes in pieces of up to pieceFrames until the buffer is full, the stream ends or the size
// limit is passed. Bytes left over that do not make a whole frame stay unused.
SoundFileStatus SoundFileDecoder::read(std::span<std::uint8_t> bytes, std::int32_t& written) {
    written = 0;
    if (!stream_ || stream_->handle == nullptr || format_.blockAlign == 0) {
        return SoundFileStatus::damaged;
    }
    Stream& stream = *stream_;
    const std::size_t channels = format_.channels;
    // One frame past the limit is enough to know that the stream passes it.
    const std::int64_t framesWithinLimit = (maxDataBytes - decodedBytes_) / format_.blockAlign;
    // With 2147483640 bytes decoded and 4 bytes a frame, one more frame fits; two are allowed, and
    // the second brings the total to 2147483648, which the last line reports as too large.
    std::int64_t framesLeft = std::min(
        static_cast<std::int64_t>(bytes.size()) / format_.blockAlign, framesWithinLimit + 1);
    std::uint8_t* out = bytes.data();
    while (framesLeft > 0) {
        const std::int64_t asked = std::min(framesLeft, pieceFrames);
        const auto values = static_cast<std::size_t>(asked) * channels;
        sf_count_t got = 0;
        if (stream.floatSamples) {
            stream.floats.resize(values);
            got = sf_readf_double(stream.handle, stream.floats.data(), asked);
            for (std::size_t i = 0; i < static_cast<std::size_t>(got) * channels; ++i) {
                storeSample(out, format_.bitsPerSample, stream.floats[i]);
            }
        } else {
            stream.integers.resize(values);
            got = sf_readf_int(stream.handle, stream.integers.data(), asked);
            for (std::size_t i = 0; i < static_cast<std::size_t>(got) * channels; ++i) {
                storeSample(out, format_.bitsPerSample, stream.integers[i]);
            }
        }
        framesLeft -= got;
        // A short piece means the end or an error; sf_error below tells which.
        if (got < asked) {
            break;
        }
    }
    // Set before the error check, so a damaged file still reports the bytes decoded ahead of the
    // damage.
    written = static_cast<std::int32_t>(out - bytes.data());
    if (sf_error(stream.handle) != SF_ERR_NO_ERROR) {
        return SoundFileStatus::damaged;
    }
    decodedBytes_ += written;
    return decodedBytes_ > maxDataBytes ? SoundFileStatus::dataTooLarge : SoundFileStatus::ok;
}

namespace {

// The document's samples as libsndfile takes them; an 8-bit sample goes in as its top byte.
bool writeFrames(SNDFILE* handle, const WavHeader& header, std::span<const std::uint8_t> samples) {
    const bool eightBit = header.bitsPerSample == 8;
    const std::size_t bytesPerValue = eightBit ? 1 : 2;
    // Rounds down, so a trailing part of a frame is not written.
    const std::size_t framesTotal = samples.size() / header.blockAlign;
    std::vector<short> values(static_cast<std::size_t>(pieceFrames) * header.channels);
    for (std::size_t frame = 0; frame < framesTotal;) {
        const std::size_t frames = std::min<std::size_t>(pieceFrames, framesTotal - frame);
        const std::size_t count = frames * header.channels;
        const std::uint8_t* in = samples.data() + frame * header.blockAlign;
        for (std::size_t i = 0; i < count; ++i, in += bytesPerValue) {
            // Unsigned 8-bit values are centred on 128: 128 becomes 0, 255 becomes 32512 and 0
            // becomes -32768.
            values[i] = eightBit ? static_cast<short>((*in - 128) * 256) : loadI16(in);
        }
        // Fewer frames taken than given means that the write failed, for instance on a full disk.
        if (sf_writef_short(handle, values.data(), static_cast<sf_count_t>(frames)) !=
            static_cast<sf_count_t>(frames)) {
            return false;
        }
        frame += frames;
    }
    return true;
}

}  // namespace

bool writeSoundFile(const char* path, SoundFileKind kind, const WavHeader& header,
                    std::span<const std::uint8_t> samples) {
    // writeFrames divides by blockAlign, and libsndfile holds the rate in an int.
    if (header.blockAlign == 0 || header.sampleRate > std::numeric_limits<int>::max()) {
        return false;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(header.sampleRate);
    info.channels = header.channels;
    info.format = libraryFormatOf(kind, header.bitsPerSample);
    // Asked before the replacement file is opened, so a combination the library cannot write
    // leaves the disk untouched.
    if (sf_format_check(&info) == SF_FALSE) {
        return false;
    }
    ReplacementFile file;
    if (!file.open(path)) {
        return false;
    }
    // The temporary file is libsndfile's to write; it stays open for the commit.
    SNDFILE* handle = sf_open_fd(file.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (handle == nullptr) {
        return false;
    }
    // The quality has to be set before the first frames are written, as the encoder is set up by
    // then.
    if (kind == SoundFileKind::oggVorbis) {
        double quality = oggVorbisQuality;
        sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    // The result is kept rather than returned at once, so that the handle is closed after a failed
    // write too.
    const bool written = writeFrames(handle, header, samples);
    // Closing writes the last block and the final header, so its failure is a failed save.
    const bool closed = sf_close(handle) == 0;
    // commit() is reached only when both the samples and the closing succeeded.
    return written && closed && file.commit();
}

}  // namespace tessarune
