#pragma once

#include <QByteArray>

// Appends a number as content streams write it: fixed point with at most `decimals`
// decimals (0 to 6), trailing zeros and a trailing point left out, "0" for minus zero and
// for a value that is not finite. Never follows the locale.
//
// Appearance streams write tens of numbers a markup, so the usual values are formatted
// from a rounded integer; a value too large for that, or whose scaled value lies so close
// to a half that the rounding of the product could decide it, takes the exact decimal
// conversion. Both give the same text.
void appendPdfNumber(QByteArray& out, double value, int decimals);
