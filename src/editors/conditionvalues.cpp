// Stand-in until the condition editor's reader is built: no values.
#include "editors/conditionvalues.h"

std::map<int, std::string> load_condition_values()
{
    return {};
}
