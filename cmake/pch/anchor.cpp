// Builds a precompiled header that the libraries of the program share.
