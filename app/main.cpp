#include "ui/app_shell.h"

int main(int argc, char** argv) { return mien::ui::runApplication(argc, argv); }
