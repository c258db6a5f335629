#include "bib/A.h"
#include "bib/B.h"
