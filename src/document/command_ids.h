// Command numbers: the user commands of the menu, the keys and the toolbar, the Window menu's
// document entries, the requests the program posts to itself, and the main window's controls,
// which send their own id as a command.
#pragma once

#include "platform/commands.h"

namespace tessarune::command {

// File
inline constexpr CommandWord newFile = 102;
inline constexpr CommandWord open = 103;
inline constexpr CommandWord close = 104;
inline constexpr CommandWord closeAll = 105;
inline constexpr CommandWord save = 106;
inline constexpr CommandWord saveAs = 107;
inline constexpr CommandWord saveAll = 108;
inline constexpr CommandWord batchAssemble = 109;
inline constexpr CommandWord batchExtract = 110;
inline constexpr CommandWord exit = 111;

// Edit
inline constexpr CommandWord undo = 113;
inline constexpr CommandWord cut = 114;
inline constexpr CommandWord copy = 115;
inline constexpr CommandWord paste = 116;
inline constexpr CommandWord pasteMix = 117;
inline constexpr CommandWord pasteSubtract = 118;
inline constexpr CommandWord deleteSelection = 119;
inline constexpr CommandWord cropToSelection = 120;
inline constexpr CommandWord selectAll = 121;

// Play/Record
inline constexpr CommandWord play = 122;
inline constexpr CommandWord pause = 123;
inline constexpr CommandWord stop = 124;
inline constexpr CommandWord record = 126;
inline constexpr CommandWord recordOptions = 127;

// Effects > Quick Effects
inline constexpr CommandWord mute = 129;
inline constexpr CommandWord quickFadeIn = 130;
inline constexpr CommandWord quickFadeOut = 131;
inline constexpr CommandWord fixDistortion = 132;
inline constexpr CommandWord invert = 133;
inline constexpr CommandWord panLeftToRight = 134;
inline constexpr CommandWord panRightToLeft = 135;
inline constexpr CommandWord reverse = 136;
inline constexpr CommandWord swapChannels = 137;

// Effects
inline constexpr CommandWord adjustVolumeBaseline = 138;
inline constexpr CommandWord changeFrequency = 139;
inline constexpr CommandWord echo = 140;
inline constexpr CommandWord filter = 141;
inline constexpr CommandWord fade = 142;
inline constexpr CommandWord insertSilence = 143;
inline constexpr CommandWord noiseRemoval = 144;
inline constexpr CommandWord vibrate = 145;
inline constexpr CommandWord volume = 146;

// The waveform tools, not available yet; 149 to 151 have no menu item
inline constexpr CommandWord newWaveform = 147;
inline constexpr CommandWord modulate = 148;
inline constexpr CommandWord hiddenFeature1 = 149;
inline constexpr CommandWord hiddenFeature2 = 150;
inline constexpr CommandWord hiddenFeature3 = 151;
inline constexpr CommandWord waveformProperties = 152;
inline constexpr CommandWord editWaveform = 153;
inline constexpr CommandWord mixWaveform = 154;
inline constexpr CommandWord subtractWaveform = 155;
inline constexpr CommandWord frequencyDistribution = 156;
inline constexpr CommandWord peakDistribution = 157;

// Format
inline constexpr CommandWord units = 158;
inline constexpr CommandWord mixOptions = 159;
inline constexpr CommandWord convertToStereo = 160;
inline constexpr CommandWord convertToMono = 161;
inline constexpr CommandWord convertFormat = 162;
inline constexpr CommandWord convertTo11025Hz8Bit = 163;
inline constexpr CommandWord convertTo11025Hz16Bit = 164;
inline constexpr CommandWord convertTo22050Hz8Bit = 165;
inline constexpr CommandWord convertTo22050Hz16Bit = 166;
inline constexpr CommandWord convertTo44100Hz8Bit = 167;
inline constexpr CommandWord convertTo44100Hz16Bit = 168;

// Window, and Redo
inline constexpr CommandWord windowCloseAll = 169;
inline constexpr CommandWord redo = 170;

// View
inline constexpr CommandWord zoomIn = 172;
inline constexpr CommandWord zoomOut = 173;
inline constexpr CommandWord zoomToSelection = 174;
inline constexpr CommandWord zoomToFit = 175;

// Play/Record: the Space key plays, or stops what plays
inline constexpr CommandWord playOrStop = 176;

// Markers: Add Marker puts one at the cursor; Rename and Delete act on the marker the context
// menu was opened on (markerAtPointer in view/marker_view).
inline constexpr CommandWord addMarker = 177;
inline constexpr CommandWord markers = 178;
inline constexpr CommandWord nextMarker = 179;
inline constexpr CommandWord previousMarker = 180;
inline constexpr CommandWord renameMarker = 181;
inline constexpr CommandWord deleteMarker = 182;
// A marker dragged in the view was let go where it now stands.
inline constexpr CommandWord dropDraggedMarker = 183;
// The keys that move the cursor (Home, End, Left, Right), with Shift the selection's moving
// end, and page the view (Page Up, Page Down); Escape leaves a position box.
inline constexpr CommandWord cursorToStart = 186;
inline constexpr CommandWord cursorToEnd = 187;
inline constexpr CommandWord cursorLeft = 188;
inline constexpr CommandWord cursorRight = 189;
inline constexpr CommandWord extendToStart = 190;
inline constexpr CommandWord extendToEnd = 191;
inline constexpr CommandWord extendLeft = 192;
inline constexpr CommandWord extendRight = 193;
inline constexpr CommandWord pageBack = 194;
inline constexpr CommandWord pageOn = 195;
inline constexpr CommandWord leavePositionBox = 196;

// View: the waveform area shows the current document's spectrogram or its waveform, and the
// spectrogram's frequencies run up linearly or logarithmically.
inline constexpr CommandWord spectrogram = 197;
inline constexpr CommandWord spectrogramLogFrequency = 198;

// Copy Special, and Help
inline constexpr CommandWord copySpecial = 201;
inline constexpr CommandWord helpContents = 203;
inline constexpr CommandWord helpIndex = 204;
inline constexpr CommandWord about = 205;

inline constexpr CommandWord firstUserCommand = 102;
inline constexpr CommandWord lastUserCommand = 205;

// Document i of the table is Window menu entry firstDocument + i.
inline constexpr CommandWord firstDocument = 350;

// Entry i of the File menu's recent files is firstRecentFile + i, up to ten of them.
inline constexpr CommandWord firstRecentFile = 440;
inline constexpr CommandWord lastRecentFile = 449;
inline constexpr CommandWord removeMissingRecentFiles = 450;
inline constexpr CommandWord clearRecentFiles = 451;

// Repaint the whole view and update the scrollbar, magnification and position boxes.
inline constexpr CommandWord refreshAll = 490;
inline constexpr CommandWord redrawOverview = 491;
inline constexpr CommandWord redrawWaveform = 492;

}  // namespace tessarune::command

namespace tessarune::control {

inline constexpr int startBox = 501;
inline constexpr int lengthBox = 502;
inline constexpr int endBox = 503;
inline constexpr int unitsCombo = 504;
inline constexpr int magnificationCombo = 505;
inline constexpr int updateSelectionButton = 506;
inline constexpr int scrollbar = 510;

}  // namespace tessarune::control
