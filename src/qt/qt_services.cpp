#include "qt/qt_services.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "program/command_dispatcher.h"
#include "qt/qt_progress.h"
#include "ui/main_window_procedure.h"

namespace tessarune::qt {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "*.*" means every file here, names without a dot included.
QString patternOf(std::string_view pattern) {
    return pattern == "*.*" ? QString("*") : fromUtf8(pattern);
}

// A filter's name already shows its pattern in brackets; Qt reads the pattern from there.
QStringList nameFiltersOf(std::span<const FileFilter> filters) {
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
    if (!request.initialPath.empty()) {
        chooser.selectFile(fromUtf8(request.initialPath));
    }
}

}  // namespace

void QtMessageBoxes::warn(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Warning, fromUtf8(caption), fromUtf8(text), QMessageBox::Ok);
    box.exec();
}

Answer QtMessageBoxes::ask(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, fromUtf8(caption), fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::yes;
        case QMessageBox::No:
            return Answer::no;
        default:
            return Answer::cancel;
    }
}

void QtCommandChannel::post(CommandWord command) {
    QMetaObject::invokeMethod(
        &receiver_, [command] { afterShownWork([command] { dispatchCommand(command); }); },
        Qt::QueuedConnection);
}

void QtCommandChannel::send(CommandWord command) { dispatchCommand(command); }

void QtTimers::startTimer(int id, int milliseconds) {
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
    timer->start(milliseconds);
}

void QtTimers::stopTimer(int id) {
    if (const auto found = timers_.find(id); found != timers_.end()) {
        found->second->stop();
    }
}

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

std::optional<std::string> QtFileChoosers::chooseSave(const FileChooserRequest& request) {
    QFileDialog chooser(&owner_);
    prepare(chooser, request);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().front().toStdString();
}

}  // namespace tessarune::qt
