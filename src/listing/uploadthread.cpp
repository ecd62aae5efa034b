#include "listing/uploadthread.h"

#include <wx/defs.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int> running_uploads{0};
std::mutex uploads_mutex;
std::condition_variable uploads_changed;
int uploads_waiting = 0;   // upload threads inside wait_for_other_uploads
thread_local bool on_upload_thread = false;

}

int upload_threads_running()
{
    return running_uploads.load();
}

void wait_for_other_uploads()
{
    const int own = on_upload_thread ? 1 : 0;
    std::unique_lock lock(uploads_mutex);
    uploads_waiting += own;
    uploads_changed.notify_all();
    uploads_changed.wait(lock, [] { return running_uploads.load() <= uploads_waiting; });
    uploads_waiting -= own;
}

UploadThread::UploadThread(const listing& item, const std::string& description, const model& vehicle,
                           const part& templ, int purchase_price, int year, int speedo_mileage)
    : wxThread(wxTHREAD_DETACHED),
      upload_(item, description, vehicle, templ, purchase_price, year, speedo_mileage, get_upload_gui())
{
    ++running_uploads;
}

UploadThread::~UploadThread()
{
    std::lock_guard lock(uploads_mutex);
    --running_uploads;
    uploads_changed.notify_all();
}

int run_upload(listing_upload& upload, upload_gui& gui)
{
    try {
        return upload.run();
    } catch (const std::exception& e) {
        upload_question q;
        q.text = e.what();
        q.caption = "Partwright Upload Failed";
        gui.ask(q);
        return 0;
    }
}

wxThread::ExitCode UploadThread::Entry()
{
    on_upload_thread = true;
    std::shared_ptr<upload_gui> gui = get_upload_gui();
    run_upload(upload_, *gui);
    return nullptr;
}
