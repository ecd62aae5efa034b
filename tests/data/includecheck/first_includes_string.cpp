// Planted: the first file of a unity chunk, which includes <string>.
#include <string>

std::string planted_first() { return "first"; }
