// The key table of the main loop.
#pragma once

void DispatchCommand();
