#include "bib/C.h"
#include "bib/A.h"
