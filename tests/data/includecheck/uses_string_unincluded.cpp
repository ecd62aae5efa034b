// Planted: uses std::string without including <string>; it compiles only
// after the first file of its chunk.
std::string planted_second() { return "second"; }
