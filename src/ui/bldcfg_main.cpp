/*
 * Starts the application, shows a TForm1 window and runs until it closes.
 */
#include "ui/Application.h"
#include "ui/main.h"

int main(int argc, char** argv) {
    bldcfg::Application app(argc, argv);
    bldcfg::TForm1 Form1;
    Form1.show();
    return app.exec();
}
