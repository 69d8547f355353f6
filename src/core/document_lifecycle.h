// Bringing documents into slots of the table and taking them out again.
#pragma once

namespace tessarune {

// Brings the file named in chosenPath into a slot and makes it current. A path that is
// already open only becomes current; at fifty documents nothing happens. A file that
// cannot be opened or is refused leaves the table as it was.
void openDocument();

}  // namespace tessarune
