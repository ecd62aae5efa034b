#pragma once
// The upload of one submitted listing: one detached thread per listing,
// started with Run; nothing keeps a pointer to it or waits for it.
#include "listing/listing.h"
#include "listing/listingupload.h"

#include <wx/thread.h>

#include <functional>
#include <string>

struct model;
struct part;

class UploadThread : public wxThread {
public:
    // `beside`: work that goes with the upload on a thread of its own (the
    // offer of its first picture), a piece of its press.
    UploadThread(const listing& item, const std::string& description, const model& vehicle, const part& templ,
                 upload_donor donor, std::function<void()> beside = {});
    ~UploadThread() override;

protected:
    // Runs the upload with the GUI installed by set_upload_gui; a failure
    // that escapes it is shown as "Partwright Upload Failed".
    ExitCode Entry() override;

private:
    listing_upload upload_;
    std::function<void()> beside_;
};

// Uploads created and not yet finished (the running uploads,
// core/runninguploads.h). Any thread.
int upload_threads_running();

// The body of UploadThread::Entry, usable without a thread: runs the upload
// and shows an escaping std::exception's text through the GUI (but for an
// upload_told_failure, told already); an outage met on the way is told by
// its one word (platform::press_word), never beside it. `beside` runs on a
// thread of its own as a piece of the upload's press (platform::beside_press):
// what it meets is part of the upload's one word, which waits for it.
int run_upload(listing_upload& upload, upload_gui& gui, std::function<void()> beside = {});
