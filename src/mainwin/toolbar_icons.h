#pragma once
// The toolbar's pictures, drawn here: a coloured tile with a simple sign per button.

#include <QIcon>

QIcon toolbar_icon(int index);

// The window's own icon.
QIcon window_icon();
