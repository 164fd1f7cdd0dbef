// Kavrun: the program entry (app/program.h).
#include "app/program.h"

int main(int argc, char** argv) {
    return app::runProgram(argc, argv);
}
