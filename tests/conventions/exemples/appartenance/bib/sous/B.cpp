// A library folder inside bib: this source would be compiled into both.
