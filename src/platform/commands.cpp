/*
 * Holds the one installed command channel, which installCommandChannel() sets and commandChannel()
 * hands back by reference.
 */
#include "platform/commands.h"

#include "platform/service_slot.h"

namespace tessarune {

namespace {
ServiceSlot<CommandChannel> installed{"command channel"};
}

void installCommandChannel(CommandChannel* channel) { installed.install(channel); }
CommandChannel& commandChannel() { return installed.get(); }

}  // namespace tessarune
