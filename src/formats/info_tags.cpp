/*
 * Reads the text tags of a WAV file's LIST/INFO chunk and produces a new set of chunks when they
 * change. The tags, infoTagIds and the flag arrays share one index, which tagIndexOf finds from a
 * sub-chunk's id. chunksWithTags reads the current tags first and replaces only those that differ,
 * so the other sub-chunks pass through. Separately, joinInfoTags and splitInfoTags turn the tags
 * into one string and back.
 */
#include "formats/info_tags.h"

#include <algorithm>
#include <charconv>

#include "formats/list_sub_chunks.h"

namespace tessarune {

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ParsedList {
    std::vector<ListSubChunk> subChunks;
    bool damaged = false;
};

// The sub-chunks after "INFO"; a size past the list's end, or bytes left over that make no
// sub-chunk, mark it damaged.
ParsedList parseList(std::span<const std::uint8_t> body) {
    ParsedList list;
    const auto rest = forEachSubChunk(
        body, [&list](const ListSubChunk& sub) { list.subChunks.push_back(sub); });
    list.damaged = !rest.empty();
    return list;
}

std::ptrdiff_t tagIndexOf(const FourCC& id) {
    const auto found = std::find(infoTagIds.begin(), infoTagIds.end(), id);
    return found == infoTagIds.end() ? -1 : found - infoTagIds.begin();
}

std::string textOf(std::span<const std::uint8_t> content) {
    const auto end = std::find(content.begin(), content.end(), std::uint8_t{0});
    return std::string(content.begin(), end);
}

std::ptrdiff_t infoListIndex(std::span<const KeptChunk> chunks) {
    const auto found = std::find_if(chunks.begin(), chunks.end(), isInfoList);
    return found == chunks.end() ? -1 : found - chunks.begin();
}

// The text NUL-terminated, padded to an even size; nothing for an empty text.
void appendTag(Bytes& out, const FourCC& id, std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The NUL counts, the pad byte does not: "Hi" has size 3 and takes 8 + 3 + 1 = 12 bytes, while
    // "Abc" has size 4 and takes 12 without a pad.
    const auto size = static_cast<std::uint32_t>(text.size() + 1);
    const std::size_t start = out.size();
    out.resize(start + 8 + size + (size & 1), 0);
    storeFourCC(&out[start], id);
    storeU32(&out[start + 4], size);
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(start + 8));
}

// A NUL inside the text would make textOf cut it there when the list is read again.
bool isStorable(const std::string& text) {
    return text.size() <= maxInfoTagBytes && text.find('\0') == std::string::npos;
}

Bytes rebuiltList(const ParsedList& list, const InfoTags& tags,
                  const std::array<bool, infoTagCount>& changed) {
    Bytes body{'I', 'N', 'F', 'O'};
    std::array<bool, infoTagCount> written{};
    for (const ListSubChunk& sub : list.subChunks) {
        const std::ptrdiff_t index = tagIndexOf(sub.id);
        if (index < 0 || !changed[static_cast<std::size_t>(index)]) {
            appendSubChunk(body, sub);
            continue;
        }
        // A changed tag's later sub-chunks would still carry the old text.
        const auto k = static_cast<std::size_t>(index);
        // The flag is set even when the new text is empty and appendTag writes nothing, which is
        // how a tag is removed.
        if (!written[k]) {
            written[k] = true;
            appendTag(body, sub.id, tags[k]);
        }
    }
    // Changed tags for which the list had no sub-chunk go to the end, in the order of infoTagIds.
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        if (changed[k] && !written[k]) {
            appendTag(body, infoTagIds[k], tags[k]);
        }
    }
    return body;
}

// Where a new list goes: after the chunks that stood before the data.
std::vector<KeptChunk>::iterator placeForNewList(std::vector<KeptChunk>& chunks) {
    return std::find_if(chunks.begin(), chunks.end(),
                        [](const KeptChunk& chunk) { return chunk.afterData; });
}

}  // namespace

bool isInfoList(const KeptChunk& chunk) {
    return fourCCValue(chunk.id) == fourCCValue("LIST") && chunk.body.size() >= 4 &&
           fourCCValue(loadFourCC(chunk.body.data())) == fourCCValue("INFO");
}

ReadInfoTags readInfoTags(std::span<const KeptChunk> chunks) {
    ReadInfoTags read;
    const std::ptrdiff_t at = infoListIndex(chunks);
    if (at < 0) {
        return read;
    }
    const ParsedList list = parseList(chunks[static_cast<std::size_t>(at)].body);
    read.damaged = list.damaged;
    std::array<bool, infoTagCount> found{};
    for (const ListSubChunk& sub : list.subChunks) {
        const std::ptrdiff_t index = tagIndexOf(sub.id);
        // The first sub-chunk of an id wins, even with an empty text, hence the flag.
        if (index >= 0 && !found[static_cast<std::size_t>(index)]) {
            found[static_cast<std::size_t>(index)] = true;
            read.tags[static_cast<std::size_t>(index)] = textOf(sub.content);
        }
    }
    return read;
}

std::optional<std::vector<KeptChunk>> chunksWithTags(std::span<const KeptChunk> chunks,
                                                     const InfoTags& tags) {
    const ReadInfoTags read = readInfoTags(chunks);
    // A damaged list is refused because rebuiltList writes only the parsed sub-chunks, and the
    // bytes that did not parse would be lost.
    if (read.damaged || !std::all_of(tags.begin(), tags.end(), isStorable)) {
        return std::nullopt;
    }
    std::array<bool, infoTagCount> changed{};
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        changed[k] = tags[k] != read.tags[k];
    }
    if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) {
        return std::nullopt;
    }
    std::vector<KeptChunk> after(chunks.begin(), chunks.end());
    // after is still an exact copy of chunks here, so the index holds for both.
    const std::ptrdiff_t at = infoListIndex(chunks);
    const ParsedList list =
        at >= 0 ? parseList(chunks[static_cast<std::size_t>(at)].body) : ParsedList{};
    Bytes body = rebuiltList(list, tags, changed);
    // Nothing but "INFO" remains once the last sub-chunk is gone, and an existing list is then
    // taken out altogether.
    const bool empty = body.size() == 4;
    if (at >= 0 && empty) {
        after.erase(after.begin() + at);
    } else if (at >= 0) {
        after[static_cast<std::size_t>(at)].body = std::move(body);
    } else if (!empty) {
        after.insert(placeForNewList(after), KeptChunk{fourCC("LIST"), false, std::move(body)});
    }
    return after;
}

// Each tag is written as its length in bytes, a colon and the text, so a text may itself hold
// colons: "a:b" followed by an empty tag gives "3:a:b0:".
std::string joinInfoTags(const InfoTags& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        text += std::to_string(tag.size()) + ":" + tag;
    }
    return text;
}

std::optional<InfoTags> splitInfoTags(std::string_view text) {
    InfoTags tags;
    for (std::string& tag : tags) {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + colon, size);
        // Subtracting on the right avoids the overflow that adding to a huge size could cause.
        // "5:ab" fails since 5 > 4 - 1 - 1 = 2, and "3x:" because parsing stops before the colon.
        if (error != std::errc{} || end != text.data() + colon || size > text.size() - colon - 1) {
            return std::nullopt;
        }
        tag = std::string(text.substr(colon + 1, size));
        text.remove_prefix(colon + 1 + size);
    }
    // All tags have been read by now, so leftover text means the string does not hold exactly this
    // set.
    if (!text.empty()) {
        return std::nullopt;
    }
    return tags;
}

}  // namespace tessarune
