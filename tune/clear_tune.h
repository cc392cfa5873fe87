// Emptying the tune: the note table, the tune state and the current file name, with the
// pressed key and the fill bar drawn to match.
#pragma once

void ClearTune();
