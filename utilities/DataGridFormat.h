#pragma once
// How the data grid shows a number: by a column precision of 0 to 6 decimals ("%6.Nf"), or by
// the automatic rule (precision −1) that picks the decimals from the size of the value. The
// automatic rule is not symmetric: positive values from 100 to below 1000 keep two decimals,
// negative ones from −100 down to −1000 get one. A value that is not a number, and a precision
// above 6, give an empty text. Pure code.
#include <string>

std::string FormatGridValue(float value, int precision);
