// The tools show names in their messages as the recorder does.
#pragma once

#include "platform/input/quote_name.h"

namespace exporter {

using text::QuoteName;

}  // namespace exporter
