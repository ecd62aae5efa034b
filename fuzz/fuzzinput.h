#pragma once
// Shared by the fuzz targets: each target defines LLVMFuzzerTestOneInput and
// hands the bytes to one reader of outside input. A reader may refuse what it
// gets by throwing (that is its contract); anything else that goes wrong (a
// crash, a sanitizer report, a hang, an exception of no standard kind) is a
// fault of the reader.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace fuzz {

// The program writes some files beside it when a reply cannot be read
// ("last_failed_reply.xml") and keeps settings in the user's folders: a
// target runs in a folder of its own under /dev/shm (the temporary folder
// where there is none), with HOME and the XDG folders pointing there,
// removed again at exit. Its settings name a closed loopback port as the
// maker's server and eBay, so no input makes a target reach another host.
// Called once; later calls do nothing.
void enter_scratch_folder();

// The toolkit's image handlers, as the program adds them at its start (a
// picture target decodes what they decode). Called once; later calls do
// nothing.
void add_picture_handlers();

// The input as a file of that name in the scratch folder.
void write_file(const char* name, const std::string& bytes);

inline std::string text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs read on the input; a refusal by a standard exception is fine.
template <class Read>
int run(Read&& read)
{
    enter_scratch_folder();
    try {
        read();
    } catch (const std::exception&) {
    }
    return 0;
}

// For a target that hands one input to several readers: runs read, and a
// refusal by a standard exception lets the next reader have its turn.
template <class Read>
void attempt(Read&& read)
{
    try {
        read();
    } catch (const std::exception&) {
    }
}

}

namespace fuzz {

using target_function = int (*)(const std::uint8_t* data, std::size_t size);
// The replay program's table of targets (replay.cpp): each target file adds
// itself under its name as the program starts.
bool add_replay_target(const char* name, target_function read);

}

#define PW_FUZZ_TEXT(x) PW_FUZZ_TEXT2(x)
#define PW_FUZZ_TEXT2(x) #x

// PW_FUZZ_TARGET({ statements reading `input` })
// With libFuzzer the target is the program's LLVMFuzzerTestOneInput; in the
// ordinary trees every target is linked into one replay program, each under
// the name the build gives it (PW_FUZZ_NAME, the file's name).
#ifdef PW_LIBFUZZER
#define PW_FUZZ_TARGET(...)                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                         \
        const std::string input = fuzz::text(data, size);                     \
        return fuzz::run([&] { __VA_ARGS__; });                               \
    }
#else
#define PW_FUZZ_TARGET(...)                                                  \
    static int pw_fuzz_one(const std::uint8_t* data, std::size_t size)        \
    {                                                                         \
        const std::string input = fuzz::text(data, size);                     \
        return fuzz::run([&] { __VA_ARGS__; });                               \
    }                                                                         \
    [[maybe_unused]] static const bool pw_fuzz_added = fuzz::add_replay_target(PW_FUZZ_TEXT(PW_FUZZ_NAME), pw_fuzz_one);
#endif
