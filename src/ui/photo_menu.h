#pragma once
// The "Photo" menus: pictures in and out in the common photo formats, and features of the main
// window made into components for the composition window.

#include <string>

#include "raster/bitmap.h"

class QWidget;

namespace mien::ui {

class TForm1;
class TForm2;

// On the main window, after its five menus: Import photo... (Ctrl+I), Export picture..., Make
// component from box, Make component from region, Import component....
void addPhotoMenu(TForm1& window);
// Brings `fileName` into the main window as Import photo... does once its dialog is confirmed; a
// picture named on the command line comes in this way.
void importPhotoFile(TForm1& window, const std::string& fileName);
// Asks for a name (a free feature-N.bmp offered, or `suggestion` when given and free), asks before
// replacing a component, saves the component in the component folder and lets the browsers
// show it at once.
void saveNewComponent(QWidget* parent, const Bitmap& component, const std::string& suggestion = {});

// On the composition window: Export picture..., as it is or with its background transparent.
void addPhotoMenu(TForm2& window);
// Writes the canvas in the format of the name the export dialog returns; with a transparent
// background the canvas colour that shows the background (its bottom-left pixel's) is written
// fully transparent.
void exportCanvas(TForm2& window, bool transparentBackground);

}  // namespace mien::ui
