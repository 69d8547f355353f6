// The smaller platform services over Qt: message boxes, file choosers, timers and the
// delivery of commands through the event loop.
#pragma once

#include <map>

#include <QObject>
#include <QWidget>

#include "platform/commands.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/timers.h"

class QTimer;

namespace tessarune::qt {

class QtMessageBoxes final : public MessageBoxes {
public:
    void warn(std::string_view text, std::string_view caption) override;
    Answer ask(std::string_view text, std::string_view caption) override;
    Answer confirm(std::string_view text, std::string_view caption) override;
};

// Posted commands wait in the event loop's queue behind what is being handled, in order
// with every other posted event; sent ones run at once.
class QtCommandChannel final : public CommandChannel {
public:
    explicit QtCommandChannel(QObject& receiver) : receiver_(receiver) {}
    void post(CommandWord command) override;
    void send(CommandWord command) override;

private:
    QObject& receiver_;
};

class QtTimers final : public Timers {
public:
    explicit QtTimers(QObject& owner) : owner_(owner) {}
    void startTimer(int id, int milliseconds) override;
    void stopTimer(int id) override;

private:
    QObject& owner_;
    std::map<int, QTimer*> timers_;  // owned by owner_
};

class QtFileChoosers final : public FileChoosers {
public:
    explicit QtFileChoosers(QWidget& owner) : owner_(owner) {}
    std::vector<std::string> chooseOpen(const FileChooserRequest& request) override;
    std::optional<std::string> chooseSave(const FileChooserRequest& request) override;
    std::optional<std::string> chooseFolder(std::string_view title,
                                            std::string_view initialFolder) override;

private:
    QWidget& owner_;
};

}  // namespace tessarune::qt
