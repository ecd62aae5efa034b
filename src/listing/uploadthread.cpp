// Stand-in until the upload thread is built: says on the GUI thread that the
// listing was not sent.
#include "listing/uploadthread.h"

#include "platform/notices.h"

UploadThread::UploadThread(const listing&, const std::string&, const model&, const part&, int, int, int)
    : wxThread(wxTHREAD_DETACHED)
{
}

wxThread::ExitCode UploadThread::Entry()
{
    platform::notice n;
    n.text = "Uploading listings is not available in this build yet; the listing was not sent.";
    platform::show_notice(n);
    return nullptr;
}
