// Mouse clicks: the piano, the close box, the file toolbar and the transport bar.
#pragma once

void HandleMouse();
