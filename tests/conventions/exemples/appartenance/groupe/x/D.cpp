// A library beside another under a folder that is not one.
