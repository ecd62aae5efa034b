#include "listing/uploadthread.h"

#include <wx/defs.h>

#include "core/runninguploads.h"
#include "listing/uploadgui.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <functional>
#include <memory>
#include <utility>

int upload_threads_running()
{
    return static_cast<int>(running_uploads::count());
}

UploadThread::UploadThread(const listing& item, const std::string& description, const model& vehicle,
                           const part& templ, upload_donor donor, std::function<void()> beside)
    : wxThread(wxTHREAD_DETACHED), upload_(item, description, vehicle, templ, donor, get_upload_gui()),
      beside_(std::move(beside))
{
}

UploadThread::~UploadThread() = default;

int run_upload(listing_upload& upload, upload_gui& gui, std::function<void()> beside)
{
    // One press of Next, one word: an outage that begins in the upload is
    // told as its failure, or carried by the question the upload asks
    // next, or, when the upload goes on without what it left undone, told
    // once the upload has ended; so are the other failures it meets.
    platform::press_scope press;
    if (beside)
        platform::run_in_background(platform::beside_press(std::move(beside)));
    try {
        return upload.run();
    } catch (const upload_told_failure&) {
    } catch (const platform::unreachable_error& e) {
        platform::tell_outage_failure(e);
    } catch (const std::exception& e) {
        upload_question q;
        q.text = e.what();
        q.caption = "Partwright Upload Failed";
        ask_in_upload(gui, q);
    }
    // Running until the failure was told: a close waits for it.
    platform::tell_held_words();
    upload.end_run();
    return 0;
}

wxThread::ExitCode UploadThread::Entry()
{
    std::shared_ptr<upload_gui> gui = get_upload_gui();
    run_upload(upload_, *gui, std::move(beside_));
    return nullptr;
}
