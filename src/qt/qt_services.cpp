/*
 * Carries out the program's smaller requests with Qt: message boxes, file choosers, timers and
 * commands. Boxes and choosers block until the user answers and turn the result into the program's
 * own types, with an empty result for a cancelled chooser. Posted commands and timer ticks come
 * from the event loop, which also runs during long work, so both check for it: a command waits, a
 * tick is dropped.
 */
#include "qt/qt_services.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "program/command_dispatcher.h"
#include "qt/qt_progress.h"
#include "qt/qt_text.h"
#include "ui/main_window_procedure.h"

namespace tessarune::qt {

namespace {

// "*.*" means every file here, names without a dot included.
QString patternOf(std::string_view pattern) {
    return pattern == "*.*" ? QString("*") : fromUtf8(pattern);
}

// A filter's name already shows its pattern in brackets; Qt reads the pattern from there.
QStringList nameFiltersOf(std::span<const FileFilter> filters) {
    // Rebuilds each name around the pattern Qt is to use: "All files (*.*)" with the pattern "*.*"
    // becomes "All files (*)". A name without a bracket simply gets one added.
    QStringList names;
    for (const FileFilter& filter : filters) {
        QString name = fromUtf8(filter.name);
        const qsizetype bracket = name.indexOf('(');
        if (bracket >= 0) {
            name.truncate(bracket);
        }
        names << name.trimmed() + " (" + patternOf(filter.pattern) + ")";
    }
    return names;
}

void prepare(QFileDialog& chooser, const FileChooserRequest& request) {
    chooser.setWindowTitle(fromUtf8(request.title));
    chooser.setNameFilters(nameFiltersOf(request.filters));
    chooser.setDefaultSuffix(fromUtf8(request.defaultExtension));
    // Without an initial path, Qt's own choice of starting folder stands.
    if (!request.initialPath.empty()) {
        chooser.selectFile(fromUtf8(request.initialPath));
    }
}

// The extension of a filter's first pattern ("flac" of "*.flac"); empty for every file.
QString suffixOfFilter(const FileFilter& filter) {
    // Patterns are separated by spaces: "*.wav *.aif" gives "*.wav" and then "wav". "*.*" also
    // begins with "*." and must be ruled out, or the suffix would be "*".
    const QString first = fromUtf8(filter.pattern).section(' ', 0, 0);
    return first.startsWith("*.") && first != "*.*" ? first.mid(2) : QString();
}

// A name typed without an extension gets the chosen filter's, so that choosing "FLAC file"
// saves FLAC; every file keeps the request's own default.
void followChosenFilter(QFileDialog& chooser, const FileChooserRequest& request) {
    // Made by the same function that prepare() uses, so the text Qt reports can be looked up here.
    // Names and suffixes share their index.
    const QStringList names = nameFiltersOf(request.filters);
    std::vector<QString> suffixes;
    for (const FileFilter& filter : request.filters) {
        suffixes.push_back(suffixOfFilter(filter));
    }
    const QString fallback = fromUtf8(request.defaultExtension);
    // The lists are captured by value because they are gone when the signal comes; the chooser,
    // which sends it, can be held by reference. Until the user picks a filter, the default suffix
    // set by prepare() applies.
    QObject::connect(&chooser, &QFileDialog::filterSelected,
                     [&chooser, names, suffixes, fallback](const QString& selected) {
                         const qsizetype index = names.indexOf(selected);
                         const QString suffix =
                             index >= 0 ? suffixes[static_cast<std::size_t>(index)] : QString();
                         chooser.setDefaultSuffix(suffix.isEmpty() ? fallback : suffix);
                     });
}

}  // namespace

void QtMessageBoxes::warn(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Warning, fromUtf8(caption), fromUtf8(text), QMessageBox::Ok);
    box.exec();
}

// Escape and the close box answer No.
Answer QtMessageBoxes::confirm(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, fromUtf8(caption), fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::yes : Answer::no;
}

Answer QtMessageBoxes::ask(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, fromUtf8(caption), fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape and the close box count as Cancel, which the default case covers.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::yes;
        case QMessageBox::No:
            return Answer::no;
        default:
            return Answer::cancel;
    }
}

// Waits twice if need be: first behind the events already queued, then, if long work is shown on
// delivery, until that work is done. The check belongs inside the queued call because work may
// begin or end in between.
void QtCommandChannel::post(CommandWord command) {
    QMetaObject::invokeMethod(
        &receiver_, [command] { afterShownWork([command] { dispatchCommand(command); }); },
        Qt::QueuedConnection);
}

// Runs before returning and does not wait for long work.
void QtCommandChannel::send(CommandWord command) { dispatchCommand(command); }

void QtTimers::startTimer(int id, int milliseconds) {
    // A reference into the map, so the new timer is stored by the assignment below. A known id
    // reuses its timer, and the signal is connected just once; a second connection would double
    // every tick.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(&owner_);
        // A tick during long work is skipped: the next one finds the work done.
        QObject::connect(timer, &QTimer::timeout, [id] {
            if (!workIsShown()) {
                mainWindowTimer(id);
            }
        });
    }
    // Starting a running timer begins its interval again with the new length.
    timer->start(milliseconds);
}

// The timer stays in the map for the next start. An id that was never started is ignored.
void QtTimers::stopTimer(int id) {
    if (const auto found = timers_.find(id); found != timers_.end()) {
        found->second->stop();
    }
}

// An empty list means the user cancelled. Paths are returned as UTF-8.
std::vector<std::string> QtFileChoosers::chooseOpen(const FileChooserRequest& request) {
    QFileDialog chooser(&owner_);
    prepare(chooser, request);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    std::vector<std::string> chosen;
    if (chooser.exec() == QDialog::Accepted) {
        for (const QString& file : chooser.selectedFiles()) {
            chosen.push_back(file.toStdString());
        }
    }
    return chosen;
}

std::optional<std::string> QtFileChoosers::chooseFolder(std::string_view title,
                                                        std::string_view initialFolder) {
    const QString folder = QFileDialog::getExistingDirectory(
        &owner_, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
        QString::fromUtf8(initialFolder.data(), static_cast<qsizetype>(initialFolder.size())));
    // Qt returns an empty string when the user cancels.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder.toStdString();
}

std::optional<std::string> QtFileChoosers::chooseSave(const FileChooserRequest& request) {
    QFileDialog chooser(&owner_);
    prepare(chooser, request);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // The option is the negative of the request: overwritePrompt true leaves Qt's question on.
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // Comes after prepare(), whose default suffix is replaced once a filter is chosen.
    followChosenFilter(chooser, request);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().front().toStdString();
}

}  // namespace tessarune::qt
