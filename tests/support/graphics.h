// A started machine in graphics mode without running the whole program: the library's
// driver and fonts registered, as the program's start-up does.
#pragma once

namespace testsupport {

// False when graphics mode did not come up.
bool StartGraphics();

}  // namespace testsupport
