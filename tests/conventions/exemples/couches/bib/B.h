#pragma once
#include "bib/C.h"
