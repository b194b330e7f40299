<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ContinueDialog</name>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
</context>
<context>
    <name>DataRootLock</name>
    <message>
        <source>Another window of this program is working on the data root %1.

Both windows would share its working files, which have fixed names: the binarized frame that Region Grow reads, the template and the result. What one window does there changes what the other reads.

Continue anyway?</source>
        <translation>本程式的另一個視窗正在使用資料根目錄 %1。

兩個視窗會共用其中名稱固定的工作檔：Region Grow 讀取的二值化工作框、範本與結果。一個視窗在那裡所做的，會改變另一個視窗讀到的內容。

仍要繼續嗎？</translation>
    </message>
</context>
<context>
    <name>Hints</name>
    <message>
        <source>Open and save pictures, end the program</source>
        <translation>開啟與儲存影像、結束程式</translation>
    </message>
    <message>
        <source>Open a picture (BMP, icon, metafile) into the source pane and the 240 x 320 working frame</source>
        <translation>開啟影像（BMP、圖示、中繼檔）到原始圖檔區與 240 x 320 工作框</translation>
    </message>
    <message>
        <source>Save the manual binarization result to a picture file</source>
        <translation>將手動二值化結果儲存成影像檔</translation>
    </message>
    <message>
        <source>End the program</source>
        <translation>結束程式</translation>
    </message>
    <message>
        <source>Save the facial-feature selection result (with its Bezier outline) to a picture file</source>
        <translation>將臉部五官選取結果（含貝茲曲線）儲存成影像檔</translation>
    </message>
    <message>
        <source>Whole-picture operations</source>
        <translation>整張影像的處理</translation>
    </message>
    <message>
        <source>Reverse the colours of the source picture into the selection pane</source>
        <translation>將原始影像的色彩反轉到選取區</translation>
    </message>
    <message>
        <source>Grey version of the source picture into the selection pane</source>
        <translation>將原始影像灰階化到選取區</translation>
    </message>
    <message>
        <source>Smooth the source pane with a 3 x 3 box low-pass filter</source>
        <translation>以 3 x 3 低通濾波平滑原始圖檔區</translation>
    </message>
    <message>
        <source>Load the last opened file into the source pane again, undoing filters and boxes</source>
        <translation>重新載入最後開啟的檔案到原始圖檔區，取消濾波與方框</translation>
    </message>
    <message>
        <source>Keep the skin-coloured pixels of the source picture</source>
        <translation>保留原始影像中膚色的像素</translation>
    </message>
    <message>
        <source>Skin-colour segmentation by the HSV rule into the selection pane</source>
        <translation>以 HSV 規則做膚色分離，結果放到選取區</translation>
    </message>
    <message>
        <source>Skin-colour segmentation by the YCbCr rule into the selection pane</source>
        <translation>以 YCbCr 規則做膚色分離，結果放到選取區</translation>
    </message>
    <message>
        <source>Edge maps</source>
        <translation>邊緣圖</translation>
    </message>
    <message>
        <source>Horizontal Sobel edge map of the source picture into the selection pane</source>
        <translation>原始影像的水平 Sobel 邊緣圖，放到選取區</translation>
    </message>
    <message>
        <source>The composition window and the Bezier outline</source>
        <translation>組合視窗與貝茲曲線</translation>
    </message>
    <message>
        <source>Show the composition window, where a cartoon face is put together</source>
        <translation>顯示組合視窗，在那裡拼出卡通臉</translation>
    </message>
    <message>
        <source>Draw a white Bezier outline through the landmarks into the result pane</source>
        <translation>通過特徵點在結果區畫白色貝茲曲線</translation>
    </message>
    <message>
        <source>Source pane: the picture at full size, its colour under the pointer shown on the left. Click twice to mark a box: upper-left corner, then lower-right</source>
        <translation>原始圖檔區：原尺寸影像，指標下的顏色顯示在左側。點兩下標出方框：先左上角，再右下角</translation>
    </message>
    <message>
        <source>Source pane: the opened picture at full size</source>
        <translation>原始圖檔區：以原尺寸顯示開啟的影像</translation>
    </message>
    <message>
        <source>Selection pane: the working frame. Click to add a landmark</source>
        <translation>選取區：工作框。點一下加入特徵點</translation>
    </message>
    <message>
        <source>Selection pane: the working frame after the last operation</source>
        <translation>選取區：最後一次處理後的工作框</translation>
    </message>
    <message>
        <source>Result pane: the working frame with the Bezier outline; saved by Save selection range</source>
        <translation>結果區：含貝茲曲線的工作框，由「儲存選取範圍」儲存</translation>
    </message>
    <message>
        <source>Result pane: the working frame with the Bezier outline</source>
        <translation>結果區：含貝茲曲線的工作框</translation>
    </message>
    <message>
        <source>Binarization pane: the selection pane under the threshold. Click to set the region-grow seed</source>
        <translation>二值化區：選取區依閥值二值化的結果。點一下設定區域成長的種子點</translation>
    </message>
    <message>
        <source>Binarization pane: the selection pane under the threshold</source>
        <translation>二值化區：選取區依閥值二值化的結果</translation>
    </message>
    <message>
        <source>Red of the source pixel under the pointer</source>
        <translation>指標下原始像素的紅色值</translation>
    </message>
    <message>
        <source>Green of the source pixel under the pointer</source>
        <translation>指標下原始像素的綠色值</translation>
    </message>
    <message>
        <source>Blue of the source pixel under the pointer</source>
        <translation>指標下原始像素的藍色值</translation>
    </message>
    <message>
        <source>Luma Y of the source pixel under the pointer</source>
        <translation>指標下原始像素的亮度 Y</translation>
    </message>
    <message>
        <source>Chroma Cb of the source pixel under the pointer</source>
        <translation>指標下原始像素的色度 Cb</translation>
    </message>
    <message>
        <source>Chroma Cr of the source pixel under the pointer</source>
        <translation>指標下原始像素的色度 Cr</translation>
    </message>
    <message>
        <source>X of the pointer on the source pane</source>
        <translation>指標在原始圖檔區的 X</translation>
    </message>
    <message>
        <source>Y of the pointer on the source pane</source>
        <translation>指標在原始圖檔區的 Y</translation>
    </message>
    <message>
        <source>Binarization threshold: each move binarizes the selection pane into the binarization pane and writes the working frame file</source>
        <translation>二值化閥值：每次移動都將選取區二值化到二值化區，並寫入工作框檔案</translation>
    </message>
    <message>
        <source>The binarization threshold</source>
        <translation>二值化閥值</translation>
    </message>
    <message>
        <source>Upper-left corner of the box: the first click on the source pane</source>
        <translation>方框左上角：在原始圖檔區的第一次點擊</translation>
    </message>
    <message>
        <source>X of the box&apos;s upper-left corner</source>
        <translation>方框左上角的 X</translation>
    </message>
    <message>
        <source>Y of the box&apos;s upper-left corner</source>
        <translation>方框左上角的 Y</translation>
    </message>
    <message>
        <source>Lower-right corner of the box: the second click on the source pane</source>
        <translation>方框右下角：在原始圖檔區的第二次點擊</translation>
    </message>
    <message>
        <source>X of the box&apos;s lower-right corner</source>
        <translation>方框右下角的 X</translation>
    </message>
    <message>
        <source>Y of the box&apos;s lower-right corner</source>
        <translation>方框右下角的 Y</translation>
    </message>
    <message>
        <source>X of the region-grow seed: click on the binarization pane</source>
        <translation>區域成長種子點的 X：在二值化區點一下</translation>
    </message>
    <message>
        <source>Y of the region-grow seed: click on the binarization pane</source>
        <translation>區域成長種子點的 Y：在二值化區點一下</translation>
    </message>
    <message>
        <source>Grow the dark region around the seed and write the region-grow result file</source>
        <translation>從種子點成長暗色區域，並寫入區域成長結果檔</translation>
    </message>
    <message>
        <source>The landmarks clicked on the selection pane</source>
        <translation>在選取區點下的特徵點</translation>
    </message>
    <message>
        <source>Clear the landmark list</source>
        <translation>清除特徵點清單</translation>
    </message>
    <message>
        <source>Save the canvas, close this window</source>
        <translation>儲存畫布、關閉此視窗</translation>
    </message>
    <message>
        <source>Save the cartoon face on the canvas to a picture file</source>
        <translation>將畫布上的卡通臉儲存成影像檔</translation>
    </message>
    <message>
        <source>Hide this window; it keeps its canvas</source>
        <translation>隱藏此視窗；畫布內容保留</translation>
    </message>
    <message>
        <source>Show the component browser</source>
        <translation>顯示元件瀏覽視窗</translation>
    </message>
    <message>
        <source>Preliminary result</source>
        <translation>前置結果</translation>
    </message>
    <message>
        <source>Composition canvas: the cartoon face</source>
        <translation>組合畫布：卡通臉</translation>
    </message>
    <message>
        <source>Composition canvas. Drag a component onto the canvas, then click to stamp</source>
        <translation>組合畫布。將元件拖到畫布上，再點一下蓋印</translation>
    </message>
    <message>
        <source>The component that each click on the canvas stamps, without its background colour</source>
        <translation>每次點擊畫布時蓋印的元件，不含背景色</translation>
    </message>
    <message>
        <source>The component pictures of the data root&apos;s eyebrow100 folder</source>
        <translation>資料根目錄中 eyebrow100 資料夾的元件影像</translation>
    </message>
    <message>
        <source>Drag a component onto the canvas, then click to stamp</source>
        <translation>將元件拖到畫布上，再點一下蓋印</translation>
    </message>
    <message>
        <source>The pointer&apos;s position on the source pane</source>
        <translation>指標在原始圖檔區的位置</translation>
    </message>
    <message>
        <source>Undo and redo the window&apos;s commands</source>
        <translation>復原與重做此視窗的指令</translation>
    </message>
    <message>
        <source>Take back the last command: panes, lists, edits and working files</source>
        <translation>取消上一個指令：影像區、清單、輸入欄與工作檔都回到原狀</translation>
    </message>
    <message>
        <source>Do again the command taken back last</source>
        <translation>重新執行最後取消的指令</translation>
    </message>
    <message>
        <source>Record the steps of an experiment, replay them, export the marks</source>
        <translation>記錄實驗步驟、重新執行步驟、匯出標記</translation>
    </message>
    <message>
        <source>Save the steps that made the current state as a recipe file (JSON)</source>
        <translation>將造成目前狀態的步驟儲存成步驟檔（JSON）</translation>
    </message>
    <message>
        <source>Run the steps of a recipe file on the open photo or on the photo it names</source>
        <translation>對已開啟的相片或步驟檔指定的相片執行步驟檔中的步驟</translation>
    </message>
    <message>
        <source>Write the box, landmarks and seed as JSON, or as CSV by the name&apos;s extension</source>
        <translation>將方框、特徵點與種子點寫成 JSON，或依檔名副檔名寫成 CSV</translation>
    </message>
    <message>
        <source>Photos in, pictures out, features into components</source>
        <translation>匯入相片、匯出影像、將五官存成元件</translation>
    </message>
    <message>
        <source>Open a PNG, JPEG, TIFF, WebP, GIF or BMP photo as Open opens a picture</source>
        <translation>開啟 PNG、JPEG、TIFF、WebP、GIF 或 BMP 相片，如同「開啟影像」</translation>
    </message>
    <message>
        <source>Save a pane&apos;s picture as PNG, JPEG, TIFF or WebP by the name&apos;s extension</source>
        <translation>將某一區的影像依副檔名儲存成 PNG、JPEG、TIFF 或 WebP</translation>
    </message>
    <message>
        <source>Cut the marked box from the opened picture into the component folder</source>
        <translation>從開啟的影像剪下標出的方框，存入元件資料夾</translation>
    </message>
    <message>
        <source>Cut the grown region from the frame into the component folder</source>
        <translation>從工作框剪下區域成長的區域，存入元件資料夾</translation>
    </message>
    <message>
        <source>Copy a photo into the component folder as a component</source>
        <translation>將相片複製到元件資料夾，當作元件</translation>
    </message>
    <message>
        <source>Detection, the threshold histogram and the magnifier</source>
        <translation>五官偵測、閥值直方圖與放大鏡</translation>
    </message>
    <message>
        <source>Find the face, eyes and mouth and mark them as box and landmarks</source>
        <translation>找出臉、眼睛與嘴巴，標成方框與特徵點</translation>
    </message>
    <message>
        <source>Show the selection pane&apos;s luminance histogram; click to set the threshold</source>
        <translation>顯示選取區的亮度直方圖；點一下設定二值化閥值</translation>
    </message>
    <message>
        <source>Magnify the area under the pointer; clicks act on the pane&apos;s pixel</source>
        <translation>放大指標下的區域；在放大鏡中點擊等於點擊該區的像素</translation>
    </message>
    <message>
        <source>Export the canvas as a picture</source>
        <translation>將畫布匯出成影像</translation>
    </message>
    <message>
        <source>Save the canvas as PNG, JPEG, TIFF or WebP by the name&apos;s extension</source>
        <translation>將畫布依副檔名儲存成 PNG、JPEG、TIFF 或 WebP</translation>
    </message>
    <message>
        <source>Save the canvas as PNG with its background colour made transparent</source>
        <translation>將畫布儲存成 PNG，背景色改為透明</translation>
    </message>
</context>
<context>
    <name>PhotoDialogs</name>
    <message>
        <source>Photos</source>
        <translation>相片</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有檔案</translation>
    </message>
    <message>
        <source>Component name:</source>
        <translation>元件名稱：</translation>
    </message>
    <message>
        <source>A component named %1 exists already. Replace it?</source>
        <translation>已有名為 %1 的元件。要取代它嗎？</translation>
    </message>
</context>
<context>
    <name>PhotoMenu</name>
    <message>
        <source>Source pane</source>
        <translation>原始圖檔區</translation>
    </message>
    <message>
        <source>The source pane holds no picture to export: open or import one first</source>
        <translation>原始圖檔區沒有可匯出的影像：請先開啟影像或匯入相片</translation>
    </message>
    <message>
        <source>Selection pane</source>
        <translation>選取區</translation>
    </message>
    <message>
        <source>The selection pane holds no picture to export: open or import one first</source>
        <translation>選取區沒有可匯出的影像：請先開啟影像或匯入相片</translation>
    </message>
    <message>
        <source>Result pane</source>
        <translation>結果區</translation>
    </message>
    <message>
        <source>The result pane holds no picture to export: open or import one first</source>
        <translation>結果區沒有可匯出的影像：請先開啟影像或匯入相片</translation>
    </message>
    <message>
        <source>Binarization pane</source>
        <translation>二值化區</translation>
    </message>
    <message>
        <source>The binarization pane holds no picture to export: open or import one first</source>
        <translation>二值化區沒有可匯出的影像：請先開啟影像或匯入相片</translation>
    </message>
    <message>
        <source>Export which picture?</source>
        <translation>要匯出哪一區的影像？</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>相片</translation>
    </message>
    <message>
        <source>Import photo...</source>
        <translation>匯入相片...</translation>
    </message>
    <message>
        <source>Export picture...</source>
        <translation>匯出影像...</translation>
    </message>
    <message>
        <source>Make component from box</source>
        <translation>以方框製作元件</translation>
    </message>
    <message>
        <source>Make component from region</source>
        <translation>以成長區域製作元件</translation>
    </message>
    <message>
        <source>Import component...</source>
        <translation>匯入元件...</translation>
    </message>
    <message>
        <source>Export picture with transparent background...</source>
        <translation>匯出背景透明的影像...</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>$MIEN_DRIVE_D, else ~/.local/share/mien/D</source>
        <translation>$MIEN_DRIVE_D，否則 ~/.local/share/mien/D</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好設定</translation>
    </message>
    <message>
        <source>The language of every window, from the next start on</source>
        <translation>所有視窗的語言，下次啟動起生效</translation>
    </message>
    <message>
        <source>The folder of the working files and the component pictures; $MIEN_DRIVE_D still wins when it is set</source>
        <translation>工作檔與元件影像所在的資料夾；設定了 $MIEN_DRIVE_D 時以它為準</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>選擇...</translation>
    </message>
    <message>
        <source>Choose the data root folder</source>
        <translation>選擇資料根目錄</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>語言：</translation>
    </message>
    <message>
        <source>Data root:</source>
        <translation>資料根目錄：</translation>
    </message>
    <message>
        <source>Changes take effect at the next start.</source>
        <translation>變更在下次啟動時生效。</translation>
    </message>
    <message>
        <source>Data root</source>
        <translation>資料根目錄</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>偏好設定...</translation>
    </message>
    <message>
        <source>Choose the language and the data root</source>
        <translation>選擇語言與資料根目錄</translation>
    </message>
</context>
<context>
    <name>Problems</name>
    <message>
        <source>No face was found in the source picture.</source>
        <translation>原始圖檔中找不到臉。</translation>
    </message>
    <message>
        <source>Open or import a picture first</source>
        <translation>請先開啟或匯入影像</translation>
    </message>
    <message>
        <source>Mark a box first: click its second corner on the source pane</source>
        <translation>請先標出方框：在原始圖檔區點選它的第二個角</translation>
    </message>
    <message>
        <source>Mark a box first: click two corners on the source pane</source>
        <translation>請先標出方框：在原始圖檔區點選兩個角</translation>
    </message>
    <message>
        <source>The marks belong to no photo: open or import one first</source>
        <translation>這些標記不屬於任何相片：請先開啟或匯入一張</translation>
    </message>
    <message>
        <source>Step %1 (%2): %3</source>
        <translation>第 %1 步（%2）：%3</translation>
    </message>
    <message>
        <source>Opening the photo: %1</source>
        <translation>開啟相片時：%1</translation>
    </message>
    <message>
        <source>Feature detection is unavailable (it needs OpenCV&apos;s cascades, Debian package opencv-data): %1</source>
        <translation>無法偵測臉部特徵（需要 OpenCV 的 cascade 分類器檔，Debian 套件 opencv-data）：%1</translation>
    </message>
</context>
<context>
    <name>RecipeMenu</name>
    <message>
        <source>Recipes</source>
        <translation>步驟檔</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有檔案</translation>
    </message>
    <message>
        <source>Marks as JSON</source>
        <translation>標記（JSON）</translation>
    </message>
    <message>
        <source>Marks as CSV</source>
        <translation>標記（CSV）</translation>
    </message>
    <message>
        <source>Save recipe</source>
        <translation>儲存步驟檔</translation>
    </message>
    <message>
        <source>Run recipe</source>
        <translation>執行步驟檔</translation>
    </message>
    <message>
        <source>Export marks</source>
        <translation>匯出標記</translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation>步驟</translation>
    </message>
    <message>
        <source>Save recipe…</source>
        <translation>儲存步驟檔…</translation>
    </message>
    <message>
        <source>Run recipe…</source>
        <translation>執行步驟檔…</translation>
    </message>
    <message>
        <source>Export marks…</source>
        <translation>匯出標記…</translation>
    </message>
    <message>
        <source>Run the recipe on which photo?</source>
        <translation>要在哪一張相片上執行步驟檔？</translation>
    </message>
    <message>
        <source>Open photo: %1
The recipe&apos;s photo: %2</source>
        <translation>開啟中的相片：%1
步驟檔自己的相片：%2</translation>
    </message>
    <message>
        <source>The open photo</source>
        <translation>開啟中的相片</translation>
    </message>
    <message>
        <source>The recipe&apos;s photo</source>
        <translation>步驟檔的相片</translation>
    </message>
    <message>
        <source>The recipe saves over these files:
%1
Replace them?</source>
        <translation>步驟檔會覆寫這些檔案：
%1
要取代它們嗎？</translation>
    </message>
</context>
<context>
    <name>StepLabel</name>
    <message>
        <source>Open</source>
        <translation>開啟影像</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>重新呼叫</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存影像</translation>
    </message>
    <message>
        <source>Save selection range</source>
        <translation>儲存選取範圍</translation>
    </message>
    <message>
        <source>Colour reverse</source>
        <translation>色彩反轉</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>灰階化</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>HSV skin segmentation</source>
        <translation>膚色分離（以HSV為基準）</translation>
    </message>
    <message>
        <source>YCbCr skin segmentation</source>
        <translation>膚色分離（以YCbCr為基準）</translation>
    </message>
    <message>
        <source>Sobel edge detection</source>
        <translation>Sobel 邊緣偵測</translation>
    </message>
    <message>
        <source>Click on the source pane</source>
        <translation>點擊原始圖檔區</translation>
    </message>
    <message>
        <source>Click on the selection pane</source>
        <translation>點擊選取區</translation>
    </message>
    <message>
        <source>Click on the binarization pane</source>
        <translation>點擊二值化區</translation>
    </message>
    <message>
        <source>Bezier curve</source>
        <translation>貝茲曲線</translation>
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
        <translation>復原</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Import photo</source>
        <translation>匯入相片</translation>
    </message>
    <message>
        <source>Detect features</source>
        <translation>偵測五官</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>蓋印</translation>
    </message>
    <message>
        <source>Threshold %1</source>
        <translation>二值化閥值 %1</translation>
    </message>
    <message>
        <source>Typing in Edit%1</source>
        <translation>在 Edit%1 輸入</translation>
    </message>
    <message>
        <source>Drop of %1</source>
        <translation>拖放 %1</translation>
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
        <translation>原始圖檔載入區</translation>
    </message>
    <message>
        <source>臉部五官選取區域</source>
        <translation>臉部五官選取區域</translation>
    </message>
    <message>
        <source>臉部五官選取結果</source>
        <translation>臉部五官選取結果</translation>
    </message>
    <message>
        <source>手動二值化結果</source>
        <translation>手動二值化結果</translation>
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
        <translation>二值化閥值</translation>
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
        <translation>檔案</translation>
    </message>
    <message>
        <source>動作</source>
        <translation>動作</translation>
    </message>
    <message>
        <source>膚色分離</source>
        <translation>膚色分離</translation>
    </message>
    <message>
        <source>邊緣偵測</source>
        <translation>邊緣偵測</translation>
    </message>
    <message>
        <source>二次處理</source>
        <translation>二次處理</translation>
    </message>
    <message>
        <source>開啟影像</source>
        <translation>開啟影像</translation>
    </message>
    <message>
        <source>儲存影像</source>
        <translation>儲存影像</translation>
    </message>
    <message>
        <source>結束程式</source>
        <translation>結束程式</translation>
    </message>
    <message>
        <source>儲存選取範圍</source>
        <translation>儲存選取範圍</translation>
    </message>
    <message>
        <source>色彩反轉</source>
        <translation>色彩反轉</translation>
    </message>
    <message>
        <source>灰階化</source>
        <translation>灰階化</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>重新呼叫</source>
        <translation>重新呼叫</translation>
    </message>
    <message>
        <source>以HSV為基準</source>
        <translation>以HSV為基準</translation>
    </message>
    <message>
        <source>以YCbCr為基準</source>
        <translation>以YCbCr為基準</translation>
    </message>
    <message>
        <source>Sobel 邊緣偵測</source>
        <translation>Sobel 邊緣偵測</translation>
    </message>
    <message>
        <source>開啟Form2</source>
        <translation>開啟Form2</translation>
    </message>
    <message>
        <source>貝茲曲線</source>
        <translation>貝茲曲線</translation>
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
        <translation>眼睛</translation>
    </message>
    <message>
        <source>眉毛</source>
        <translation>眉毛</translation>
    </message>
    <message>
        <source>嘴巴</source>
        <translation>嘴巴</translation>
    </message>
    <message>
        <source>前置結果</source>
        <translation>前置結果</translation>
    </message>
    <message>
        <source>卡通化結果</source>
        <translation>卡通化結果</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>儲存影像</source>
        <translation>儲存影像</translation>
    </message>
    <message>
        <source>關閉此視窗</source>
        <translation>關閉此視窗</translation>
    </message>
</context>
<context>
    <name>mien::ui::EditMenu</name>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>復原 %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>重做 %1</translation>
    </message>
</context>
<context>
    <name>mien::ui::EyeTools</name>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Detect features</source>
        <translation>偵測五官</translation>
    </message>
    <message>
        <source>Threshold histogram</source>
        <translation>閥值直方圖</translation>
    </message>
    <message>
        <source>Magnifier</source>
        <translation>放大鏡</translation>
    </message>
</context>
<context>
    <name>mien::ui::MagnifierWindow</name>
    <message>
        <source>Pixel grid</source>
        <translation>像素格線</translation>
    </message>
    <message>
        <source>Magnifier</source>
        <translation>放大鏡</translation>
    </message>
    <message>
        <source>Zoom %1x (wheel, + and -)</source>
        <translation>放大 %1 倍（滾輪、+ 與 -）</translation>
    </message>
    <message>
        <source>Point at a pane of the main window.</source>
        <translation>請將指標移到主視窗的影像區上。</translation>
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
        <translation>貝茲曲線：還需要 %1 個特徵點；點數為 4、7、10……時才會畫出</translation>
    </message>
    <message>
        <source>Bezier curve drawn through %1 landmark points</source>
        <translation>已畫出通過 %1 個特徵點的貝茲曲線</translation>
    </message>
    <message>
        <source>Region Grow: %1 cells written to %2</source>
        <translation>區域成長：%1 個像素已寫入 %2</translation>
    </message>
</context>
<context>
    <name>mien::ui::ThresholdWindow</name>
    <message>
        <source>Auto (Otsu)</source>
        <translation>自動（Otsu）</translation>
    </message>
    <message>
        <source>Threshold histogram</source>
        <translation>閥值直方圖</translation>
    </message>
    <message>
        <source>Luminance of the selection pane; click to set the threshold</source>
        <translation>選取區的亮度分布；點一下設定二值化閥值</translation>
    </message>
    <message>
        <source>none</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Threshold: %1    Otsu: %2</source>
        <translation>二值化閥值：%1    Otsu：%2</translation>
    </message>
</context>
</TS>
