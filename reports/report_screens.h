// Wires every report screen of this library into its entry of the main
// window (the entry's right and the report password stay the main form's).
#pragma once

namespace reports {
void registerReportScreens();
}
