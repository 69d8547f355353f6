#include "program/document_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/messages.h"
#include "document/text_buffer.h"
#include "editing/marker_moves.h"
#include "editing/undo_journal.h"
#include "formats/attribute_scan.h"
#include "formats/format_list.h"
#include "formats/sample_pieces.h"
#include "formats/sound_statistics.h"
#include "formats/sound_file.h"
#include "formats/wav_reader.h"
#include "formats/wav_writer.h"
#include "platform/message_boxes.h"
#include "platform/progress.h"
#include "program/background_load.h"

namespace tessarune {

namespace {

// Whole when memory allows; otherwise the first 4 MiB.
bool allocateSamples(AudioDocument& document) {
    if (document.samples.allocate(document.dataBytes)) {
        return true;
    }
    return document.samples.allocate(std::min(sampleWindowBytes, document.dataBytes));
}

// The one table from the reader's outcomes to what the user is told; a new outcome without
// a row here does not compile.
void showLayoutProblem(WavLayoutStatus status) {
    std::string_view message;
    switch (status) {
        case WavLayoutStatus::ok:
        case WavLayoutStatus::truncated:
            return;
        case WavLayoutStatus::noRiff:
        case WavLayoutStatus::noWave:
        case WavLayoutStatus::formatTooShort:
        case WavLayoutStatus::extensibleTooShort:
        case WavLayoutStatus::chunkPastFile:
        case WavLayoutStatus::zeroChannels:
        case WavLayoutStatus::zeroBitsPerSample:
        case WavLayoutStatus::zeroSampleRate:
        case WavLayoutStatus::blockAlignDisagrees:
        case WavLayoutStatus::byteRateTooLarge:
        case WavLayoutStatus::dataBeforeFormat:
        case WavLayoutStatus::noFormatChunk:
        case WavLayoutStatus::noDataChunk:
            message = messages::notValidWav;
            break;
        case WavLayoutStatus::dataTooLarge:
            message = messages::fileTooLarge;
            break;
        case WavLayoutStatus::notPcm:
        case WavLayoutStatus::unsupportedLayout:
            message = messages::unsupportedWav;
            break;
        case WavLayoutStatus::readError:
            message = messages::cannotOpenForReading;
            break;
    }
    showWarning(message, messages::errorLoadingFile);
}

// Outcomes that say the file holds another format rather than a damaged WAV file, so that
// libsndfile may know it.
bool isOtherFormat(WavLayoutStatus status) {
    switch (status) {
        case WavLayoutStatus::noRiff:
        case WavLayoutStatus::noWave:
        case WavLayoutStatus::notPcm:
        case WavLayoutStatus::unsupportedLayout:
            return true;
        default:
            return false;
    }
}

// The decoder's outcomes as the user is told them. A file libsndfile does not know either
// keeps what the own reader said of it.
void showSoundFileProblem(SoundFileStatus status, WavLayoutStatus ownStatus) {
    std::string_view message;
    switch (status) {
        case SoundFileStatus::ok:
            return;
        case SoundFileStatus::notRecognised:
        case SoundFileStatus::badFormat:
            showLayoutProblem(ownStatus);
            return;
        case SoundFileStatus::tooManyChannels:
            message = messages::onlyMonoAndStereo;
            break;
        case SoundFileStatus::dataTooLarge:
            message = messages::fileTooLarge;
            break;
        case SoundFileStatus::damaged:
            message = messages::damagedSound;
            break;
    }
    showWarning(message, messages::errorLoadingFile);
}

// Where a stream of unknown length starts; a power of two, so whole frames of any layout.
constexpr std::int32_t firstDecodedBlockBytes = 64 * 1024;

// A stream that does not tell its length is decoded to its end into the document's block,
// which doubles as it fills. Once memory holds no more, the rest is still decoded, only to
// learn the length.
SoundFileStatus decodeToEnd(SoundFileDecoder& decoder, AudioDocument& document) {
    // Whole frames only, or the decoder would find no room for the next one.
    const std::int32_t largest =
        std::numeric_limits<std::int32_t>::max() / document.blockAlign * document.blockAlign;
    SampleBlock& samples = document.samples;
    std::int32_t held = 0;
    bool roomLeft = true;
    std::int32_t written = 0;
    while (roomLeft) {
        const std::span<std::uint8_t> room(samples.data() + held,
                                           static_cast<std::size_t>(samples.capacity() - held));
        const SoundFileStatus status = decoder.read(room, written);
        if (status != SoundFileStatus::ok) {
            return status;
        }
        held += written;
        if (static_cast<std::size_t>(written) < room.size()) {
            break;  // the end
        }
        const std::int32_t capacity = samples.capacity();
        roomLeft = capacity < largest &&
                   samples.grow(capacity > largest / 2 ? largest : capacity * 2);
    }
    document.windowLength = held;
    document.dataBytes = held;
    if (roomLeft) {
        if (held == 0) {
            samples.release();  // as an empty WAV file holds no block
        }
        return SoundFileStatus::ok;
    }
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(firstDecodedBlockBytes));
    do {
        const SoundFileStatus status = decoder.read(scratch, written);
        if (status != SoundFileStatus::ok) {
            return status;
        }
        document.dataBytes += written;
    } while (written > 0);
    return SoundFileStatus::ok;
}

// Decodes a file of another format into the current slot, as readWavFile reads a WAV file:
// whole when memory allows, otherwise its first 4 MiB.
bool readDecodedFile(std::FILE* file, WavLayoutStatus ownStatus) {
    SoundFileDecoder decoder;
    const SoundFileStatus opened = decoder.open(file);
    if (opened != SoundFileStatus::ok) {
        showSoundFileProblem(opened, ownStatus);
        return false;
    }
    const SoundFileFormat& format = decoder.format();
    AudioDocument& document = *documentTable.currentDocument;
    WavHeader& header = *documentTable.currentHeader;
    header = headerTemplate;
    header.channels = format.channels;
    header.sampleRate = format.sampleRate;
    header.bitsPerSample = format.bitsPerSample;
    header.blockAlign = format.blockAlign;
    document.blockAlign = format.blockAlign;
    document.dataBytes = format.dataBytes;
    copyPath(document.path, chosenPath.data());
    document.dataOffset = 0;  // the samples are nowhere in the file as they are held
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    copySourceText(document.sourceFormat, format.description);
    copySourceText(document.finerSource, format.finerSamples);
    document.decodedSource = true;

    bool cutShort = format.cutShort;
    if (!(format.lengthKnown ? allocateSamples(document)
                             : document.samples.allocate(firstDecodedBlockBytes))) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    if (format.lengthKnown) {
        std::int32_t decoded = 0;
        const std::span<std::uint8_t> room(document.samples.data(),
                                           static_cast<std::size_t>(document.samples.capacity()));
        const SoundFileStatus read = decoder.read(room, decoded);
        if (read != SoundFileStatus::ok) {
            showSoundFileProblem(read, ownStatus);
            return false;
        }
        // A stream may hold fewer frames than its header promised; what was decoded is the
        // sound.
        if (decoded < document.samples.capacity()) {
            document.dataBytes = decoded;
            cutShort = true;
        }
        document.windowLength = decoded;
    } else if (const SoundFileStatus read = decodeToEnd(decoder, document);
               read != SoundFileStatus::ok) {
        showSoundFileProblem(read, ownStatus);
        return false;
    }
    document.frameCount = document.dataBytes / document.blockAlign;
    header = headerForSaving(header, document.dataBytes);
    document.windowStart = 0;
    // Only info reads the estimate, and makes it itself.
    baselineForBits(document.attributes, header.bitsPerSample);
    if (cutShort) {
        showWarning(messages::truncatedWav, messages::errorLoadingFile);
    }
    if (isPartlyLoaded(document)) {
        showWarning(messages::onlyStartLoaded, messages::memoryError);
    }
    return true;
}

// The file at the document's path is now what the editor wrote, so Save may replace it.
void rememberWrittenFormat(AudioDocument& document, const WavHeader& header) {
    copySourceText(document.sourceFormat,
                   describeSoundFile(document.fileKind, header.bitsPerSample));
    copySourceText(document.finerSource, "");
    document.decodedSource = false;
}

// Loading or saving a large file is long work, named after the file.
struct FileWork {
    bool done;
    bool cancelled;  // by the user, who needs no message then
};

template <typename Work>
FileWork asLongWork(std::string_view verb, const char* path, Work work) {
    const char* found = fileNameOfPath(path);
    const std::string_view name = found != nullptr ? found : "";
    const LongWork running(formatText("%.*s %.*s", static_cast<int>(verb.size()), verb.data(),
                                      nameRoom(name, verb.size() + 1), name.data()));
    const bool done = work();
    return {done, running.cancelled()};
}

// The block for the document's samples; false, shown, when memory gives none.
bool allocateShown(AudioDocument& document) {
    if (!allocateSamples(document)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    return true;
}

// What the block holds room for of the document's samples, from its file, as long work.
bool readAllSamples(AudioDocument& document, std::FILE* file) {
    const FileWork load = asLongWork("Opening", document.path.data(), [&document, file] {
        return loadSampleWindow(document, 0, document.samples.capacity(), file);
    });
    if (!load.done) {
        if (!load.cancelled) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        }
        return false;
    }
    return true;
}

// The document's samples from its file, whole when memory allows, as long work.
bool loadAllSamples(AudioDocument& document, std::FILE* file) {
    return allocateShown(document) && readAllSamples(document, file);
}

// The samples of a file opened in the window: its first part now and the rest as it
// arrives, when it is long; otherwise all of them now.
bool loadSamples(AudioDocument& document, std::FILE* file) {
    if (!allocateShown(document)) {
        return false;
    }
    bool failed = false;
    if (startBackgroundLoad(document, file, failed)) {
        if (failed) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        }
        return !failed;
    }
    return readAllSamples(document, file);
}

}  // namespace

bool wouldCoarsenSource(const AudioDocument& document, const char* path) {
    if (document.finerSource[0] == '\0') {
        return false;
    }
    struct stat source {};
    struct stat target {};
    return ::stat(document.path.data(), &source) == 0 && ::stat(path, &target) == 0 &&
           source.st_dev == target.st_dev && source.st_ino == target.st_ino;
}

namespace {

// The document's samples in order, whole frames, handed to use: those held at once, those
// left in the file a piece at a time. False, shown, when the file does not give them.
bool passOverSamples(const AudioDocument& document,
                     const std::function<void(std::span<const std::uint8_t>)>& use) {
    if (!document.samplesInFile) {
        use(std::span(document.samples.data(), static_cast<std::size_t>(document.windowLength)));
        return true;
    }
    if (!readSamplePieces(document.sampleFile.descriptor(), document.dataOffset,
                          document.dataBytes, use)) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        return false;
    }
    return true;
}

}  // namespace

bool estimateAttributes(AudioDocument& document, const WavHeader& header,
                        SoundStatistics* statistics) {
    baselineForBits(document.attributes, header.bitsPerSample);
    AttributeScan scan(header, document.attributes);
    const bool read = passOverSamples(document, [&](std::span<const std::uint8_t> piece) {
        scan.add(piece);
        if (statistics != nullptr) {
            statistics->add(piece);
        }
    });
    if (read) {
        scan.finish(document.attributes);
    }
    return read;
}

bool measureSamples(const AudioDocument& document, SoundStatistics& statistics) {
    return passOverSamples(document,
                           [&](std::span<const std::uint8_t> piece) { statistics.add(piece); });
}

bool holdSamplesInMemory(int doc) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    if (!document.samplesInFile) {
        return true;
    }
    // A stream of its own on the file as it was opened, whatever its name stands for now. The
    // document keeps that file until its samples are in memory, so a failed load leaves it
    // as it was.
    OpenFile shared = OpenFile::sharing(document.sampleFile.descriptor());
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        shared.isOpen() ? ::fdopen(shared.descriptor(), "rb") : nullptr, &std::fclose);
    if (!file) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        return false;
    }
    (void)shared.release();  // the stream closes it now
    if (!loadAllSamples(document, file.get())) {
        return false;
    }
    document.sampleFile = OpenFile{};
    document.samplesInFile = false;
    if (isPartlyLoaded(document)) {
        showWarning(messages::onlyStartLoaded, messages::memoryError);
    }
    return true;
}

bool readWavFile(std::FILE* file, SampleHolding holding) {
    WavLayout layout;
    const WavLayoutStatus status = readWavLayout(file, layout);
    if (isOtherFormat(status)) {
        return readDecodedFile(file, status);
    }
    if (status != WavLayoutStatus::ok && status != WavLayoutStatus::truncated) {
        showLayoutProblem(status);
        return false;
    }

    AudioDocument& document = *documentTable.currentDocument;
    WavHeader& header = *documentTable.currentHeader;
    header = layout.header;
    document.blockAlign = header.blockAlign;
    document.dataBytes = layout.dataBytes;
    document.frameCount = document.dataBytes / document.blockAlign;
    copyPath(document.path, chosenPath.data());
    document.dataOffset = layout.dataOffset;
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));

    if (holding == SampleHolding::inFile) {
        document.sampleFile = OpenFile::sharing(::fileno(file));
        if (!document.sampleFile.isOpen()) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            return false;
        }
        document.samplesInFile = true;
    } else if (!loadSamples(document, file)) {
        return false;
    }
    document.keptChunks = std::move(layout.kept.chunks);
    if (!readCueMarkers(document.keptChunks, document.markers)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    dropMarkersPastEnd(document.markers, document.frameCount);

    // Without the file's block only the baseline is set: info makes the estimate itself.
    document.attributesStored = layout.attributes.has_value();
    if (layout.attributes) {
        document.attributes = *layout.attributes;
    } else {
        baselineForBits(document.attributes, header.bitsPerSample);
    }
    if (status == WavLayoutStatus::truncated) {
        showWarning(messages::truncatedWav, messages::errorLoadingFile);
    }
    if (layout.kept.dropped) {
        showWarning(messages::chunksNotKept, messages::errorLoadingFile);
    }
    // Otherwise the rest would simply look like silence.
    if (holdsOnlyStart(document)) {
        showWarning(messages::onlyStartLoaded, messages::memoryError);
    }
    return true;
}

bool loadSampleWindow(AudioDocument& document, std::int32_t start, std::int32_t length,
                      std::FILE* file) {
    std::int32_t count = std::min(length, document.samples.capacity());
    count = std::min(count, document.dataBytes - start);
    document.windowStart = start;
    document.windowLength = 0;
    if (count <= 0) {
        return true;
    }
    if (::fseeko(file, document.dataOffset + start, SEEK_SET) != 0) {
        return false;
    }
    // Pieces of 1 MiB: each is copied while it is still in the cache, which reads a large
    // file several times faster than one call.
    // Counted in 64 bits: the last step of a file near 2 GiB passes the int32 range.
    constexpr std::int64_t piece = 1 << 20;
    WorkMeter meter(count, piece);
    for (std::int64_t done = 0; done < count; done += piece) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(piece, count - done));
        if (std::fread(document.samples.data() + done, 1, size, file) != size) {
            return false;
        }
        if (!meter.advance(piece)) {
            return false;
        }
    }
    document.windowLength = count;
    return true;
}

void chooseFileKindFromPath() {
    documentTable.currentDocument->fileKind =
        soundFileKindOfPath(documentTable.currentDocument->path.data());
}

WavHeader headerForSaving(WavHeader header, std::int64_t dataBytes) {
    header.fmtSize = 16;
    header.dataSize = static_cast<std::uint32_t>(dataBytes);
    header.riffSize = header.dataSize + 36;
    header.byteRate = header.blockAlign * header.sampleRate;
    return header;
}

const AttributeBlock* attributesForSaving(const AudioDocument& document) {
    return document.attributes.attributesPresent != 0 ? &document.attributes : nullptr;
}

bool writeWavFile() {
    if (documentTable.documentCount == 0) {
        return true;
    }
    AudioDocument& document = *documentTable.currentDocument;
    WavHeader& header = *documentTable.currentHeader;
    copyPath(chosenPath, document.path.data());
    if (isPartlyLoaded(document)) {
        showWarning(isLoading(document) ? messages::stillLoading : messages::partlyLoadedNotSaved,
                    messages::errorSavingFile);
        return false;
    }

    header = headerForSaving(header, document.dataBytes);

    const std::span<const std::uint8_t> samples =
        document.samples.hasBuffer()
            ? std::span<const std::uint8_t>(document.samples.data(),
                                            static_cast<std::size_t>(document.dataBytes))
            : std::span<const std::uint8_t>();
    const AttributeBlock* attributes = attributesForSaving(document);
    // The own writer writes WAV; libsndfile encodes the other kinds.
    const FileWork save = asLongWork("Saving", document.path.data(), [&] {
        if (document.fileKind != SoundFileKind::wav) {
            return writeSoundFile(document.path.data(), document.fileKind, header, samples);
        }
        return writeWav(document.path.data(), header, samples, attributes, document.keptChunks,
                        document.markers);
    });
    if (!save.done) {
        if (!save.cancelled) {
            showWarning(messages::cannotWrite, messages::errorSavingFile);
        }
        return false;
    }
    rememberWrittenFormat(document, header);

    // The history stays: its saved bytes still describe the document.
    markSaved(document);
    postCommand(command::refreshAll);
    return true;
}

}  // namespace tessarune
