#include "document/document_table.h"

#include <algorithm>
#include <cstring>

namespace tessarune {

DocumentTable documentTable;

namespace {
std::uint64_t lastRevision = 0;
}  // namespace

void markChanged(AudioDocument& document) {
    document.revision = ++lastRevision;
    document.modified = true;
}

void markSaved(AudioDocument& document) {
    document.savedRevision = document.revision;
    document.modified = false;
}

void returnToRevision(AudioDocument& document, std::uint64_t revision) {
    document.revision = revision;
    // Saved at 7 and edited to 8, a document undone to 7 is unmodified again; redone to 8, it is
    // modified.
    document.modified = revision != document.savedRevision;
}

void copyPath(PathText& path, std::string_view text) {
    const std::size_t length = std::min(text.size(), maxPathBytes);
    std::memcpy(path.data(), text.data(), length);
    path[length] = '\0';
}

void copySourceText(SourceText& source, std::string_view text) {
    const std::size_t length = std::min(text.size(), source.size() - 1);
    std::memcpy(source.data(), text.data(), length);
    source[length] = '\0';
}

void selectDocument(int index) {
    documentTable.currentIndex = index;
    documentTable.currentDocument = &documentTable.documents[static_cast<std::size_t>(index)];
    documentTable.currentHeader = &documentTable.headers[static_cast<std::size_t>(index)];
}

void initDocumentTable() {
    for (std::size_t i = 0; i < maxDocuments; ++i) {
        // The move assignment frees any samples the slot still held.
        documentTable.documents[i] = documentTemplate();
        documentTable.headers[i] = headerTemplate;
    }
    documentTable.documentCount = 0;
    selectDocument(0);
}

const char* fileNameOfPath(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    // Looking one byte past the limit tells a full path of 4095 bytes from a buffer without a
    // terminator, which gives 4096.
    const std::size_t length = ::strnlen(path, maxPathBytes + 1);
    if (length > maxPathBytes) {
        return nullptr;
    }
    const char* terminator = path + length;
    for (const char* p = terminator - 1; p > path; --p) {
        if (*p == '/') {
            // For "dir/" this points at the terminator, so the result is an empty name, not null.
            return p + 1;
        }
    }
    return path;
}

std::string fileNameOrPath(const char* path) {
    const char* name = fileNameOfPath(path);
    return name != nullptr ? name : path;
}

int openIndexOf(const char* path) {
    for (int i = 0; i < documentTable.documentCount; ++i) {
        if (std::strcmp(documentTable.documents[static_cast<std::size_t>(i)].path.data(), path) ==
            0) {
            return i;
        }
    }
    return -1;
}

}  // namespace tessarune
