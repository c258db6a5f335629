#include "bib/C.h"
