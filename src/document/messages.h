// Texts and captions of the messages the document code shows.
#pragma once

#include <string_view>

namespace tessarune::messages {

// Each view covers a string literal, so it lasts for the whole run and its data() ends in a zero
// byte, fit for a function that takes a C string. A shorter piece cut from the front of one would
// not end that way.
inline constexpr std::string_view errorLoadingFile = "Error Loading File";
inline constexpr std::string_view errorSavingFile = "Error Saving File";
inline constexpr std::string_view memoryError = "Memory Error";

inline constexpr std::string_view pathTooLong = "The path is too long.";
// The 50 is typed into the text, not taken from a constant, so a change of that limit has to be
// repeated here.
inline constexpr std::string_view tooManyDocuments = "At most 50 sounds can be open at once.";
inline constexpr std::string_view saveSoundFileCaption = "Save Sound File";
inline constexpr std::string_view openCaption = "Open";
inline constexpr std::string_view newCaption = "New";
inline constexpr std::string_view cannotOpenForReading =
    "Please check for file sharing violations and other access issues.";
inline constexpr std::string_view notValidWav = "This file is not a valid WAV file.";
inline constexpr std::string_view unsupportedWav =
    "Only PCM WAV files with 8 or 16 bits and one or two channels can be opened.";
inline constexpr std::string_view onlyMonoAndStereo = "Only mono and stereo sounds can be opened.";
inline constexpr std::string_view damagedSound =
    "The sound in this file is damaged and could not be read to its end.";
inline constexpr std::string_view truncatedWav =
    "The file is shorter than its header says; only the part that exists was loaded.";
// Neighbouring literals are joined with nothing between them, so the space that ends a piece is
// what keeps its last word apart from the next.
inline constexpr std::string_view chunksNotKept =
    "Some of this file's chunks (tags or markers) are too many or too large to keep; they will "
    "not be saved.";
inline constexpr std::string_view outOfMemoryForSamples = "Out of memory for samples!";
// SampleBlock counts its bytes in std::int32_t, which ends at 2,147,483,647, one byte short of 2
// GiB. This text refuses a file; resultTooLarge refuses what would come out of an operation.
inline constexpr std::string_view fileTooLarge =
    "This file holds more than 2 GB of samples, more than the editor can open.";
inline constexpr std::string_view resultTooLarge =
    "The result would be larger than 2 GB of samples.";
inline constexpr std::string_view cannotWrite =
    "Could not open file.  Please check for disk space and write-protect issues.";
// Tells of a lasting state, since the rest of the file did not fit in memory. stillLoading tells
// of a passing one and asks the user to try again, so the two must not be exchanged.
inline constexpr std::string_view onlyStartLoaded =
    "Only the beginning of this file fitted in memory; the rest is not shown and cannot be "
    "edited.";
inline constexpr std::string_view stillLoading =
    "This file is still being read; try again once all of it is shown.";
inline constexpr std::string_view partlyLoadedNotSaved =
    "Only the beginning of this file fitted in memory, so it cannot be saved.";


inline constexpr std::string_view confirmSave = "Confirm Save";
// The colons decide the units: 1:02:03.500 is 3723.5 seconds, 2:03.500 is 123.5 and 3.500 is 3.5.
inline constexpr std::string_view notATime = "Please type a time as h:mm:ss.mmm, m:ss.mmm or ss.mmm.";
inline constexpr std::string_view updateSelection = "Update Selection";

inline constexpr std::string_view notValidSrf = "This is not a valid SRF file.";
inline constexpr std::string_view batchAssemble = "Batch Assemble";
inline constexpr std::string_view srfFilesLeftOut =
    "Some files could not be read and were left out.";
inline constexpr std::string_view srfListFull =
    "The list holds at most 1000 files; the others were not added.";
inline constexpr std::string_view batchExtract = "Batch Extract";
inline constexpr std::string_view srfFilesNotExtracted = "Some files could not be extracted.";
inline constexpr std::string_view srfEntriesNotListed =
    "Some entries reach past the end of the file and were not listed.";
inline constexpr std::string_view confirmExtraction = "Confirm Extraction";
inline constexpr std::string_view extractionQuestion =
    "Extract WAV files to same directory?  This will overwrite WAV files of the same name.";

inline constexpr std::string_view recoverCaption = "Recover";
inline constexpr std::string_view recoveryDamaged =
    "The unsaved changes of a session that did not close properly could not be read: its "
    "recovery journal is damaged.";
// This text and the three after it begin in lower case and have no subject: the name of the sound
// goes in front, with a space between. recoveryDamaged is a whole sentence and stands alone.
inline constexpr std::string_view cannotRecoverChangedFile =
    "could not be recovered: its file was changed after it was opened.";
inline constexpr std::string_view cannotRecoverMissingFile =
    "could not be recovered: its file is gone.";
inline constexpr std::string_view cannotRecoverDamaged =
    "could not be recovered: its recovery journal is damaged.";
inline constexpr std::string_view cannotRecoverAlreadyOpen =
    "could not be recovered: a sound of that name is already open.";
// Ends in a colon and a space, so that the reason can follow directly.
inline constexpr std::string_view recoveryOff =
    "Crash recovery is off for this session: ";

inline constexpr std::string_view featureUnavailable = "Feature Unavailable in Version 0.9";
inline constexpr std::string_view advancedFeature =
    "This is an advanced feature of Tessarune.  As more work is performed on the Tessarune "
    "project, more options will become available.";

// Recording.
inline constexpr std::string_view recordCaption = "Record";
inline constexpr std::string_view noRecordingDevice = "No recording device was found.";
// A printf format, not a finished text: the %s takes one C string, the reason, and would be seen
// by the user if the text were shown unformatted.
inline constexpr std::string_view recordingDeviceFailed =
    "The recording device could not be opened: %s";
inline constexpr std::string_view recordingDeviceStopped =
    "The recording device stopped delivering sound. The take was stopped; what was recorded "
    "until then is kept.";
// At 44100 frames a second, 16 bits and two channels, a take grows by 176,400 bytes a second and
// gets to 2 GiB after about 3 hours and 22 minutes.
inline constexpr std::string_view takeReachedLimit =
    "The take reached the 2 GB limit of a sound and stopped. Everything up to it is kept.";
// The words around the %s take 101 bytes. Composed with formatText, which keeps at most 259, they
// leave 158 for the reason; a longer one costs the end of the sentence, which says what was kept.
inline constexpr std::string_view takeNotWritten =
    "The take could not be written to the disk (%s). Recording stopped; what was written "
    "until then is kept.";
inline constexpr std::string_view takeFileNotMade =
    "The take could not be written to the disk (%s), so nothing was recorded.";
// The %s opens the sentence and stands for an amount of sound, so its argument has to bring its
// own unit.
inline constexpr std::string_view takeLostSound =
    "%s of sound arrived while the program was too busy to take it and is missing from the "
    "take.";
inline constexpr std::string_view takeTooLongForMemory =
    "There is no more memory for the take. Recording stopped; what was recorded until then is "
    "kept.";
inline constexpr std::string_view recordLengthNotTime =
    "Type the length after which the take stops as h:mm:ss.mmm or in seconds.";
inline constexpr std::string_view unfinishedRecording = "A recording was not finished. Open it?";
inline constexpr std::string_view deleteUnfinishedRecording =
    "Delete the unfinished recording? It cannot be recovered afterwards.";
// The %s is the place where the recording stays, so the text holds only if nothing has removed it
// from there.
inline constexpr std::string_view unfinishedRecordingUnreadable =
    "An unfinished recording could not be read; it is left in %s.";

inline constexpr std::string_view waveformPropertiesCaption = "Waveform Properties";
inline constexpr std::string_view damagedTags =
    "The file's tags are damaged: they are shown as stored and cannot be changed.";
inline constexpr std::string_view tagTooLong = "A tag can hold at most 32768 characters.";

}  // namespace tessarune::messages
