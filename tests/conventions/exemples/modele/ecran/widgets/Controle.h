#pragma once
// A widget may include widgets.
#include <QWidget>
