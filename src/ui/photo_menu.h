#pragma once
// The "Photo" menus: pictures in and out in the common photo formats, and features of the main
// window made into components for the composition window.

namespace mien::ui {

class TForm2;

// On the composition window: Export picture..., as it is or with its background transparent.
void addPhotoMenu(TForm2& window);
// Writes the canvas in the format of the name the export dialog returns; with a transparent
// background the canvas colour that shows the background (its bottom-left pixel's) is written
// fully transparent.
void exportCanvas(TForm2& window, bool transparentBackground);

}  // namespace mien::ui
