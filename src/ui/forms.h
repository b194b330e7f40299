#pragma once

namespace mien::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// The five windows of the process; each is set as soon as its window exists, before its
// creation handler runs, and reset if creating it fails.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm5* Form5;

}  // namespace mien::ui
