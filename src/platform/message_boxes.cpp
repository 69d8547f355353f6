/*
 * Keeps the installed message box service in one slot, which messageBoxes() reads on each call.
 */
#include "platform/message_boxes.h"

#include "platform/service_slot.h"

namespace tessarune {

namespace {
ServiceSlot<MessageBoxes> installed{"message boxes"};
}

void installMessageBoxes(MessageBoxes* service) { installed.install(service); }
MessageBoxes& messageBoxes() { return installed.get(); }

}  // namespace tessarune
