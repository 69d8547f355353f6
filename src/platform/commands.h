// Delivery of command numbers to the main window. A command word carries the command id in
// its low 16 bits and a control's notification code in its high 16 bits.
#pragma once

#include <cstdint>

namespace tessarune {

using CommandWord = std::uint32_t;

class CommandChannel {
public:
    virtual ~CommandChannel() = default;
    // Queues the command; it runs after the command being handled returns, in queue order.
    virtual void post(CommandWord command) = 0;
    // Runs the command at once, re-entering the dispatcher, and returns when it is done.
    virtual void send(CommandWord command) = 0;
};

void installCommandChannel(CommandChannel* channel);
CommandChannel& commandChannel();

inline void postCommand(CommandWord command) { commandChannel().post(command); }
inline void sendCommand(CommandWord command) { commandChannel().send(command); }

}  // namespace tessarune
