#include "ui/waveform_properties_dialog.h"

#include "program/waveform_properties.h"

namespace tessarune {

namespace {

void loadProperties() {
    Controls& controls = dialogs().controlsOf(dialog::waveformProperties);
    controls.clearItems(waveform_properties_dialog::propertiesList);
    for (const std::string& line : measuredProperties()) {
        controls.addItem(waveform_properties_dialog::propertiesList, line);
    }
}

}  // namespace

void waveformPropertiesDialogProcedure(const DialogMessage& message) {
    // Looking changes nothing: the window is not redrawn when it closes.
    handleDialogMessage({.id = dialog::waveformProperties,
                         .load = loadProperties,
                         .refreshWhenClosed = false},
                        message);
}

}  // namespace tessarune
