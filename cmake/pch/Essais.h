// Precompiled once and included before every source of the test programs: the libraries' set,
// the test framework, and the Qt file classes that the tests build their fixtures with.
#pragma once

#include "Bibliotheque.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include <gtest/gtest.h>
