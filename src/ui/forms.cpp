/*
 * Defines the process-wide window pointers, null until each window exists.
 */
#include "ui/forms.h"

namespace mien::ui {

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;

}  // namespace mien::ui
