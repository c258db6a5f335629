// A source of the library bib.
