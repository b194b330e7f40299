<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ContinueDialog</name>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>DataRootLock</name>
    <message>
        <source>Another window of this program is working on the data root %1.

Both windows would share its working files, which have fixed names: the binarized frame that Region Grow reads, the template and the result. What one window does there changes what the other reads.

Continue anyway?</source>
        <translation>Another window of this program is working on the data root %1.

Both windows would share its working files, which have fixed names: the binarized frame that Region Grow reads, the template and the result. What one window does there changes what the other reads.

Continue anyway?</translation>
    </message>
</context>
<context>
    <name>Hints</name>
    <message>
        <source>Open and save pictures, end the program</source>
        <translation>Open and save pictures, end the program</translation>
    </message>
    <message>
        <source>Open a picture (BMP, icon, metafile) into the source pane and the 240 x 320 working frame</source>
        <translation>Open a picture (BMP, icon, metafile) into the source pane and the 240 x 320 working frame</translation>
    </message>
    <message>
        <source>Save the manual binarization result to a picture file</source>
        <translation>Save the manual binarization result to a picture file</translation>
    </message>
    <message>
        <source>End the program</source>
        <translation>End the program</translation>
    </message>
    <message>
        <source>Save the facial-feature selection result (with its Bezier outline) to a picture file</source>
        <translation>Save the facial-feature selection result (with its Bezier outline) to a picture file</translation>
    </message>
    <message>
        <source>Whole-picture operations</source>
        <translation>Whole-picture operations</translation>
    </message>
    <message>
        <source>Reverse the colours of the source picture into the selection pane</source>
        <translation>Reverse the colours of the source picture into the selection pane</translation>
    </message>
    <message>
        <source>Grey version of the source picture into the selection pane</source>
        <translation>Grey version of the source picture into the selection pane</translation>
    </message>
    <message>
        <source>Smooth the source pane with a 3 x 3 box low-pass filter</source>
        <translation>Smooth the source pane with a 3 x 3 box low-pass filter</translation>
    </message>
    <message>
        <source>Load the last opened file into the source pane again, undoing filters and boxes</source>
        <translation>Load the last opened file into the source pane again, undoing filters and boxes</translation>
    </message>
    <message>
        <source>Keep the skin-coloured pixels of the source picture</source>
        <translation>Keep the skin-coloured pixels of the source picture</translation>
    </message>
    <message>
        <source>Skin-colour segmentation by the HSV rule into the selection pane</source>
        <translation>Skin-colour segmentation by the HSV rule into the selection pane</translation>
    </message>
    <message>
        <source>Skin-colour segmentation by the YCbCr rule into the selection pane</source>
        <translation>Skin-colour segmentation by the YCbCr rule into the selection pane</translation>
    </message>
    <message>
        <source>Edge maps</source>
        <translation>Edge maps</translation>
    </message>
    <message>
        <source>Horizontal Sobel edge map of the source picture into the selection pane</source>
        <translation>Horizontal Sobel edge map of the source picture into the selection pane</translation>
    </message>
    <message>
        <source>The composition window and the Bezier outline</source>
        <translation>The composition window and the Bezier outline</translation>
    </message>
    <message>
        <source>Show the composition window, where a cartoon face is put together</source>
        <translation>Show the composition window, where a cartoon face is put together</translation>
    </message>
    <message>
        <source>Draw a white Bezier outline through the landmarks into the result pane</source>
        <translation>Draw a white Bezier outline through the landmarks into the result pane</translation>
    </message>
    <message>
        <source>Source pane: the picture at full size, its colour under the pointer shown on the left. Click twice to mark a box: upper-left corner, then lower-right</source>
        <translation>Source pane: the picture at full size, its colour under the pointer shown on the left. Click twice to mark a box: upper-left corner, then lower-right</translation>
    </message>
    <message>
        <source>Source pane: the opened picture at full size</source>
        <translation>Source pane: the opened picture at full size</translation>
    </message>
    <message>
        <source>Selection pane: the working frame. Click to add a landmark</source>
        <translation>Selection pane: the working frame. Click to add a landmark</translation>
    </message>
    <message>
        <source>Selection pane: the working frame after the last operation</source>
        <translation>Selection pane: the working frame after the last operation</translation>
    </message>
    <message>
        <source>Result pane: the working frame with the Bezier outline; saved by Save selection range</source>
        <translation>Result pane: the working frame with the Bezier outline; saved by Save selection range</translation>
    </message>
    <message>
        <source>Result pane: the working frame with the Bezier outline</source>
        <translation>Result pane: the working frame with the Bezier outline</translation>
    </message>
    <message>
        <source>Binarization pane: the selection pane under the threshold. Click to set the region-grow seed</source>
        <translation>Binarization pane: the selection pane under the threshold. Click to set the region-grow seed</translation>
    </message>
    <message>
        <source>Binarization pane: the selection pane under the threshold</source>
        <translation>Binarization pane: the selection pane under the threshold</translation>
    </message>
    <message>
        <source>Red of the source pixel under the pointer</source>
        <translation>Red of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>Green of the source pixel under the pointer</source>
        <translation>Green of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>Blue of the source pixel under the pointer</source>
        <translation>Blue of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>Luma Y of the source pixel under the pointer</source>
        <translation>Luma Y of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>Chroma Cb of the source pixel under the pointer</source>
        <translation>Chroma Cb of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>Chroma Cr of the source pixel under the pointer</source>
        <translation>Chroma Cr of the source pixel under the pointer</translation>
    </message>
    <message>
        <source>X of the pointer on the source pane</source>
        <translation>X of the pointer on the source pane</translation>
    </message>
    <message>
        <source>Y of the pointer on the source pane</source>
        <translation>Y of the pointer on the source pane</translation>
    </message>
    <message>
        <source>Binarization threshold: each move binarizes the selection pane into the binarization pane and writes the working frame file</source>
        <translation>Binarization threshold: each move binarizes the selection pane into the binarization pane and writes the working frame file</translation>
    </message>
    <message>
        <source>The binarization threshold</source>
        <translation>The binarization threshold</translation>
    </message>
    <message>
        <source>Upper-left corner of the box: the first click on the source pane</source>
        <translation>Upper-left corner of the box: the first click on the source pane</translation>
    </message>
    <message>
        <source>X of the box&apos;s upper-left corner</source>
        <translation>X of the box&apos;s upper-left corner</translation>
    </message>
    <message>
        <source>Y of the box&apos;s upper-left corner</source>
        <translation>Y of the box&apos;s upper-left corner</translation>
    </message>
    <message>
        <source>Lower-right corner of the box: the second click on the source pane</source>
        <translation>Lower-right corner of the box: the second click on the source pane</translation>
    </message>
    <message>
        <source>X of the box&apos;s lower-right corner</source>
        <translation>X of the box&apos;s lower-right corner</translation>
    </message>
    <message>
        <source>Y of the box&apos;s lower-right corner</source>
        <translation>Y of the box&apos;s lower-right corner</translation>
    </message>
    <message>
        <source>X of the region-grow seed: click on the binarization pane</source>
        <translation>X of the region-grow seed: click on the binarization pane</translation>
    </message>
    <message>
        <source>Y of the region-grow seed: click on the binarization pane</source>
        <translation>Y of the region-grow seed: click on the binarization pane</translation>
    </message>
    <message>
        <source>Grow the dark region around the seed and write the region-grow result file</source>
        <translation>Grow the dark region around the seed and write the region-grow result file</translation>
    </message>
    <message>
        <source>The landmarks clicked on the selection pane</source>
        <translation>The landmarks clicked on the selection pane</translation>
    </message>
    <message>
        <source>Clear the landmark list</source>
        <translation>Clear the landmark list</translation>
    </message>
    <message>
        <source>Save the canvas, close this window</source>
        <translation>Save the canvas, close this window</translation>
    </message>
    <message>
        <source>Save the cartoon face on the canvas to a picture file</source>
        <translation>Save the cartoon face on the canvas to a picture file</translation>
    </message>
    <message>
        <source>Hide this window; it keeps its canvas</source>
        <translation>Hide this window; it keeps its canvas</translation>
    </message>
    <message>
        <source>Show the component browser</source>
        <translation>Show the component browser</translation>
    </message>
    <message>
        <source>Preliminary result</source>
        <translation>Preliminary result</translation>
    </message>
    <message>
        <source>Composition canvas: the cartoon face</source>
        <translation>Composition canvas: the cartoon face</translation>
    </message>
    <message>
        <source>Composition canvas. Drag a component onto the canvas, then click to stamp</source>
        <translation>Composition canvas. Drag a component onto the canvas, then click to stamp</translation>
    </message>
    <message>
        <source>The component that each click on the canvas stamps, without its background colour</source>
        <translation>The component that each click on the canvas stamps, without its background colour</translation>
    </message>
    <message>
        <source>The component pictures of the data root&apos;s eyebrow100 folder</source>
        <translation>The component pictures of the data root&apos;s eyebrow100 folder</translation>
    </message>
    <message>
        <source>Drag a component onto the canvas, then click to stamp</source>
        <translation>Drag a component onto the canvas, then click to stamp</translation>
    </message>
    <message>
        <source>The pointer&apos;s position on the source pane</source>
        <translation>The pointer&apos;s position on the source pane</translation>
    </message>
    <message>
        <source>Undo and redo the window&apos;s commands</source>
        <translation>Undo and redo the window&apos;s commands</translation>
    </message>
    <message>
        <source>Take back the last command: panes, lists, edits and working files</source>
        <translation>Take back the last command: panes, lists, edits and working files</translation>
    </message>
    <message>
        <source>Do again the command taken back last</source>
        <translation>Do again the command taken back last</translation>
    </message>
    <message>
        <source>Record the steps of an experiment, replay them, export the marks</source>
        <translation>Record the steps of an experiment, replay them, export the marks</translation>
    </message>
    <message>
        <source>Save the steps that made the current state as a recipe file (JSON)</source>
        <translation>Save the steps that made the current state as a recipe file (JSON)</translation>
    </message>
    <message>
        <source>Run the steps of a recipe file on the open photo or on the photo it names</source>
        <translation>Run the steps of a recipe file on the open photo or on the photo it names</translation>
    </message>
    <message>
        <source>Write the box, landmarks and seed as JSON, or as CSV by the name&apos;s extension</source>
        <translation>Write the box, landmarks and seed as JSON, or as CSV by the name&apos;s extension</translation>
    </message>
    <message>
        <source>Photos in, pictures out, features into components</source>
        <translation>Photos in, pictures out, features into components</translation>
    </message>
    <message>
        <source>Open a PNG, JPEG, TIFF, WebP, GIF or BMP photo as Open opens a picture</source>
        <translation>Open a PNG, JPEG, TIFF, WebP, GIF or BMP photo as Open opens a picture</translation>
    </message>
    <message>
        <source>Save a pane&apos;s picture as PNG, JPEG, TIFF or WebP by the name&apos;s extension</source>
        <translation>Save a pane&apos;s picture as PNG, JPEG, TIFF or WebP by the name&apos;s extension</translation>
    </message>
    <message>
        <source>Cut the marked box from the opened picture into the component folder</source>
        <translation>Cut the marked box from the opened picture into the component folder</translation>
    </message>
    <message>
        <source>Cut the grown region from the frame into the component folder</source>
        <translation>Cut the grown region from the frame into the component folder</translation>
    </message>
    <message>
        <source>Copy a photo into the component folder as a component</source>
        <translation>Copy a photo into the component folder as a component</translation>
    </message>
    <message>
        <source>Detection, the threshold histogram and the magnifier</source>
        <translation>Detection, the threshold histogram and the magnifier</translation>
    </message>
    <message>
        <source>Find the face, eyes and mouth and mark them as box and landmarks</source>
        <translation>Find the face, eyes and mouth and mark them as box and landmarks</translation>
    </message>
    <message>
        <source>Show the selection pane&apos;s luminance histogram; click to set the threshold</source>
        <translation>Show the selection pane&apos;s luminance histogram; click to set the threshold</translation>
    </message>
    <message>
        <source>Magnify the area under the pointer; clicks act on the pane&apos;s pixel</source>
        <translation>Magnify the area under the pointer; clicks act on the pane&apos;s pixel</translation>
    </message>
    <message>
        <source>Export the canvas as a picture</source>
        <translation>Export the canvas as a picture</translation>
    </message>
    <message>
        <source>Save the canvas as PNG, JPEG, TIFF or WebP by the name&apos;s extension</source>
        <translation>Save the canvas as PNG, JPEG, TIFF or WebP by the name&apos;s extension</translation>
    </message>
    <message>
        <source>Save the canvas as PNG with its background colour made transparent</source>
        <translation>Save the canvas as PNG with its background colour made transparent</translation>
    </message>
</context>
<context>
    <name>PhotoDialogs</name>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Component name:</source>
        <translation>Component name:</translation>
    </message>
    <message>
        <source>A component named %1 exists already. Replace it?</source>
        <translation>A component named %1 exists already. Replace it?</translation>
    </message>
</context>
<context>
    <name>PhotoMenu</name>
    <message>
        <source>Source pane</source>
        <translation>Source pane</translation>
    </message>
    <message>
        <source>The source pane holds no picture to export: open or import one first</source>
        <translation>The source pane holds no picture to export: open or import one first</translation>
    </message>
    <message>
        <source>Selection pane</source>
        <translation>Selection pane</translation>
    </message>
    <message>
        <source>The selection pane holds no picture to export: open or import one first</source>
        <translation>The selection pane holds no picture to export: open or import one first</translation>
    </message>
    <message>
        <source>Result pane</source>
        <translation>Result pane</translation>
    </message>
    <message>
        <source>The result pane holds no picture to export: open or import one first</source>
        <translation>The result pane holds no picture to export: open or import one first</translation>
    </message>
    <message>
        <source>Binarization pane</source>
        <translation>Binarization pane</translation>
    </message>
    <message>
        <source>The binarization pane holds no picture to export: open or import one first</source>
        <translation>The binarization pane holds no picture to export: open or import one first</translation>
    </message>
    <message>
        <source>Export which picture?</source>
        <translation>Export which picture?</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Import photo...</source>
        <translation>Import photo...</translation>
    </message>
    <message>
        <source>Export picture...</source>
        <translation>Export picture...</translation>
    </message>
    <message>
        <source>Make component from box</source>
        <translation>Make component from box</translation>
    </message>
    <message>
        <source>Make component from region</source>
        <translation>Make component from region</translation>
    </message>
    <message>
        <source>Import component...</source>
        <translation>Import component...</translation>
    </message>
    <message>
        <source>Export picture with transparent background...</source>
        <translation>Export picture with transparent background...</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>$MIEN_DRIVE_D, else ~/.local/share/mien/D</source>
        <translation>$MIEN_DRIVE_D, else ~/.local/share/mien/D</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>The language of every window, from the next start on</source>
        <translation>The language of every window, from the next start on</translation>
    </message>
    <message>
        <source>The folder of the working files and the component pictures; $MIEN_DRIVE_D still wins when it is set</source>
        <translation>The folder of the working files and the component pictures; $MIEN_DRIVE_D still wins when it is set</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>Choose the data root folder</source>
        <translation>Choose the data root folder</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Data root:</source>
        <translation>Data root:</translation>
    </message>
    <message>
        <source>Changes take effect at the next start.</source>
        <translation>Changes take effect at the next start.</translation>
    </message>
    <message>
        <source>Data root</source>
        <translation>Data root</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Preferences...</translation>
    </message>
    <message>
        <source>Choose the language and the data root</source>
        <translation>Choose the language and the data root</translation>
    </message>
</context>
<context>
    <name>Problems</name>
    <message>
        <source>No face was found in the source picture.</source>
        <translation>No face was found in the source picture.</translation>
    </message>
    <message>
        <source>Open or import a picture first</source>
        <translation>Open or import a picture first</translation>
    </message>
    <message>
        <source>Mark a box first: click its second corner on the source pane</source>
        <translation>Mark a box first: click its second corner on the source pane</translation>
    </message>
    <message>
        <source>Mark a box first: click two corners on the source pane</source>
        <translation>Mark a box first: click two corners on the source pane</translation>
    </message>
    <message>
        <source>The marks belong to no photo: open or import one first</source>
        <translation>The marks belong to no photo: open or import one first</translation>
    </message>
    <message>
        <source>Step %1 (%2): %3</source>
        <translation>Step %1 (%2): %3</translation>
    </message>
    <message>
        <source>Opening the photo: %1</source>
        <translation>Opening the photo: %1</translation>
    </message>
    <message>
        <source>Feature detection is unavailable (it needs OpenCV&apos;s cascades, Debian package opencv-data): %1</source>
        <translation>Feature detection is unavailable (it needs OpenCV&apos;s cascades, Debian package opencv-data): %1</translation>
    </message>
</context>
<context>
    <name>RecipeMenu</name>
    <message>
        <source>Recipes</source>
        <translation>Recipes</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Marks as JSON</source>
        <translation>Marks as JSON</translation>
    </message>
    <message>
        <source>Marks as CSV</source>
        <translation>Marks as CSV</translation>
    </message>
    <message>
        <source>Save recipe</source>
        <translation>Save recipe</translation>
    </message>
    <message>
        <source>Run recipe</source>
        <translation>Run recipe</translation>
    </message>
    <message>
        <source>Export marks</source>
        <translation>Export marks</translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation>Recipe</translation>
    </message>
    <message>
        <source>Save recipe…</source>
        <translation>Save recipe…</translation>
    </message>
    <message>
        <source>Run recipe…</source>
        <translation>Run recipe…</translation>
    </message>
    <message>
        <source>Export marks…</source>
        <translation>Export marks…</translation>
    </message>
    <message>
        <source>Run the recipe on which photo?</source>
        <translation>Run the recipe on which photo?</translation>
    </message>
    <message>
        <source>Open photo: %1
The recipe&apos;s photo: %2</source>
        <translation>Open photo: %1
The recipe&apos;s photo: %2</translation>
    </message>
    <message>
        <source>The open photo</source>
        <translation>The open photo</translation>
    </message>
    <message>
        <source>The recipe&apos;s photo</source>
        <translation>The recipe&apos;s photo</translation>
    </message>
    <message>
        <source>The recipe saves over these files:
%1
Replace them?</source>
        <translation>The recipe saves over these files:
%1
Replace them?</translation>
    </message>
</context>
<context>
    <name>StepLabel</name>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save selection range</source>
        <translation>Save selection range</translation>
    </message>
    <message>
        <source>Colour reverse</source>
        <translation>Colour reverse</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>HSV skin segmentation</source>
        <translation>HSV skin segmentation</translation>
    </message>
    <message>
        <source>YCbCr skin segmentation</source>
        <translation>YCbCr skin segmentation</translation>
    </message>
    <message>
        <source>Sobel edge detection</source>
        <translation>Sobel edge detection</translation>
    </message>
    <message>
        <source>Click on the source pane</source>
        <translation>Click on the source pane</translation>
    </message>
    <message>
        <source>Click on the selection pane</source>
        <translation>Click on the selection pane</translation>
    </message>
    <message>
        <source>Click on the binarization pane</source>
        <translation>Click on the binarization pane</translation>
    </message>
    <message>
        <source>Bezier curve</source>
        <translation>Bezier curve</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Region Grow</source>
        <translation>Region Grow</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Import photo</source>
        <translation>Import photo</translation>
    </message>
    <message>
        <source>Detect features</source>
        <translation>Detect features</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>Stamp</translation>
    </message>
    <message>
        <source>Threshold %1</source>
        <translation>Threshold %1</translation>
    </message>
    <message>
        <source>Typing in Edit%1</source>
        <translation>Typing in Edit%1</translation>
    </message>
    <message>
        <source>Drop of %1</source>
        <translation>Drop of %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Image Processing In Experimental </source>
        <translation>Image Processing In Experimental </translation>
    </message>
    <message>
        <source>原始圖檔載入區</source>
        <translation>Source Picture Area</translation>
    </message>
    <message>
        <source>臉部五官選取區域</source>
        <translation>Facial-Feature Selection Area</translation>
    </message>
    <message>
        <source>臉部五官選取結果</source>
        <translation>Facial-Feature Selection Result</translation>
    </message>
    <message>
        <source>手動二值化結果</source>
        <translation>Manual Binarization Result</translation>
    </message>
    <message>
        <source>Red=</source>
        <translation>Red=</translation>
    </message>
    <message>
        <source>Green=</source>
        <translation>Green=</translation>
    </message>
    <message>
        <source>Blue=</source>
        <translation>Blue=</translation>
    </message>
    <message>
        <source>Label5</source>
        <translation>Label5</translation>
    </message>
    <message>
        <source>color: #FF0000;</source>
        <translation>color: #FF0000;</translation>
    </message>
    <message>
        <source>Label6</source>
        <translation>Label6</translation>
    </message>
    <message>
        <source>color: #008000;</source>
        <translation>color: #008000;</translation>
    </message>
    <message>
        <source>Label7</source>
        <translation>Label7</translation>
    </message>
    <message>
        <source>color: #0000FF;</source>
        <translation>color: #0000FF;</translation>
    </message>
    <message>
        <source>Y=</source>
        <translation>Y=</translation>
    </message>
    <message>
        <source>Cb=</source>
        <translation>Cb=</translation>
    </message>
    <message>
        <source>Cr=</source>
        <translation>Cr=</translation>
    </message>
    <message>
        <source>Label16</source>
        <translation>Label16</translation>
    </message>
    <message>
        <source>color: #0066CC;</source>
        <translation>color: #0066CC;</translation>
    </message>
    <message>
        <source>Label17</source>
        <translation>Label17</translation>
    </message>
    <message>
        <source>Label18</source>
        <translation>Label18</translation>
    </message>
    <message>
        <source>color: #800000;</source>
        <translation>color: #800000;</translation>
    </message>
    <message>
        <source>(X,Y)=</source>
        <translation>(X,Y)=</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>二值化閥值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>UpLeft Position</source>
        <translation>UpLeft Position</translation>
    </message>
    <message>
        <source>Edit2</source>
        <translation>Edit2</translation>
    </message>
    <message>
        <source>Edit3</source>
        <translation>Edit3</translation>
    </message>
    <message>
        <source>DownRight  Position</source>
        <translation>DownRight  Position</translation>
    </message>
    <message>
        <source>Edit4</source>
        <translation>Edit4</translation>
    </message>
    <message>
        <source>Edit5</source>
        <translation>Edit5</translation>
    </message>
    <message>
        <source>Edit6</source>
        <translation>Edit6</translation>
    </message>
    <message>
        <source>Edit7</source>
        <translation>Edit7</translation>
    </message>
    <message>
        <source>Region Grow</source>
        <translation>Region Grow</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>File</translation>
    </message>
    <message>
        <source>動作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>膚色分離</source>
        <translation>Skin Segmentation</translation>
    </message>
    <message>
        <source>邊緣偵測</source>
        <translation>Edge Detection</translation>
    </message>
    <message>
        <source>二次處理</source>
        <translation>Further Processing</translation>
    </message>
    <message>
        <source>開啟影像</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <source>儲存影像</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>結束程式</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>儲存選取範圍</source>
        <translation>Save Selection Range</translation>
    </message>
    <message>
        <source>色彩反轉</source>
        <translation>Colour Reverse</translation>
    </message>
    <message>
        <source>灰階化</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>重新呼叫</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>以HSV為基準</source>
        <translation>HSV-Based</translation>
    </message>
    <message>
        <source>以YCbCr為基準</source>
        <translation>YCbCr-Based</translation>
    </message>
    <message>
        <source>Sobel 邊緣偵測</source>
        <translation>Sobel Edge Detection</translation>
    </message>
    <message>
        <source>開啟Form2</source>
        <translation>Open Composition Window</translation>
    </message>
    <message>
        <source>貝茲曲線</source>
        <translation>Bezier Curve</translation>
    </message>
    <message>
        <source>QListWidget::item { height: 13px; padding: 0px; margin: 0px; }</source>
        <translation>QListWidget::item { height: 13px; padding: 0px; margin: 0px; }</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Verifying Extracted Facial Features </source>
        <translation>Verifying Extracted Facial Features </translation>
    </message>
    <message>
        <source>眼睛</source>
        <translation>Eyes</translation>
    </message>
    <message>
        <source>眉毛</source>
        <translation>Eyebrows</translation>
    </message>
    <message>
        <source>嘴巴</source>
        <translation>Mouth</translation>
    </message>
    <message>
        <source>前置結果</source>
        <translation>Preliminary Result</translation>
    </message>
    <message>
        <source>卡通化結果</source>
        <translation>Cartoon Result</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>File</translation>
    </message>
    <message>
        <source>儲存影像</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>關閉此視窗</source>
        <translation>Close This Window</translation>
    </message>
</context>
<context>
    <name>mien::ui::EditMenu</name>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Undo %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Redo %1</translation>
    </message>
</context>
<context>
    <name>mien::ui::EyeTools</name>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Detect features</source>
        <translation>Detect features</translation>
    </message>
    <message>
        <source>Threshold histogram</source>
        <translation>Threshold histogram</translation>
    </message>
    <message>
        <source>Magnifier</source>
        <translation>Magnifier</translation>
    </message>
</context>
<context>
    <name>mien::ui::MagnifierWindow</name>
    <message>
        <source>Pixel grid</source>
        <translation>Pixel grid</translation>
    </message>
    <message>
        <source>Magnifier</source>
        <translation>Magnifier</translation>
    </message>
    <message>
        <source>Zoom %1x (wheel, + and -)</source>
        <translation>Zoom %1x (wheel, + and -)</translation>
    </message>
    <message>
        <source>Point at a pane of the main window.</source>
        <translation>Point at a pane of the main window.</translation>
    </message>
    <message>
        <source>(X,Y)=(%1,%2)  Red=%3 Green=%4 Blue=%5
Y=%6  Cb=%7  Cr=%8</source>
        <translation>(X,Y)=(%1,%2)  Red=%3 Green=%4 Blue=%5
Y=%6  Cb=%7  Cr=%8</translation>
    </message>
</context>
<context>
    <name>mien::ui::TForm1</name>
    <message>
        <source>Bezier curve: %1 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points</source>
        <translation>Bezier curve: %1 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points</translation>
    </message>
    <message>
        <source>Bezier curve drawn through %1 landmark points</source>
        <translation>Bezier curve drawn through %1 landmark points</translation>
    </message>
    <message>
        <source>Region Grow: %1 cells written to %2</source>
        <translation>Region Grow: %1 cells written to %2</translation>
    </message>
</context>
<context>
    <name>mien::ui::ThresholdWindow</name>
    <message>
        <source>Auto (Otsu)</source>
        <translation>Auto (Otsu)</translation>
    </message>
    <message>
        <source>Threshold histogram</source>
        <translation>Threshold histogram</translation>
    </message>
    <message>
        <source>Luminance of the selection pane; click to set the threshold</source>
        <translation>Luminance of the selection pane; click to set the threshold</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Threshold: %1    Otsu: %2</source>
        <translation>Threshold: %1    Otsu: %2</translation>
    </message>
</context>
</TS>
