#pragma once
// The controls name Arial; Liberation Sans has its metrics, so texts take the widths the
// layouts were computed for.

namespace orv {

// Once the GUI application exists.
void SubstituerPolices();

} // namespace orv
