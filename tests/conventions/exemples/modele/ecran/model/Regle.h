#pragma once
// A rule that reaches for a widget: the check must find it.
#include <QImage>
#include <QWidget>
