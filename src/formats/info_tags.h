// The file's tags: the six texts of the first LIST/INFO chunk that the editor shows and
// changes (title, artist, album, date, genre, comment). Its other sub-chunks, and every other
// chunk, stay byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/kept_chunks.h"

namespace tessarune {

inline constexpr std::size_t infoTagCount = 6;
// INAM, IART, IPRD, ICRD, IGNR, ICMT, in the order the dialog shows them.
inline constexpr std::array<FourCC, infoTagCount> infoTagIds{
    fourCC("INAM"), fourCC("IART"), fourCC("IPRD"), fourCC("ICRD"), fourCC("IGNR"), fourCC("ICMT")};
inline constexpr std::array<std::string_view, infoTagCount> infoTagNames{
    "Title", "Artist", "Album", "Date", "Genre", "Comment"};

// A longer text is refused: no tag of a sound is that long, and the list stays small.
inline constexpr std::size_t maxInfoTagBytes = 32 * 1024;

using InfoTags = std::array<std::string, infoTagCount>;

struct ReadInfoTags {
    InfoTags tags;         // each up to its first NUL; empty where the list has none
    bool damaged = false;  // the list does not parse whole: shown, never rewritten
};

bool isInfoList(const KeptChunk& chunk);

// The tags of the first LIST/INFO chunk; all empty when there is none. Throws std::bad_alloc.
ReadInfoTags readInfoTags(std::span<const KeptChunk> chunks);

// The chunks with the tags put in the first LIST/INFO chunk: a changed tag rewrites its first
// sub-chunk where it stood and drops its later ones, an empty one removes them, a new one goes
// at the end of the list, a list left with nothing goes, and a file without one gets one
// before the data. Nothing when no tag changes, the list is damaged, or a text is too long or
// holds a NUL. Throws std::bad_alloc.
std::optional<std::vector<KeptChunk>> chunksWithTags(std::span<const KeptChunk> chunks,
                                                     const InfoTags& tags);

// The tags as one text (each as its length, a colon and its bytes), as an edit's request
// carries them, and back; nothing for a text that is not six of them.
std::string joinInfoTags(const InfoTags& tags);
std::optional<InfoTags> splitInfoTags(std::string_view text);

}  // namespace tessarune
