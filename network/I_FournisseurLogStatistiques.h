#pragma once
// The statistics-log interface now lives beside the journals, below both the network and the
// HTTP journals that offer logs; this name stays for the units that include it from here.

#include "serialisation/I_FournisseurLogStatistiques.h"
