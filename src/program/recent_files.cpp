/*
 * Keeps the list of recent files in memory, newest first, and mirrors it to the settings store and
 * the File menu. An edit of the list ends in changed(), which writes the store and then rebuilds
 * the menu; loading and resetting go round it, since they must not write the store. A position in
 * the list is at once the number in its settings key, the offset of its menu command and the
 * number in its label, so the three move together when an entry comes or goes. Opening from the
 * menu goes through chosenPath and, once the document is there, back into the list at the front.
 */
#include "program/recent_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/text_buffer.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "platform/settings_store.h"
#include "program/document_lifecycle.h"

namespace tessarune {

namespace {

// Newest first, each path once, at most recentFilesLimit of them, each one passed by isUsablePath.
std::vector<std::string> recent;

constexpr std::string_view recentCaption = "Recent Files";
// A longer path shows its start and its end, so that the menu stays readable.
constexpr std::size_t longestShownPath = 72;
// With the three dots this leaves 72 - 24 - 3 = 45 bytes for the end of the path, where the file
// name is.
constexpr std::size_t shownPathStart = 24;

// Keys count from 1, so index 0 is kept as "recentFiles/1".
std::string keyOf(std::size_t index) { return "recentFiles/" + std::to_string(index + 1); }

// A folder, or a path whose status cannot be read, counts as missing too.
bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The path is tidied as text, so "/home/me/../a.wav" becomes "/home/a.wav"; links are not
// followed, and one file reached by two links can stand in the list twice. The file need not
// exist.
std::string absolutePath(std::string_view path) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    return failed ? std::string(path) : absolute.lexically_normal().string();
}

// What a stored entry must be to name a file: absolute, within the platform's limit, one
// string.
bool isUsablePath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.size() <= maxPathBytes &&
           path.find('\0') == std::string_view::npos;
}

// Every slot is written or removed, not just those in use: after the list shrinks from five to
// three, slots 4 and 5 would otherwise come back at the next load. Without a store the list lasts
// for this run.
void keepRecentFiles() {
    SettingsStore* store = installedSettingsStore();
    if (store == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < recentFilesLimit; ++i) {
        if (i < recent.size()) {
            store->setText(keyOf(i), recent[i]);
        } else {
            store->remove(keyOf(i));
        }
    }
    store->commit();
}

void changed() {
    keepRecentFiles();
    showRecentFiles();
}

// Lengths are in bytes. A plain ASCII path of 100 bytes keeps bytes 0 to 23, then the dots, then
// bytes 55 to 99, which makes 72. With longer characters the result can be a little shorter, as
// both cuts move to a character's edge.
std::string shownPath(std::string_view path) {
    if (path.size() <= longestShownPath) {
        return std::string(path);
    }
    const std::size_t head = utf8PrefixLength(path, shownPathStart);
    std::size_t tail = path.size() - (longestShownPath - shownPathStart - 3);
    // The end starts on a character, not inside one.
    while (tail < path.size() && isContinuationByte(path[tail])) {
        ++tail;
    }
    return std::string(path.substr(0, head)) + "..." + std::string(path.substr(tail));
}

// A menu takes a single ampersand as the mark of the access key, and a doubled one as the
// character itself.
std::string doubledAmpersands(std::string_view text) {
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        if (c == '&') {
            doubled += '&';
        }
    }
    return doubled;
}

bool offerToForget(const std::string& path) {
    const std::string text = "The file \"" + fileNameOrPath(path.c_str()) +
                             "\" no longer exists.  Remove it from the recent files?";
    return messageBoxes().confirm(text, recentCaption) == Answer::yes;
}

}  // namespace

const std::vector<std::string>& recentFiles() { return recent; }

void noteRecentFile(std::string_view path) {
    const std::string absolute = absolutePath(path);
    if (!isUsablePath(absolute)) {
        return;
    }
    // The old entry goes before the new one is put in, so a file opened again moves to the front
    // instead of standing twice.
    std::erase(recent, absolute);
    recent.insert(recent.begin(), absolute);
    if (recent.size() > recentFilesLimit) {
        recent.resize(recentFilesLimit);
    }
    changed();
}

void forgetRecentFile(std::size_t index) {
    if (index < recent.size()) {
        recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(index));
        changed();
    }
}

void forgetMissingRecentFiles() {
    if (std::erase_if(recent, [](const std::string& path) { return !fileExists(path); }) > 0) {
        changed();
    }
}

void clearRecentFiles() {
    recent.clear();
    changed();
}

void openAndNoteChosenPath() {
    // A copy, so that the comparison below does not depend on what chosenPath holds after the
    // open.
    const std::string path = chosenPath.data();
    openDocument();
    // openDocument's outcome is judged by the current document: after a failed or cancelled open
    // its path differs, and the list stays as it was.
    if (documentTable.documentCount > 0 && path == documentTable.currentDocument->path.data()) {
        noteRecentFile(path);
    }
}

bool isRecentFileEntry(CommandWord command) {
    return command >= command::firstRecentFile && command <= command::lastRecentFile;
}

void openRecentFile(CommandWord entry) {
    const auto index = static_cast<std::size_t>(entry - command::firstRecentFile);
    if (!isRecentFileEntry(entry) || index >= recent.size()) {
        return;
    }
    // A copy is needed: noting or forgetting the file moves the entries of the list, and a
    // reference into it would then name another one.
    const std::string path = recent[index];
    if (!fileExists(path)) {
        if (offerToForget(path)) {
            forgetRecentFile(index);
        }
        return;
    }
    if (storeChosenPath(path)) {
        openAndNoteChosenPath();
    }
}

std::string recentFileLabel(std::size_t index, std::string_view path) {
    const std::size_t number = index + 1;
    // The ampersand stands before the last digit, which becomes the access key: 3 gives "&3" and
    // 10 gives "1&0".
    const std::string key =
        number < 10 ? "&" + std::to_string(number) : std::to_string(number / 10) + "&" +
                                                         std::to_string(number % 10);
    return key + " " + doubledAmpersands(shownPath(path));
}

void loadRecentFiles() {
    recent.clear();
    if (SettingsStore* store = installedSettingsStore()) {
        for (std::size_t i = 0; i < recentFilesLimit; ++i) {
            const std::optional<std::string> path = store->text(keyOf(i));
            // Entries left out close up the gap, so an entry can get a lower index than its key
            // had; the store follows at the next change.
            if (path && isUsablePath(*path) &&
                std::find(recent.begin(), recent.end(), *path) == recent.end()) {
                recent.push_back(*path);
            }
        }
    }
    showRecentFiles();
}

void showRecentFiles() {
    std::vector<std::string> labels;
    std::vector<RecentFileItem> items;
    labels.reserve(recent.size());
    bool anyMissing = false;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // The labels are all made before the first item takes one, so no string moves after an
        // item was given it.
        labels.push_back(recentFileLabel(i, recent[i]));
    }
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const bool available = fileExists(recent[i]);
        anyMissing = anyMissing || !available;
        items.push_back({command::firstRecentFile + static_cast<CommandWord>(i), labels[i],
                         available});
    }
    MainWindow& window = mainWindow();
    window.showRecentFiles(items);
    window.setMenuItemEnabled(command::removeMissingRecentFiles, anyMissing);
    window.setMenuItemEnabled(command::clearRecentFiles, !recent.empty());
}

void resetRecentFiles() { recent.clear(); }

}  // namespace tessarune
