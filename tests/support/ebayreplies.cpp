/*
 * Looks up a named eBay reply file, first under the test data folder and then under the standin
 * data folder. It returns the first one found and throws when neither folder holds it.
 */
#include "support/ebayreplies.h"

#include "support/tempsettings.h"

#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string ebay_reply(const std::string& relative)
{
    for (const std::string& dir : {std::string(PARTWRIGHT_TEST_DATA_DIR) + "/ebay/",
                                  std::string(STANDIN_DATA_DIR) + "/ebay/"}) {
        if (std::filesystem::exists(dir + relative))
            return read_file(dir + relative);
    }
    throw std::runtime_error("no eBay reply " + relative);
}

} // namespace testing_support
