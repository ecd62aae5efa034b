/*
 * Finds the picture engine once for the process: the module is opened, its entry function is
 * looked up and called, and the engine it returns serves every later call. When the module cannot
 * be opened, lacks the entry, or the entry gives null, a missing_engine takes its place. It
 * refuses every read and fails every save with the loader's reason, so callers need no check of
 * their own for a missing module.
 */
#include "platform/pictureengine.h"

#include "platform/programmodule.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The engine when its module cannot be loaded: every picture is one that
// cannot be read or saved, for the loader's reason.
class missing_engine final : public picture_engine {
public:
    // The prefix is added once here, so every refusal carries the same full sentence.
    explicit missing_engine(std::string why) : why_("the picture engine could not be loaded: " + std::move(why)) {}

    void start() const override {}
    picture_header read_header(const std::string&) const override
    {
        picture_header header;
        header.problem = why_;
        return header;
    }
    std::string whole_problem(const std::string&) const override { return why_; }
    std::string sent_problem(const std::string&) const override { return why_; }
    wxImage decode(const std::string&, const picture_reading&, std::string* problem) const override
    {
        return refused(problem);
    }
    wxImage decode_toolkit(const std::string&, wxBitmapType, std::string* problem) const override
    {
        return refused(problem);
    }
    wxImage decode_bytes(const std::string&, const picture_reading&, std::string* problem) const override
    {
        return refused(problem);
    }
    std::string whole_bytes_problem(const std::string&, picture_formats) const override { return why_; }
    // Without the engine the watermark is not applied, and the picture comes back as it was given.
    wxImage watermarked(const wxImage& picture, const wxImage&) const override { return picture; }
    bool save(const wxImage&, const std::string&, std::string* error) const override { return failed(error); }
    bool edit_file(const std::string&, const picture_reading&, const picture_edit&, std::string*,
                   std::string* unread) const override
    {
        // An edit or copy that cannot run reports through unread, as a picture that cannot be read
        // does; error is left untouched.
        return failed(unread);
    }
    bool write_copy(const std::string&, const picture_reading&, const std::function<wxRect(wxSize)>&,
                    const wxImage&, const std::string&, std::string*, std::string* unread) const override
    {
        return failed(unread);
    }

private:
    wxImage refused(std::string* problem) const
    {
        if (problem)
            *problem = why_;
        return wxImage();
    }
    bool failed(std::string* error) const
    {
        if (error)
            *error = why_;
        return false;
    }

    std::string why_;
};

const picture_engine& load_engine()
{
    std::string error;
    // Each failure below leaves its reason in error, which the missing engine then repeats.
    if (void* module = open_program_module(picture_engine_module, &error)) {
        if (auto entry = reinterpret_cast<picture_engine_entry_fn>(::dlsym(module, picture_engine_entry)))
            if (const picture_engine* engine = entry())
                return *engine;
        // Reached when the module opened but has no entry or its entry gave null; both give this
        // one reason.
        error = std::string(picture_engine_module) + ": no " + picture_engine_entry;
    }
    // Static, so the reference returned outlives this call, and the reason from this single load
    // stays fixed.
    static const missing_engine missing(error);
    return missing;
}

}

const picture_engine& pictures_engine()
{
    // A function-local static is initialised once even when threads race to the first call, so
    // load_engine runs at most once per process.
    static const picture_engine& engine = load_engine();
    return engine;
}

}
