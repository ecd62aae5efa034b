/*
 * Hands each of picturedecode.h's readers to the picture engine, so callers never name its module.
 * The first call of any of them loads the engine, and without it each gives the loader's reason as
 * its problem or refuses the picture. The functions keep no state of their own, so they run on any
 * thread as the engine does.
 */
#include "platform/picturedecode.h"

#include "platform/pictureengine.h"

namespace platform {

picture_header read_picture_header(const std::string& path)
{
    return pictures_engine().read_header(path);
}

std::string whole_picture_problem(const std::string& path)
{
    return pictures_engine().whole_problem(path);
}

std::string sent_picture_problem(const std::string& path)
{
    return pictures_engine().sent_problem(path);
}

wxImage decode_picture(const std::string& path, const picture_reading& how, std::string* problem)
{
    // problem may be null, as the header's default is; a refusal then shows only as an invalid
    // image.
    return pictures_engine().decode(path, how, problem);
}

wxImage decode_toolkit_picture(const std::string& path, wxBitmapType type, std::string* problem)
{
    return pictures_engine().decode_toolkit(path, type, problem);
}

wxImage decode_picture_bytes(const std::string& bytes, const picture_reading& how, std::string* problem)
{
    return pictures_engine().decode_bytes(bytes, how, problem);
}

std::string whole_picture_bytes_problem(const std::string& bytes, picture_formats taken)
{
    return pictures_engine().whole_bytes_problem(bytes, taken);
}

}
