// The program itself, as main() runs it: the application, the data module,
// the main form (its creation is the whole start-up, the login included), the
// event loop, and the end (connections closed, the database client shut
// down). A test helper runs the same with its own login (TForm3::execLogin).
#pragma once

namespace app {

int runProgram(int argc, char** argv);

} // namespace app
