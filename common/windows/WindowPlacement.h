#pragma once

class QWidget;

/// Moves a window so that its frame stands in the middle of the screen it is on.
void centreOnScreen(QWidget *window);
